#pragma once

#include <QString>
#include <QStringList>

// The other forms in which people copy a video page's address, and what a pasted or dropped text
// holds.

// The video page's canonical address, https://www.youtube.com/watch?v=ID (with "&t=..." when the
// text had a start time), when the text is one of the forms the service's share buttons, apps,
// players and mobile pages give: youtu.be/ID, youtube.com/shorts/ID, /live/ID, /embed/ID,
// youtube-nocookie.com/embed/ID, m.youtube.com/watch?v=ID or music.youtube.com/watch?v=ID, with
// or without http(s):// and "www.". Tracking and list parameters (si, feature, pp, list, index,
// ...) are dropped. Any other text, the desktop watch address included, comes back unchanged: the
// host must be one of these exactly (no user part, no port), so look-alikes such as
// youtu.be.example.net/ID or youtube.com@example.net/... are never turned into a video address
// and stay for the address check to judge as before.
QString canonicalVideoAddress(const QString& text);

class QUrl;

// The video id an address names, in every form the service's pages, share buttons and apps
// give: a watch address's "v" parameter (watch?v=ID), youtu.be/ID, and /shorts/ID, /live/ID or
// /embed/ID (only that on the privacy-enhanced player's host); empty for any other address. The
// id is as written (not checked) and the host is not judged beyond that: whether the address is
// the service's is its caller's question.
QString videoIdOf(const QUrl& address);

// The pieces of a pasted or dropped text that may each be an address: separated by line
// breaks, blanks, control characters or commas, empty pieces dropped, in their order.
QStringList splitAddressList(const QString& text);
