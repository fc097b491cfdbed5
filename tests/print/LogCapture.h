#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the diagnostic texts written while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        Lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::Handler);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList Texts() const { return Lines(); }

private:
    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }
    static void Handler(QtMsgType, const QMessageLogContext&, const QString& text) { Lines() << text; }

    QtMessageHandler m_previous = nullptr;
};
