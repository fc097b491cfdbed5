// The program's own message, question and two-choice boxes, as Qt shows them: a text from a
// file, a statement or the book is shown as written, never drawn as markup, and no link in it
// opens.
#include "controls/KVUtilsWindows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// What one label of a shown box held.
struct Shown
{
    QString text;
    Qt::TextFormat format;
    bool opensLinks;
    bool linksAccessible;
};

// Runs `ask` while a timer waits for the box it shows, reads the box's labels and presses the
// button with the caption `press`. A box that does not close by then is closed all the same:
// none is left waiting.
QList<Shown> ShowAndPress(const std::function<void()>& ask, const QString& press)
{
    QList<Shown> labels;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (waited.elapsed() > 10000)
                poll.stop();
            return;
        }
        poll.stop();
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            if (!label->text().isEmpty())
                labels << Shown{label->text(), label->textFormat(), label->openExternalLinks(),
                                bool(label->textInteractionFlags() & Qt::LinksAccessibleByMouse)};
        }
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == press) {
                button->click();
                return;
            }
        }
        ADD_FAILURE() << "no button " << press.toStdString();
        box->reject();
    });
    poll.start();
    ask();
    poll.stop();
    return labels;
}

TEST(MessageBox, ShowsEveryTextAsWritten)
{
    struct Case
    {
        const char* name;
        QString message;
        QString explanation;
    };
    const Case cases[] = {
        {"a link after a file's name",
         R"(statement.qif, line 3: the amount "<a href="http://example.invalid/">fix it here</a>" cannot be read.)", ""},
        {"markup at the start", R"(<b>FEE</b> (number 1 in "Transfers") is refused.)", ""},
        {"an explanation of markup", "No database could be opened. Kelvora will quit.",
         "<font color=white>hidden</font>"},
        {"markup in both", R"(<a href="http://example.invalid/">here</a>)", R"(<a href="http://example.invalid/">there</a>)"},
    };
    KVUtils::DialogHandler& dialogs = QtDialogHandler();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString answer;
        struct Kind
        {
            const char* name;
            std::function<void()> ask;
            QString press;
            QString expected;   // the answer of the button pressed
        };
        const Kind kinds[] = {
            {"message", [&] { dialogs.Message(c.message, c.explanation); }, "OK", QString()},
            {"question", [&] { answer = dialogs.YesNo(c.message, c.explanation); }, "Yes", "Y"},
            {"two choices", [&] { answer = dialogs.TwoChoice(c.message, c.explanation, "Keep", "Drop"); }, "Drop",
             "Drop"},
        };
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(kind.name);
            answer.clear();
            const QList<Shown> labels = ShowAndPress(kind.ask, kind.press);
            EXPECT_EQ(answer, kind.expected);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            QStringList texts;
            for (const Shown& label : labels) {
                texts << label.text;
                EXPECT_EQ(label.format, Qt::PlainText) << label.text.toStdString();
                EXPECT_FALSE(label.opensLinks) << label.text.toStdString();
                EXPECT_FALSE(label.linksAccessible) << label.text.toStdString();
            }
            QStringList written{c.message};
            if (!c.explanation.isEmpty())
                written << c.explanation;
            EXPECT_EQ(texts, written);
        }
    }
}

} // namespace
