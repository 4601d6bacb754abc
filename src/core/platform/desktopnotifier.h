#pragma once

#include <QObject>
#include <QString>

// What a desktop notification says: a heading, a body and the label of its one action.
struct DesktopNotice {
    QString title;
    QString body;
    QString actionLabel;
};

// Tells the user something through the desktop's own notification service (on Linux the
// freedesktop org.freedesktop.Notifications service over D-Bus, on Windows the tray balloon), so
// it reaches a user working in another window. Behind an interface so tests substitute a
// recorder or a stand-in service and never reach the real desktop.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Shows the notice without waiting for the service; a missing or failing service means no
    // notice, silently. Each notice replaces the one this notifier showed before.
    virtual void notify(const DesktopNotice& notice) = 0;

Q_SIGNALS:
    // The user chose the action of the notice shown last.
    void actionInvoked();
};
