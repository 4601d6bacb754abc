/*
 * Looks up request headers ignoring letter case, first match wins, and builds a lower-cased
 * host-plus-path key.
 */
#include "http/fakerequest.h"

QByteArray FakeRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString FakeRequest::hostAndPath() const
{
    return url.host().toLower() + url.path();
}
