#pragma once

#include <QString>

// Regular-expression tests used on addresses and pages. Letter case is ignored, "." also matches
// line breaks and "^" matches only at the start of the subject. A pattern that does not compile,
// or a match that the engine gives up on, counts as no match.

// True when the pattern matches somewhere in the subject.
bool matchesPattern(const QString& subject, const QString& pattern);

// The text of the numbered group in the first match; empty when there is no match.
QString firstCapture(const QString& subject, const QString& pattern, int group);
