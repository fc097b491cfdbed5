#include "core/SaveFailure.h"

#include "core/FileSave.h"

#include <QFileInfo>

std::optional<QString> SaveFailure::Write(const QString& path, const QByteArray& text,
                                          std::optional<QFileDevice::Permissions> permissions)
{
    QString reason;
    if (FileSave::Write(path, text, permissions, &reason))
        return std::nullopt;
    return reason;
}

QString SaveFailure::Message(const QString& path, const QString& reason)
{
    QString why = reason.trimmed();
    if (why.isEmpty())
        why = QStringLiteral("the file could not be written");
    while (why.endsWith(u'.'))
        why.chop(1);
    // The reason stands inside the sentence: "It is a folder, not a file" reads "it is a folder …".
    if (why.size() > 1 && why[0].isUpper() && why[1].isLower())
        why[0] = why[0].toLower();
    const QFileInfo info(path);
    return info.fileName() + QStringLiteral(" could not be saved: ") + why + QStringLiteral(".\n\nFile: ")
           + info.absoluteFilePath();
}
