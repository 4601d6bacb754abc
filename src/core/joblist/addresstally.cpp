/*
 * Counts each address under its identity in one hash, so a check is a single lookup. Each remove
 * undoes one add, and the key goes only when its count reaches zero.
 */
#include "core/joblist/addresstally.h"

QString addressIdentity(const QString& address)
{
    const qsizetype schemeEnd = address.indexOf(u"://");
    if (schemeEnd < 0)
        return address;
    qsizetype hostEnd = schemeEnd + 3;
    while (hostEnd < address.size() && address.at(hostEnd) != u'/' && address.at(hostEnd) != u'?'
        && address.at(hostEnd) != u'#')
        ++hostEnd;
    return address.left(hostEnd).toCaseFolded() + address.mid(hostEnd);
}

void AddressTally::add(const QString& address)
{
    ++m_counts[addressIdentity(address)];
}

void AddressTally::remove(const QString& address)
{
    const auto found = m_counts.find(addressIdentity(address));
    if (found != m_counts.end() && --*found == 0)
        m_counts.erase(found);
}

bool AddressTally::contains(const QString& address) const
{
    return m_counts.contains(addressIdentity(address));
}
