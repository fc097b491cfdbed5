/*
 * Scans the source tree as text and turns broken layering rules into readable fault strings, so a
 * test passes when its list comes back empty. IncludesUnder collects the include lines of one
 * folder; LayerFaults weighs them against kFolderOrder and hands the folder graph to FindCircle,
 * while WidgetFaults uses them to look for Qt widget headers in core/. Two tests run these checks
 * on the real tree. The third writes a small tree with planted faults and compares the exact
 * strings, which shows that the checks can fail at all.
 */
#include "FolderOrder.h"
#include "SourcePaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

struct Include
{
    QString file;     // relative to the root
    QString target;   // as written
    bool angled = false;
};

QList<Include> IncludesUnder(const QString& root, const QString& folder)
{
    // Matched against one line at a time, with no preprocessing: an include inside an inactive #if
    // block counts too. Blanks around the # are allowed, so `  #  include "ui/main/Page.h"` is
    // found. Capture 1 is the opening bracket or quote, capture 2 the target.
    static const QRegularExpression line(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    QList<Include> found;
    QDirIterator it(QDir(root).filePath(folder), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&file);
        while (!in.atEnd()) {
            const QRegularExpressionMatch m = line.match(in.readLine());
            if (m.hasMatch())
                found.append({QDir(root).relativeFilePath(path), m.captured(2), m.captured(1) == "<"});
        }
    }
    return found;
}

// "ui/daybooks/Sheet.h" gives "ui"; a name without a slash, such as "SourcePaths.h", comes back
// whole.
QString FirstPart(const QString& path)
{
    return path.section(QLatin1Char('/'), 0, 0);
}

// True when the graph of folders has a circle; `circle` then names it.
bool FindCircle(const QMap<QString, QSet<QString>>& edges, QStringList& circle)
{
    // A folder not yet in the map reads as 0, the default of value().
    QMap<QString, int> state;   // 0 unseen, 1 on the path, 2 done
    QStringList path;
    std::function<bool(const QString&)> visit = [&](const QString& folder) {
        state[folder] = 1;
        path.append(folder);
        for (const QString& next : edges.value(folder)) {
            if (state.value(next) == 1) {
                // Cuts off the folders that led to the circle but are not in it: with path a, b, c
                // and next b, the result is b, c, b.
                circle = path.mid(path.indexOf(next)) << next;
                return true;
            }
            if (state.value(next) == 0 && visit(next))
                return true;
        }
        path.removeLast();
        state[folder] = 2;
        return false;
    };
    // Starts from each unseen folder, since one start need not reach them all. QMap iterates in
    // key order, so the starting points are alphabetical. The search ends at the first circle, so
    // others stay unnamed.
    for (auto it = edges.cbegin(); it != edges.cend(); ++it) {
        if (state.value(it.key()) == 0 && visit(it.key()))
            return true;
    }
    return false;
}

// Every include that points up the order, reaches into the tests, or closes a circle
// between folders; and a build whose folder list has another order.
QStringList LayerFaults(const QString& root)
{
    QStringList faults;
    QFile cmake(QDir(root).filePath("CMakeLists.txt"));
    if (cmake.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QRegularExpressionMatch m =
            QRegularExpression(R"(set\(KELVORA_FOLDERS ([^)]*)\))").match(QString::fromUtf8(cmake.readAll()));
        // Without a match the capture is empty, so a missing list differs from kFolderOrder and is
        // reported as well.
        const QStringList listed = m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (listed != kFolderOrder)
            faults << "KELVORA_FOLDERS lists " + listed.join(' ');
    } else {
        faults << "no CMakeLists.txt";
    }

    QMap<QString, QSet<QString>> edges;
    for (const QString& folder : kFolderOrder) {
        for (const Include& inc : IncludesUnder(root, folder)) {
            if (inc.angled)
                continue;
            const QString to = FirstPart(inc.target);
            // Must come before the kFolderOrder test below, which would drop these includes
            // silently because neither folder is in the order.
            if (to == "tests" || to == "bench") {
                faults << inc.file + " includes " + inc.target + " (test code)";
                continue;
            }
            if (!kFolderOrder.contains(to) || to == folder)
                continue;
            // Downward includes are recorded too: a circle needs them as well as the upward ones.
            edges[folder].insert(to);
            if (kFolderOrder.indexOf(to) > kFolderOrder.indexOf(folder))
                faults << inc.file + " includes " + inc.target + " (" + to + "/ lies above " + folder + "/)";
        }
    }
    QStringList circle;
    if (FindCircle(edges, circle))
        faults << "circle: " + circle.join(" -> ");
    return faults;
}

