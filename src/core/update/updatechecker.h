#pragma once

#include "core/update/updatecheck.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QNetworkAccessManager;
class SettingsStore;
class UserSettings;

// The program's questions to the update server: the menu command's, answered whatever the
// user's choices, and the timed check, which runs once, six seconds after start, when the user
// wants to hear of new versions and the last timed check lies more than a day back. Only the
// timed check remembers when it asked; it reports a new version through newVersionAnnounced().
class UpdateChecker final : public QObject {
    Q_OBJECT
public:
    UpdateChecker(
        QNetworkAccessManager& network, SettingsStore& store, const UserSettings& settings, QObject* parent = nullptr);

    // Asks the server and hands the answer to done, later, from the event loop (not once
    // context is gone). Several queries may run at once; each gets its own answer.
    void query(QObject* context, std::function<void(const UpdateAnswer&)> done);

    // The timed check, at once (the timer calls it).
    void runTimedCheck();

    // Tests: the timer of the timed check, a shorter wait for the server, a clock of their own.
    QTimer& timer() { return m_timer; }
    void setTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

Q_SIGNALS:
    void newVersionAnnounced(const QString& version);

private:
    void timedCheckAnswered(const UpdateAnswer& answer);
    void storeCheckTime();

    QNetworkAccessManager& m_network;
    SettingsStore& m_store;
    const UserSettings& m_settings;
    QTimer m_timer;
    std::chrono::milliseconds m_timeLimit = UpdateCheck::defaultTimeLimit;
    std::function<QDateTime()> m_clock = &QDateTime::currentDateTime;
};
