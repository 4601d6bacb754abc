#pragma once

#include <QDateTime>
#include <QString>

// The time of the last timed update check as it is stored: "dd/mm/yyyy hh:mm:ss", 24-hour clock,
// local time, with "/" and ":" whatever the user's locale, so that the value reads back the same
// after a change of locale.
QString checkTimeText(const QDateTime& time);
// The stored text back as a time; an invalid QDateTime when it is not in that form.
QDateTime parseCheckTime(const QString& text);
// Whether the next timed check is due: the two times (to whole seconds) lie more than one day
// apart, in either direction (a clock set back must not stop the checks for good).
bool updateCheckDue(const QDateTime& lastCheck, const QDateTime& now);
