#pragma once

#include <QString>

// Turning clipboard text into a video page address.

// The text with leading and trailing blanks and control characters removed, and "http://" put in
// front when it does not begin with "http" (letter case ignored). The text is not split into lines.
QString normalizePastedAddress(const QString& clipboardText);

// True when the address begins (letter case ignored) with http:// or https://, an optional
// "www.", and the video service's domain label followed by a dot, and its host, as a URL parser
// reads it, is one of the service's page hosts (isVideoServicePageHost) with no user part.
bool isVideoServiceAddress(const QString& address);
