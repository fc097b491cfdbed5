#include "FolderOrder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cxxabi.h>
#include <cstdlib>

// An include that points down can still leave a tie that runs up: a header of a low folder
// declaring what a high folder defines. The objects' symbols show it. A use counts against
// the strong definitions only (text, data, zero-filled and read-only data): an inline
// function, a template instance or an inline variable is a weak or unique definition,
// emitted by every object that uses it, and says nothing about who owns the code. Objects
// outside the folders (the meta-object code that Qt's moc makes for the whole library)
// are left out; a use of a class's signals needs its header, which the include rule checks.

namespace {

struct ObjectSymbols
{
    QString object;            // relative to the object root, e.g. "ui/main/Main.cpp.o"
    QString folder;            // its first part
    QList<QByteArray> defined; // strong definitions
    QList<QByteArray> used;    // undefined here, wanted from elsewhere
};

bool IsStrongDefinition(char type)
{
    return type == 'T' || type == 'D' || type == 'B' || type == 'R' || type == 'G' || type == 'S';
}

QString Demangled(const QByteArray& name)
{
    int status = 0;
    char* text = abi::__cxa_demangle(name.constData(), nullptr, nullptr, &status);
    if (status != 0 || !text)
        return QString::fromLatin1(name);
    const QString result = QString::fromLatin1(text);
    std::free(text);
    return result;
}

// The global symbols of each object, read with nm in its portable format; objects whose
// path does not start with one of the folders under root are skipped.
QList<ObjectSymbols> ReadObjects(const QString& nm, const QStringList& objects, const QString& root,
                                 const QStringList& folders, QString& error)
{
    QHash<QString, ObjectSymbols> byPath;
    QStringList paths;
    for (const QString& path : objects) {
        const QString relative = QDir(root).relativeFilePath(path);
        const QString folder = relative.section(QLatin1Char('/'), 0, 0);
        if (!folders.contains(folder) || relative == folder)
            continue;
        byPath.insert(path, {relative, folder, {}, {}});
        paths << path;
    }
    if (paths.isEmpty())
        return {};

    QProcess process;
    process.start(nm, QStringList{"-P", "-g", "-A"} + paths);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = nm + " failed: " + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    // "path: name type [value size]"
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(": ");
        if (colon < 0)
            continue;
        const QList<QByteArray> fields = line.mid(colon + 2).split(' ');
        if (fields.size() < 2 || fields.at(1).size() != 1)
            continue;
        auto it = byPath.find(QString::fromLocal8Bit(line.left(colon)));
        if (it == byPath.end())
            continue;
        const char type = fields.at(1).at(0);
        if (type == 'U')
            it->used << fields.at(0);
        else if (IsStrongDefinition(type))
            it->defined << fields.at(0);
    }
    QList<ObjectSymbols> result;
    for (const QString& path : paths)
        result << byPath.value(path);
    return result;
}

// Every use by an object of a symbol that only objects of folders later in the order define.
QStringList SymbolFaults(const QList<ObjectSymbols>& objects, const QStringList& folders)
{
    // Where each symbol is defined lowest in the order.
    QHash<QByteArray, const ObjectSymbols*> definer;
    for (const ObjectSymbols& object : objects) {
        for (const QByteArray& name : object.defined) {
            const ObjectSymbols* known = definer.value(name);
            if (!known || folders.indexOf(object.folder) < folders.indexOf(known->folder))
                definer.insert(name, &object);
        }
    }
    QStringList faults;
    for (const ObjectSymbols& object : objects) {
        QSet<QByteArray> seen;
        for (const QByteArray& name : object.used) {
            const ObjectSymbols* from = definer.value(name);
            if (!from || seen.contains(name) || folders.indexOf(from->folder) <= folders.indexOf(object.folder))
                continue;
            seen.insert(name);
            faults << QStringLiteral("%1 uses %2, defined in %3 (%4/ lies above %5/)")
                          .arg(object.object, Demangled(name), from->object, from->folder, object.folder);
        }
    }
    faults.sort();
    return faults;
}

