#include <QApplication>
#include <gtest/gtest.h>

// Widgets need an application object; every test program runs offscreen.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kelvora");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
