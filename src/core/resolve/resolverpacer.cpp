/*
 * Spaces one batch run's resolver runs evenly over the hour when the batch has more rows than
 * pagesPerHour allows. begin records the row count and starts the clock; mayStartNow compares the
 * pages asked so far with the time that has passed and, when it is too early, arms a single-shot
 * wake timer. pagesAsked moves the count on.
 */
#include "core/resolve/resolverpacer.h"

#include "core/language/textlookup.h"

#include <QtMath>

#include <algorithm>

namespace {

constexpr qint64 hourMs = qint64(60) * 60 * 1000;

} // namespace

int pagesPerHour(bool withCookies)
{
    return withCookies ? 1500 : 250;
}

qint64 resolverWaitMs(int runRows, bool withCookies, int pagesAsked, qint64 elapsedMs)
{
    const int perHour = pagesPerHour(withCookies);
    if (runRows <= perHour)
        return 0;
    // Example: 600 rows without cookies gives 250 an hour, so page 10 is due 10 × 3,600,000 / 250
    // = 144,000 ms, 2.4 minutes after begin.
    const qint64 due = qint64(pagesAsked) * hourMs / perHour;
    return std::max(qint64(0), due - elapsedMs);
}

QString pacingNotice(int runRows, bool withCookies, const TextLookup& texts)
{
    const int perHour = pagesPerHour(withCookies);
    if (runRows <= perHour)
        return {};
    // Example: 600 rows at 250 an hour is 2.4, which rounds to 2 h; never less than 1.
    const auto hours = std::max(1LL, qRound64(double(runRows) / perHour));
    return withPlaceholder(texts.text(QStringLiteral("sWait2"),
                               QStringLiteral("About %S h for %N videos: YouTube limits how fast one computer may ask")),
        QString::number(hours))
        .replace(QStringLiteral("%N"), QString::number(runRows), Qt::CaseInsensitive);
}

ResolverPacer::ResolverPacer(QObject* parent)
    : QObject(parent)
{
    m_wake.setSingleShot(true);
    connect(&m_wake, &QTimer::timeout, this, &ResolverPacer::mayStartAgain);
}

void ResolverPacer::begin(int runRows, bool withCookies)
{
    m_wake.stop();
    m_started.start();
    m_runRows = runRows;
    m_withCookies = withCookies;
    m_pagesAsked = 0;
}

bool ResolverPacer::mayStartNow()
{
    const qint64 wait = resolverWaitMs(m_runRows, m_withCookies, m_pagesAsked, m_started.elapsed());
    if (wait <= 0)
        return true;
    // A wake that is already armed is left as it is, so repeated asking sends one mayStartAgain.
    // The wait is capped at an hour, which also keeps it within an int.
    if (!m_wake.isActive())
        m_wake.start(static_cast<int>(std::min(wait, hourMs)));
    return false;
}

int ResolverPacer::pagesForNextRun(int wanted) const
{
    return isPaced() ? std::min(wanted, 1) : wanted;
}

void ResolverPacer::pagesAsked(int count)
{
    m_pagesAsked += count;
}

void ResolverPacer::stop()
{
    m_wake.stop();
}

bool ResolverPacer::isPaced() const
{
    return m_runRows > pagesPerHour(m_withCookies);
}
