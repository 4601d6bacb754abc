#include "ui/widgets/systemnotifier.h"

#include "ui/widgets/builtinpicture.h"

#include <QIcon>
#include <QSystemTrayIcon>

namespace {

// Windows has no notification service apart from the tray: the notice is a balloon of a tray
// icon that is there only while it shows; a click on the balloon is the action.
class TrayNotifier final : public DesktopNotifier {
public:
    TrayNotifier()
    {
        m_tray.setToolTip(QStringLiteral("Quaverly"));
        connect(&m_tray, &QSystemTrayIcon::messageClicked, this, [this] {
            m_tray.hide();
            Q_EMIT actionInvoked();
        });
    }

    void notify(const DesktopNotice& notice) override
    {
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return;
        // The pictures are in the program's resources, which exist once the windows do.
        if (m_tray.icon().isNull())
            m_tray.setIcon(programIcon());
        m_tray.show();
        m_tray.showMessage(notice.title, notice.body + u'\n' + notice.actionLabel);
    }

private:
    QSystemTrayIcon m_tray;
};

} // namespace

std::unique_ptr<DesktopNotifier> createSystemNotifier()
{
    return std::make_unique<TrayNotifier>();
}
