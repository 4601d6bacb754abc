#pragma once

#include <QString>

// The publisher's web addresses: its website, its social page, where the program looks for a new
// version and where that version is offered. Defined once.
namespace PublisherAddresses {

// The publisher's website (root page) and the host name its link label shows.
inline QString websiteAddress() { return QStringLiteral("https://www.orvenna.com/"); }
inline QString websiteHostName() { return QStringLiteral("www.orvenna.com"); }
// The publisher's page on the social network named in the Help menu.
inline QString socialPageAddress() { return QStringLiteral("https://www.facebook.com/orvenna"); }
// The update information file (plain HTTP) and the product's download page.
inline QString updateInfoAddress() { return QStringLiteral("http://update.orvenna.com/updates/Quaverly/version.ini"); }
inline QString downloadPageAddress() { return QStringLiteral("https://www.orvenna.com/Quaverly/"); }

} // namespace PublisherAddresses
