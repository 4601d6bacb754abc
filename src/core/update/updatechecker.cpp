#include "core/update/updatechecker.h"

#include "core/settings/settingsstore.h"
#include "core/settings/usersettings.h"
#include "core/update/checktime.h"

#include <optional>

using namespace std::chrono_literals;

namespace {

const QString lastCheckName = QStringLiteral("LastUpdateCheck");

// The time of the last timed check: nothing when none is stored; an invalid time when the stored
// value is no time in the stored form. A value of another type counts as such too, so that it
// is replaced instead of failing at every start.
std::optional<QDateTime> storedCheckTime(const SettingsStore& store)
{
    if (!store.contains(lastCheckName))
        return std::nullopt;
    try {
        const QString text = store.readText(lastCheckName);
        if (text.isEmpty())
            return std::nullopt;
        return parseCheckTime(text);
    } catch (const SettingsTypeError&) {
        return QDateTime();
    }
}

} // namespace

UpdateChecker::UpdateChecker(
    QNetworkAccessManager& network, SettingsStore& store, const UserSettings& settings, QObject* parent)
    : QObject(parent)
    , m_network(network)
    , m_store(store)
    , m_settings(settings)
{
    m_timer.setInterval(6s);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &UpdateChecker::runTimedCheck);
    m_timer.start();
}

void UpdateChecker::query(QObject* context, std::function<void(const UpdateAnswer&)> done)
{
    auto* check = new UpdateCheck(m_network, m_timeLimit, this);
    connect(check, &UpdateCheck::finished, context, [check, done = std::move(done)](const UpdateAnswer& answer) {
        check->deleteLater();
        done(answer);
    });
    // A query whose asker is gone is not left running.
    connect(context, &QObject::destroyed, check, &QObject::deleteLater);
    check->start();
}

void UpdateChecker::runTimedCheck()
{
    m_timer.stop();
    if (!m_settings.notifyOnNewVersion())
        return;
    if (const std::optional<QDateTime> lastCheck = storedCheckTime(m_store)) {
        if (!lastCheck->isValid()) {
            storeCheckTime();
            return;
        }
        if (!updateCheckDue(*lastCheck, m_clock()))
            return;
    }
    query(this, [this](const UpdateAnswer& answer) { timedCheckAnswered(answer); });
}

void UpdateChecker::timedCheckAnswered(const UpdateAnswer& answer)
{
    // Only an answer is remembered; after a failure the next start asks again.
    switch (answer.outcome) {
    case UpdateAnswer::Outcome::NewVersion:
        storeCheckTime();
        Q_EMIT newVersionAnnounced(answer.version);
        break;
    case UpdateAnswer::Outcome::NothingNew:
        storeCheckTime();
        break;
    case UpdateAnswer::Outcome::Unrecognised:
    case UpdateAnswer::Outcome::Unreachable:
    case UpdateAnswer::Outcome::BadStatus:
        break;
    }
}

void UpdateChecker::storeCheckTime()
{
    m_store.write(lastCheckName, checkTimeText(m_clock()));
}
