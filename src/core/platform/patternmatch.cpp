#include "core/platform/patternmatch.h"

#include <QRegularExpression>

namespace {

QRegularExpressionMatch firstMatch(const QString& subject, const QString& pattern)
{
    const QRegularExpression expression(pattern, QRegularExpression::CaseInsensitiveOption
                                                     | QRegularExpression::DotMatchesEverythingOption);
    if (!expression.isValid())
        return {};
    return expression.match(subject);
}

} // namespace

bool matchesPattern(const QString& subject, const QString& pattern)
{
    return firstMatch(subject, pattern).hasMatch();
}

QString firstCapture(const QString& subject, const QString& pattern, int group)
{
    const QRegularExpressionMatch match = firstMatch(subject, pattern);
    return match.hasMatch() ? match.captured(group) : QString();
}
