#include "app/App.h"
#include "app/CommonStartup.h"
#include "core/MemoryRoom.h"
#include "core/kvExtendsGraphics.h"
#include "ui/main/Main.h"

#include <QApplication>

int main(int argc, char** argv)
{
    MemoryRoom::SetUpProcess();
    QApplication application(argc, argv);
    // Qt's own lists and pop-ups draw their selected row readably too.
    QApplication::setPalette(kvExtendsGraphics::ReadableSelection(QApplication::palette()));
    QApplication::setApplicationName(QStringLiteral("Kelvora"));
    QApplication::setApplicationVersion(
        QStringLiteral("%1.%2.%3").arg(KELVORA_VERSION_MAJOR).arg(KELVORA_VERSION_MINOR).arg(KELVORA_VERSION_BUG));

    App app;
    app.Event_Open();
    // Start-up has already said why; without books there is nothing to show.
    if (!Common::DatabaseIsOpen())
        return 1;
    // The default window: the main window, opened once start-up is done.
    Main::Instance()->show();
    return application.exec();
}
