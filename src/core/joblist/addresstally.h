#pragma once

#include <QHash>
#include <QString>

// The addresses held somewhere (the job list, the title fetch queue), counted by their case-folded
// form, so "is this address already here, letter case ignored?" costs the same for the
// twenty-thousandth address as for the first.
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
