#pragma once

#include "core/network/httpgettext.h"

#include <QString>

#include <optional>

// Title of a video page, as the job list shows it and as the converted file is named.

// The title of a page whose title could not be found or was empty after cleaning.
inline QString unknownVideoTitle()
{
    return QStringLiteral("Unknown Video Title");
}

// The longest title a row keeps, in UTF-16 units. The service allows 100 characters for a video's
// title and 150 for a list's; a longer one comes from a broken or hostile page or resolver, and a
// title of a megabyte would be laid out again at every repaint of the job list.
constexpr qsizetype longestTitle = 1000;

// title cut to longestTitle, never inside a character (a surrogate pair).
QString boundedTitle(const QString& title);

// Removes the characters and entity parts that have no place in a file name, every occurrence,
// letter case ignored, in a fixed order; nothing else is changed.
QString cleanVideoTitle(const QString& title);

// The cleaned title of a fetched page body (decoded as UTF-8), bounded, unknownVideoTitle() when
// the page has no usable title; nothing for an empty body, which means the page could not be fetched.
std::optional<QString> videoTitleFromPage(const QByteArray& body);

// Fetches the page at the address and hands videoTitleFromPage of its body to done (not called
// once context is gone).
void fetchVideoTitle(QNetworkAccessManager& network, const QString& address, QObject* context,
    std::function<void(const std::optional<QString>& title)> done, const HttpGetLimits& limits = {});
