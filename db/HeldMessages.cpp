/*
 * Stands in for the current dialog handler during its lifetime, collecting messages and passing
 * questions and file dialogs to the handler it replaced. Its end puts that handler back and shows
 * what is still held.
 */
#include "db/HeldMessages.h"

#include <new>

// Each object restores the handler it found, so nested ones must end in the reverse order of their
// making, and the previous handler must outlive this one.
HeldMessages::HeldMessages()
    : m_previous(KVUtils::CurrentDialogHandler())
{
    KVUtils::SetDialogHandler(this);
}

HeldMessages::~HeldMessages()
{
    // Restored before the loop, so that the boxes go to the previous handler and not back into the
    // list being walked.
    KVUtils::SetDialogHandler(m_previous);
    try {
        for (const auto& [message, explanation] : m_held)
            KVUtils::MsgBox(message, explanation);
    } catch (const std::bad_alloc&) {
    }
}

QStringList HeldMessages::Take()
{
    QStringList messages;
    for (const auto& [message, explanation] : std::as_const(m_held))
        messages << (explanation.isEmpty() ? message : message + u'\n' + explanation);
    m_held.clear();
    return messages;
}

void HeldMessages::Message(const QString& message, const QString& explanation)
{
    const QPair<QString, QString> held(message, explanation);
    // The pair is compared: one message with two different explanations is held twice.
    if (!m_held.contains(held))
        m_held.append(held);
}

QString HeldMessages::YesNo(const QString& message, const QString& explanation)
{
    return m_previous->YesNo(message, explanation);
}

QString HeldMessages::SaveFile(const QString& extension, const QString& title, const QString& prompt,
                               const QString& suggestedName, const QString& initialFolder)
{
    return m_previous->SaveFile(extension, title, prompt, suggestedName, initialFolder);
}

QStringList HeldMessages::OpenFiles(const QString& extension, const QString& title, const QString& prompt,
                                    const QString& initialFolder)
{
    return m_previous->OpenFiles(extension, title, prompt, initialFolder);
}
