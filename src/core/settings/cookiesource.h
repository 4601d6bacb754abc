#pragma once

#include <QList>
#include <QString>

// Whose cookies the resolver may send to YouTube, so a signed-in browser's session answers the
// bot check and the higher limit of signed-in use applies. Stored by name ("firefox", "file"),
// never by the list's index, so a browser added to the list later shifts no stored choice.
struct CookieSource {
    enum class Kind { None, Browser, File };
    Kind kind = Kind::None;
    QString browser; // yt-dlp's name for it ("firefox"), for Browser
    QString file; // the exported cookies.txt, for File

    bool isSet() const { return kind != Kind::None; }
    friend bool operator==(const CookieSource&, const CookieSource&) = default;
};

// A browser yt-dlp reads cookies from: its name on the command line and in the settings, and
// the name people know it by.
struct CookieBrowser {
    QString name;
    QString displayName;
};

// The browsers offered, in the order the settings list shows them.
const QList<CookieBrowser>& cookieBrowsers();

// The stored name of the cookies.txt choice, and of no cookies.
inline const QString cookieFileChoice = QStringLiteral("file");
inline const QString noCookiesChoice = QStringLiteral("none");

// How messages name the choice: the browser's name, or "cookies.txt" (never the file's path).
QString cookieSourceName(const CookieSource& source);

// The choice a stored name stands for; a name this version does not know (written by a newer
// one, or damaged) means no cookies, as does a file choice without a file.
CookieSource cookieSourceFromStored(const QString& choice, const QString& file);
// The name a choice is stored under.
QString storedCookieChoice(const CookieSource& source);
