#pragma once

#include "core/network/httpgettext.h"

#include <QString>

// Title of a video page, as the job list shows it and as the converted file is named.

// The answer of fetchVideoTitle when the page could not be fetched; never shown.
inline QString noConnectionTitle() { return QStringLiteral("NO_CONNECTION"); }
// The title of a page whose title could not be found or was empty after cleaning.
inline QString unknownVideoTitle() { return QStringLiteral("Unknown Video Title"); }

// Removes the characters and entity parts that have no place in a file name, every occurrence,
// letter case ignored, in a fixed order; nothing else is changed.
QString cleanVideoTitle(const QString& title);

// The cleaned title of a fetched page body (decoded as UTF-8): noConnectionTitle() for an empty
// body, unknownVideoTitle() when the page has no usable title.
QString videoTitleFromPage(const QByteArray& body);

// Fetches the page at the address and hands videoTitleFromPage of its body to done (not called
// once context is gone).
void fetchVideoTitle(QNetworkAccessManager& network, const QString& address, QObject* context,
                     std::function<void(const QString& title)> done, const HttpGetLimits& limits = {});
