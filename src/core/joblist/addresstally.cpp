#include "core/joblist/addresstally.h"

void AddressTally::add(const QString& address)
{
    ++m_counts[address.toCaseFolded()];
}

void AddressTally::remove(const QString& address)
{
    const auto found = m_counts.find(address.toCaseFolded());
    if (found != m_counts.end() && --*found == 0)
        m_counts.erase(found);
}

bool AddressTally::contains(const QString& address) const
{
    return m_counts.contains(address.toCaseFolded());
}
