#pragma once

#include <QString>

// The web addresses the program knows, defined once.
namespace Addresses {

// The maker's website (root page) and the host name its link label shows.
inline QString websiteAddress() { return QStringLiteral("https://www.orvenna.com/"); }
inline QString websiteHostName() { return QStringLiteral("www.orvenna.com"); }
// The maker's page on the social network named in the Help menu.
inline QString socialPageAddress() { return QStringLiteral("https://www.facebook.com/orvenna"); }
// The second-level domain label every accepted video page address carries.
inline QString serviceDomainLabel() { return QStringLiteral("youtube"); }
// The update information file (plain HTTP) and the product's download page.
inline QString updateInfoAddress() { return QStringLiteral("http://update.orvenna.com/updates/Quaverly/version.ini"); }
inline QString downloadPageAddress() { return QStringLiteral("https://www.orvenna.com/Quaverly/"); }

} // namespace Addresses
