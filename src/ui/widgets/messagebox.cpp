/*
 * Shows message boxes and questions without blocking, or hands them to test hooks. Two
 * function-local statics hold the recorder and the answerer. While one of them is set,
 * showMessageBox or askQuestion passes it the content and shows nothing. Real boxes go through
 * showOnTop, which deletes them on close, keeps them above other windows and makes them
 * application-modal. For a question, the clicked button is mapped back to its index in the order
 * the labels were given.
 */
#include "ui/widgets/messagebox.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

std::function<void(const ShownMessage&)>& recorder()
{
    // Created on first use and empty until a test sets it; an empty function tests false, so the
    // real box is shown.
    static std::function<void(const ShownMessage&)> instance;
    return instance;
}

std::function<int(const ShownQuestion&)>& answerer()
{
    static std::function<int(const ShownQuestion&)> instance;
    return instance;
}

// Every box alike: no owner, above the other windows, in front.
void showOnTop(QMessageBox* box)
{
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    box->raise();
    box->activateWindow();
}

QMessageBox::Icon toQtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void showMessageBox(MessageIcon icon, const QString& caption, const QString& text)
{
    if (recorder()) {
        recorder()(ShownMessage{icon, caption, text});
        return;
    }
    showOnTop(new QMessageBox(toQtIcon(icon), caption, text, QMessageBox::Ok));
}

void askQuestion(const QString& caption, const QString& text, const QStringList& buttons, int escapeButton,
    QObject* context, std::function<void(int)> answered)
{
    if (answerer()) {
        const int choice = answerer()(ShownQuestion { caption, text, buttons, escapeButton });
        // The choice goes through context's event queue, so answered runs only after askQuestion
        // has returned, just as a real click would.
        QMetaObject::invokeMethod(context, [answered, choice] { answered(choice); }, Qt::QueuedConnection);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Question, caption, text);
    QList<QAbstractButton*> shown;
    for (const QString& button : buttons)
        shown.append(box->addButton(button, QMessageBox::ActionRole));
    if (!shown.isEmpty())
        box->setDefaultButton(qobject_cast<QPushButton*>(shown.constFirst()));
    // An out-of-range escapeButton, such as -1, sets nothing here and leaves the escape button to
    // QMessageBox.
    if (escapeButton >= 0 && escapeButton < shown.size())
        box->setEscapeButton(shown.at(escapeButton));
    QObject::connect(box, &QMessageBox::buttonClicked, context,
        [shown, answered](QAbstractButton* button) { answered(int(shown.indexOf(button))); });
    showOnTop(box);
}

void setQuestionAnswerer(std::function<int(const ShownQuestion&)> answerer_)
{
    answerer() = std::move(answerer_);
}

void setMessageBoxRecorder(std::function<void(const ShownMessage&)> recorder_)
{
    recorder() = std::move(recorder_);
}
