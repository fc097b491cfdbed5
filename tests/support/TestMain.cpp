#include "core/MemoryRoom.h"

#include <QApplication>
#include <QTemporaryFile>
#include <gtest/gtest.h>

// Widgets need an application object; every test program runs offscreen, unless another
// platform is named, on the laptop screen the window is laid out for (1366 x 768, the main
// screen) with a monitor of 1920 x 1080 to its right, for a window snapped to its half. The
// platform lists its screens by name: the laptop's comes first.
int main(int argc, char** argv)
{
    // The tests' process is set up as the program's is.
    MemoryRoom::SetUpProcess();
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    QTemporaryFile screens;
    if (platform.isEmpty() || platform == "offscreen") {
        if (screens.open()) {
            screens.write(R"({"windowFrameMargins": true, "screens": [{"name": "Laptop", "x": 0, "y": 0,)"
                          R"( "width": 1366, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},)"
                          R"( {"name": "Monitor", "x": 1366, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96,)"
                          R"( "logicalBaseDpi": 96, "dpr": 1}]})");
            screens.flush();
            platform = "offscreen:configfile=" + screens.fileName().toUtf8();
        } else {
            platform = "offscreen";
        }
    }
    qputenv("QT_QPA_PLATFORM", platform);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kelvora");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
