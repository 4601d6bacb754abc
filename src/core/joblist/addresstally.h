#pragma once

#include <QHash>
#include <QString>

// The form in which two addresses are the same: the scheme and host in lower case (they name the
// same place in any case), the rest as written, since the service's video ids are case-sensitive
// ("abc" and "ABC" are two videos).
QString addressIdentity(const QString& address);

// The addresses held somewhere (the job list, the title fetch queue), counted by their identity,
// so "is this address already here?" costs the same for the twenty-thousandth address as for the
// first.
class AddressTally {
public:
    void add(const QString& address);
    // Forgets one occurrence; nothing for an address not held.
    void remove(const QString& address);
    bool contains(const QString& address) const;
    void clear() { m_counts.clear(); }

private:
    QHash<QString, int> m_counts;
};
