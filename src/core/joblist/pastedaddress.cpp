#include "core/joblist/pastedaddress.h"

#include "core/platform/addresses.h"
#include "core/platform/patternmatch.h"

#include <QRegularExpression>
#include <QUrl>

QString normalizePastedAddress(const QString& clipboardText)
{
    qsizetype first = 0;
    qsizetype end = clipboardText.size();
    const auto isBlankOrControl = [](QChar c) { return c.unicode() <= u' '; };
    while (first < end && isBlankOrControl(clipboardText[first]))
        ++first;
    while (end > first && isBlankOrControl(clipboardText[end - 1]))
        --end;
    const QString address = clipboardText.mid(first, end - first);
    return matchesPattern(address, QStringLiteral("^http")) ? address : QStringLiteral("http://") + address;
}

bool isVideoServiceAddress(const QString& address)
{
    const QString label = QRegularExpression::escape(Addresses::serviceDomainLabel());
    const QString forms[] = {
        QStringLiteral("^http\\:\\/\\/www\\.") + label + QStringLiteral("\\."),
        QStringLiteral("^http\\:\\/\\/") + label + QStringLiteral("\\."),
        QStringLiteral("^https\\:\\/\\/www\\.") + label + QStringLiteral("\\."),
        QStringLiteral("^https\\:\\/\\/") + label + QStringLiteral("\\."),
    };
    bool matched = false;
    for (const QString& form : forms)
        matched = matched || matchesPattern(address, form);
    if (!matched)
        return false;
    // The text must also mean the service to a URL parser: "http://youtube.com@127.0.0.1/" starts
    // like the service but names another host (a page address has no user part).
    const QUrl url(address);
    const QString host = url.host();
    const QString prefix = Addresses::serviceDomainLabel() + u'.';
    return url.isValid() && url.userInfo().isEmpty()
        && (host.startsWith(prefix, Qt::CaseInsensitive)
            || host.startsWith(QStringLiteral("www.") + prefix, Qt::CaseInsensitive));
}
