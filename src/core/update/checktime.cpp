/*
 * Converts update-check times to and from one fixed text form under the C locale, and tells from
 * two times whether more than a day lies between them.
 */
#include "core/update/checktime.h"

#include <QLocale>

namespace {

const QString& storedForm()
{
    static const QString form = QStringLiteral("dd/MM/yyyy hh:mm:ss");
    return form;
}

} // namespace

QString checkTimeText(const QDateTime& time)
{
    return QLocale::c().toString(time, storedForm());
}

QDateTime parseCheckTime(const QString& text)
{
    return QLocale::c().toDateTime(text, storedForm());
}

bool updateCheckDue(const QDateTime& lastCheck, const QDateTime& now)
{
    constexpr qint64 secondsPerDay = 24 * 60 * 60;
    // The stored time has whole seconds only, so now is cut to match. Exactly 86400 seconds apart
    // is not due; 86401 seconds is.
    const QDateTime nowToTheSecond = now.addMSecs(-now.time().msec());
    return qAbs(lastCheck.secsTo(nowToTheSecond)) > secondsPerDay;
}
