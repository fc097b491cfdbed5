#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvora"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Kelvora"));
    window.resize(900, 600);
    window.show();
    return app.exec();
}
