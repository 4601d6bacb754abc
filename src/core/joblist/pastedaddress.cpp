#include "core/joblist/pastedaddress.h"

#include "core/platform/addresses.h"
#include "core/platform/patternmatch.h"

#include <QRegularExpression>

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
    for (const QString& form : forms) {
        if (matchesPattern(address, form))
            return true;
    }
    return false;
}