// The directory that every path lies in.
QString CommonDirectory(const QStringList& paths)
{
    if (paths.isEmpty())
        return {};
    QString common = QFileInfo(paths.first()).path();
    for (const QString& path : paths) {
        while (!common.isEmpty() && !path.startsWith(common + QLatin1Char('/')))
            common = QFileInfo(common).path() == common ? QString() : QFileInfo(common).path();
    }
    return common;
}

void Write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

TEST(SymbolLayers, NoObjectUsesWhatAFolderAboveItDefines)
{
    QFile list(QStringLiteral(KELVORA_LIBRARY_OBJECTS));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text)) << KELVORA_LIBRARY_OBJECTS;
    const QStringList objects = QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QString error;
    const QList<ObjectSymbols> read = ReadObjects(QStringLiteral(KELVORA_NM), objects, CommonDirectory(objects),
                                                  kFolderOrder, error);
    ASSERT_EQ(error, QString());

    // The check means something only where every folder's objects were read.
    QStringList folders;
    for (const ObjectSymbols& object : read) {
        if (!folders.contains(object.folder))
            folders << object.folder;
    }
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return kFolderOrder.indexOf(a) < kFolderOrder.indexOf(b); });
    ASSERT_EQ(folders, kFolderOrder);

    EXPECT_EQ(SymbolFaults(read, kFolderOrder).join(QLatin1Char('\n')).toStdString(), "");
}

TEST(SymbolLayers, UsesOfWhatAHigherFolderDefinesAreNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QDir(dir.path()).filePath(QStringLiteral("objects"));
    // A low folder that declares what the top folder defines, in code and in data; a use of
    // a weak definition above, and uses that point down or stay in the folder, are no fault.
    const QList<QPair<QString, QByteArray>> sources = {
        {"core/Money.cpp", "int Answer();\n"
                           "extern int Counter;\n"
                           "int Shared();\n"
                           "int Base() { return 1; }\n"
                           "int Plus() { return Base() + 1; }\n"
                           "int Ask() { return Answer() + Counter + Shared() + Plus(); }\n"},
        {"db/Books.cpp", "namespace Books { void Open(const char* name); }\n"
                         "int Base();\n"
                         "int Zero;\n"
                         "int Lone() { Books::Open(\"x\"); return Base() + Zero; }\n"},
        {"ui/main/Page.cpp", "int Zero;\n"},
        {"app/App.cpp", "int Base();\n"
                        "extern int Zero;\n"
                        "int Counter = 2;\n"
                        "__attribute__((weak)) int Shared() { return 3; }\n"
                        "int Answer() { return Base() + 40 + Zero; }\n"
                        "namespace Books { void Open(const char*) {} }\n"},
        {"moc/All.cpp", "int Answer();\nint Moc() { return Answer(); }\n"},
    };
    QStringList objects;
    for (const auto& [name, text] : sources) {
        const QString source = QDir(dir.path()).filePath("src/" + name);
        const QString object = QDir(root).filePath(name + ".o");
        Write(source, text);
        QDir().mkpath(QFileInfo(object).path());
        QProcess compiler;
        compiler.start(QStringLiteral(KELVORA_CXX), {"-c", "-O0", "-o", object, source});
        ASSERT_TRUE(compiler.waitForFinished(120000));
        ASSERT_EQ(compiler.exitCode(), 0) << compiler.readAllStandardError().toStdString();
        objects << object;
    }
    ASSERT_EQ(CommonDirectory(objects), root);

    QString error;
    const QList<ObjectSymbols> read = ReadObjects(QStringLiteral(KELVORA_NM), objects, root, kFolderOrder, error);
    ASSERT_EQ(error, QString());
    ASSERT_EQ(read.size(), 4);   // moc/ is no folder of the order

    // "Zero" is defined in db/ and in ui/: the lowest definition answers app/'s use.
    EXPECT_EQ(SymbolFaults(read, kFolderOrder).join(QLatin1Char('\n')).toStdString(),
              "core/Money.cpp.o uses Answer(), defined in app/App.cpp.o (app/ lies above core/)\n"
              "core/Money.cpp.o uses Counter, defined in app/App.cpp.o (app/ lies above core/)\n"
              "db/Books.cpp.o uses Books::Open(char const*), defined in app/App.cpp.o (app/ lies above db/)");
}
