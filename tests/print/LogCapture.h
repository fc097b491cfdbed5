/*
 * Swaps Qt's message handler for one that collects texts while an instance lives, then puts back
 * the previous handler and switch state. The list is static, so instances share it and each new
 * one empties it.
 */
#pragma once

#include "controls/ControlDrawing.h"

#include <QStringList>
#include <QtGlobal>

// Switches the diagnostic log on and collects the texts written while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        Lines().clear();
        m_wasOn = ControlDrawing::DebugLogOn();
        ControlDrawing::SetDebugLogOn(true);
        m_previous = qInstallMessageHandler(&LogCapture::Handler);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        ControlDrawing::SetDebugLogOn(m_wasOn);
    }
    QStringList Texts() const { return Lines(); }

private:
    // Static, because a Qt message handler is a plain function with no object.
    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }
    static void Handler(QtMsgType, const QMessageLogContext&, const QString& text) { Lines() << text; }

    QtMessageHandler m_previous = nullptr;
    bool m_wasOn = false;
};
