#pragma once

#include <QList>
#include <QString>

// Living processes of the machine (zombies have ended), this test's own excepted, whose command
// line mentions marker: the tools a program under test started, found by a folder of the test.
QList<qint64> processesMentioning(const QString& marker);