// Includes of a Qt widget header under core/, and core headers whose opening comment
// does not say they are widget-free.
QStringList WidgetFaults(const QString& root, const QString& widgetHeaders)
{
    QStringList faults;
    for (const Include& inc : IncludesUnder(root, "core")) {
        if (!inc.angled)
            continue;
        // The prefix catches <QtWidgets/QLineEdit>; the lookup in the header directory catches the
        // short form <QLineEdit>.
        if (inc.target.startsWith("QtWidgets/") || QFileInfo::exists(QDir(widgetHeaders).filePath(inc.target)))
            faults << inc.file + " includes <" + inc.target + ">";
    }
    QDirIterator it(QDir(root).filePath("core"), {"*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // Just the first line is read, so the phrase must stand there; an empty or unreadable
        // header is a fault too.
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || !file.readLine().contains("Widget-free"))
            faults << QDir(root).relativeFilePath(file.fileName()) + " does not say it is widget-free";
    }
    return faults;
}

void Write(const QString& root, const QString& name, const QString& text)
{
    const QString path = QDir(root).filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed ASSERT leaves this helper, not the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    file.write(text.toUtf8());
}

} // namespace

TEST(FolderLayers, EveryIncludePointsDownAndNoFoldersCircle)
{
    EXPECT_EQ(LayerFaults(KELVORA_SOURCE_ROOT), QStringList());
}

TEST(FolderLayers, CoreIncludesNoWidgetHeader)
{
    // The check means something only where Qt's widget headers are found.
    ASSERT_TRUE(QFileInfo::exists(QDir(KELVORA_QTWIDGETS_HEADERS).filePath("QWidget")));
    EXPECT_EQ(WidgetFaults(KELVORA_SOURCE_ROOT, KELVORA_QTWIDGETS_HEADERS), QStringList());
}

TEST(FolderLayers, FaultsOfASmallTreeAreNamed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    Write(root, "CMakeLists.txt", "set(KELVORA_FOLDERS app core db controls posting import print export updater ui)\n");
    Write(root, "core/Money.h", "// Widget-free.\n#pragma once\n#include \"db/Books.h\"\n#include <QLineEdit>\n");
    Write(root, "core/Plain.h", "#pragma once\n#include <QString>\n");
    Write(root, "db/Books.h", "#pragma once\n#include \"core/Money.h\"\n#include \"tests/support/DialogRecorder.h\"\n");
    Write(root, "ui/main/Page.cpp", "#include \"ui/daybooks/Sheet.h\"\n#include \"app/App.h\"\n#include \"SourcePaths.h\"\n");
    Write(root, "app/App.h", "#pragma once\n  #  include \"ui/main/Page.h\"\n#include <QWidget>\n");

    // Sub-folders of ui/ count as one folder; widget headers above core/ are no fault.
    QStringList layers = LayerFaults(root);
    // Faults arrive in scan order; sorting makes the comparison independent of it.
    layers.sort();
    // core/ and db/ include each other as well, but the search starts at "app" and stops at app ->
    // ui -> app.
    EXPECT_EQ(layers, QStringList({
                          "KELVORA_FOLDERS lists app core db controls posting import print export updater ui",
                          "circle: app -> ui -> app",
                          "core/Money.h includes db/Books.h (db/ lies above core/)",
                          "db/Books.h includes tests/support/DialogRecorder.h (test code)",
                          "ui/main/Page.cpp includes app/App.h (app/ lies above ui/)",
                      }));

    EXPECT_EQ(WidgetFaults(root, KELVORA_QTWIDGETS_HEADERS),
              QStringList({"core/Money.h includes <QLineEdit>", "core/Plain.h does not say it is widget-free"}));
}
