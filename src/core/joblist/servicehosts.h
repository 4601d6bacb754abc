#pragma once

#include <QString>

// The hosts a video page address may name. The check is on the whole host name, from a list:
// how a host begins says nothing about whose it is (www.youtube.evil.example,
// youtube.com.attacker.test).

// True when the host (letter case ignored) is the service's watch-page domain, youtube.com or
// one of the country domains it also answers on, with or without "www.".
bool isVideoServicePageHost(const QString& host);

// The second-level domain label every accepted video page address carries.
inline QString videoServiceDomainLabel()
{
    return QStringLiteral("youtube");
}
