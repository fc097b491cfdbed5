#include "core/FixedText.h"

#include <QByteArray>

QString FixedText(const QString& text, int bytes)
{
    if (bytes <= 0)
        return QString();
    // Most texts fit: a character takes at most three bytes per UTF-16 unit.
    if (text.size() * 3 <= bytes)
        return text;
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= bytes)
        return text;
    // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
    qsizetype cut = bytes;
    while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
        --cut;
    return QString::fromUtf8(utf8.constData(), cut);
}
