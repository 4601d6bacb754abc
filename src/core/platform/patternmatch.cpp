#include "core/platform/patternmatch.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Callers use a handful of fixed patterns, many times over (once per pasted address, once per
// fetched page): each is compiled once per thread, not at every call. The cache is bounded so a
// caller with changing patterns cannot grow it without end.
constexpr qsizetype compiledPatternsAtMost = 32;

const QRegularExpression& compiled(const QString& pattern)
{
    thread_local QHash<QString, QRegularExpression> expressions;
    auto found = expressions.constFind(pattern);
    if (found != expressions.constEnd())
        return *found;
    if (expressions.size() >= compiledPatternsAtMost)
        expressions.clear();
    QRegularExpression expression(
        pattern, QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    expression.optimize();
    return *expressions.insert(pattern, expression);
}

QRegularExpressionMatch firstMatch(const QString& subject, const QString& pattern)
{
    const QRegularExpression& expression = compiled(pattern);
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
