#include "core/joblist/pastedaddress.h"

#include "core/joblist/servicehosts.h"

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
    return address.startsWith(QStringLiteral("http"), Qt::CaseInsensitive) ? address : QStringLiteral("http://") + address;
}

bool isVideoServiceAddress(const QString& address)
{
    // Compiled once: a paste of thousands of addresses asks this for each of them.
    static const QRegularExpression form(QStringLiteral("^https?://(?:www\\.)?")
            + QRegularExpression::escape(videoServiceDomainLabel()) + QStringLiteral("\\."),
        QRegularExpression::CaseInsensitiveOption);
    if (!form.match(address).hasMatch())
        return false;
    // The text must also mean the service to a URL parser: "http://youtube.com@127.0.0.1/" starts
    // like the service but names another host (a page address has no user part), and
    // "http://www.youtube.evil.example/" names someone else's.
    const QUrl url(address);
    return url.isValid() && url.userInfo().isEmpty() && isVideoServicePageHost(url.host());
}
