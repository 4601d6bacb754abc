#include "ui/widgets/messagebox.h"

#include <QMessageBox>

namespace {

std::function<void(const ShownMessage&)>& recorder()
{
    static std::function<void(const ShownMessage&)> instance;
    return instance;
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
    auto* box = new QMessageBox(toQtIcon(icon), caption, text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    box->raise();
    box->activateWindow();
}

void setMessageBoxRecorder(std::function<void(const ShownMessage&)> recorder_)
{
    recorder() = std::move(recorder_);
}
