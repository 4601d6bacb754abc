#pragma once

#include <QString>

// Small text routines used to read the transcoder's log, to show download sizes and to clean
// texts that reach files.

// "hh:mm:ss" (seconds may carry a fraction, which is dropped) to whole seconds.
// An empty text gives 0; fewer than three fields, a field that is no number or a time whose
// seconds do not fit in an int throws std::invalid_argument.
int timeTextToSeconds(const QString& text);

// The text between the first occurrence of startMarker and the first occurrence of
// endMarker after it; empty when either is missing. Case-sensitive.
QString textBetween(const QString& source, const QString& startMarker, const QString& endMarker);

// Up to count lines from the end of text, newest first, each followed by CR LF. Lines end at
// CR LF, LF or a lone CR. The first line of the text is never returned; at least one line is
// returned whenever the text has two or more, even for count <= 0.
QString lastLines(const QString& text, int count);

// A short size text such as "4.77 MB", with the locale's decimal separator.
QString formatByteSize(qint64 byteCount);

// The bidirectional controls (marks, embeddings, overrides, isolates): invisible characters that
// change the order in which the text around them is shown, so that "...3pm.exe" behind a
// right-to-left override reads "...exe.mp3". Names and tags the program writes leave them out.
bool isBidirectionalControl(char32_t c);
