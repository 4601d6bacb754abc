/*
 * Checks the shipped language packs (key=text .ini files) against the English texts built into the
 * program, and checks how packs are listed, where their folder is found and which pack is chosen
 * at startup. builtInTexts() merges the window texts from WindowTextKeys and the message keys
 * listed here into one map from key to English text. The slots that check each pack get one data
 * row per shipped pack from addShippedPackRows(). They read the pack's lines with packLines() and
 * compare them with that map and with what readIniValue() returns for the same bytes. The
 * remaining slots build packs and folders in temporary directories.
 */
#include "core/language/languagepacks.h"
#include "core/language/textlookup.h"
#include "core/language/windowtextkeys.h"
#include "core/platform/apppaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// One message key and its English text, in the same shape builtInTexts() takes from the window
// keys.
struct MessageKey {
    QString key;
    QString defaultText;
};

// The messages the program looks up by key, with the English texts it has built in.
const QList<MessageKey> messageKeys{
    {u"sMex1"_s, u"Ready..."_s},
    {u"sMex2"_s, u"There are no URLs to download!"_s},
    {u"sMex3"_s, u"The destination folder does not exist!"_s},
    {u"sMex4"_s, u"Downloading..."_s},
    {u"sMex5"_s, u"Error: Website not supported"_s},
    {u"sMex6"_s, u"Error: Cannot download this video"_s},
    {u"sMex7"_s, u"Stopped"_s},
    {u"sMex8"_s, u"Error:"_s},
    {u"sMex9"_s, u"Completed!"_s},
    {u"sMex10"_s, u"Select a folder"_s},
    {u"sMex11"_s, u"The URL format is not valid."_s},
    {u"sMex12"_s, u"Cannot connect to Internet."_s},
    {u"sMex13"_s, u"Converting... Please wait..."_s},
    {u"sUpdate1"_s, u"Connection error: check your Internet connection or firewall."_s},
    {u"sUpdate2"_s, u"You already have the latest version."_s},
    {u"sUpdate3"_s, u"The new version %S is available for download."_s},
    {u"sNotify1"_s, u"Quaverly: conversion finished"_s},
    {u"sNotify2"_s, u"Files made: %S"_s},
    {u"sNotify3"_s, u"Failed: %S"_s},
    {u"sNotify4"_s, u"Open folder"_s},
    {u"sTools1"_s, u"yt-dlp %S is installed."_s},
    {u"sTools2"_s, u"The YouTube tools are already up to date (yt-dlp %S)."_s},
    {u"sTools3"_s, u"The YouTube tools could not be updated."_s},
    {u"sTools4"_s, u"The release is not signed by yt-dlp's release key, so it was not installed."_s},
    {u"sTools5"_s, u"The download does not match its signed checksum, so it was not installed."_s},
    {u"sTools6"_s, u"The new copy did not start, so it was not installed."_s},
    {u"sTools7"_s, u"The tools folder cannot be written."_s},
    {u"sTools8"_s, u"The release could not be downloaded: check your Internet connection or firewall."_s},
    {u"sErr2"_s, u"This video is unavailable, private or removed."_s},
    {u"sErr3"_s, u"No audio format of this video can be downloaded."_s},
    {u"sErr4"_s, u"YouTube's challenge could not be solved: a JavaScript runtime (Deno 2.3 or newer) is missing or failed."_s},
    {u"sErr5"_s, u"YouTube refused the download (HTTP 403). Update the YouTube tools and try again."_s},
    {u"sErr6"_s, u"YouTube limits requests from this network for now. Try again later."_s},
    {u"sErr1"_s, u"YouTube asks to confirm that this is not a bot. Sign in to YouTube in your browser and choose your browser under Menu > Settings > Use cookies from."_s},
    {u"sCookies1"_s, u"The cookies of %S could not be found: the browser may not be installed for this user, or the file is not a cookies.txt export. Choose Firefox or a cookies.txt file under Menu > Settings > Use cookies from."_s},
    {u"sCookies2"_s, u"The cookies of %S are locked while the browser runs. Close it and try again, or choose Firefox or a cookies.txt file under Menu > Settings > Use cookies from."_s},
    {u"sCookies3"_s, u"The cookies of %S could not be decrypted (Chromium browsers on Windows lock them away). Choose Firefox or a cookies.txt file under Menu > Settings > Use cookies from."_s},
    {u"sCookies4"_s, u"No browser"_s},
    {u"sCookies5"_s, u"A cookies.txt file..."_s},
    {u"sCookies6"_s, u"Choose a cookies.txt file"_s},
    {u"sWait1"_s, u"Waiting: YouTube limits requests (until %S)"_s},
    {u"sWait2"_s, u"About %S h for %N videos: YouTube limits how fast one computer may ask"_s},
    {u"sSkip1"_s, u"Converted before"_s},
    {u"sList1"_s, u"Reading playlist..."_s},
    {u"sList2"_s, u"Reading channel..."_s},
    {u"sList3"_s, u"%S videos"_s},
    {u"sList4"_s, u"This video is part of a playlist (%S videos). Add the whole playlist?"_s},
    {u"sList5"_s, u"Add all %S"_s},
    {u"sList6"_s, u"Only this video"_s},
    {u"sList7"_s, u"This playlist has %S videos. Add them all?"_s},
    {u"sList8"_s, u"This channel has %S videos. Add them all?"_s},
    {u"sList9"_s, u"Add all"_s},
    {u"sList10"_s, u"Cancel"_s},
    {u"sList11"_s, u"Private or deleted videos skipped: %S"_s},
    {u"sList12"_s, u"The list %S does not exist."_s},
    {u"sList13"_s, u"The list %S is private."_s},
    {u"sList14"_s, u"The list %S holds no video that can be converted."_s},
    {u"sList15"_s, u"The list %S could not be listed."_s},
    {u"sPartialLeft"_s, u"The unfinished file %S could not be deleted:"_s},
    {u"sTagsFailed"_s, u"Cannot write the title, artist and cover into the file"_s},
    {u"sToolsBusy"_s, u"Try again later: another Quaverly window is updating the tools."_s},
    {u"sRowMenu1"_s, u"Open file"_s},
    {u"sRowMenu2"_s, u"Show in folder"_s},
    {u"sRowMenu3"_s, u"Retry"_s},
    {u"sRowMenu4"_s, u"Copy page address"_s},
    {u"sRowMenu5"_s, u"Open page in browser"_s},
    {u"sRowMenu6"_s, u"Remove"_s},
    {u"sTimeLeft1"_s, u"Elapsed: %S"_s},
    {u"sTimeLeft2"_s, u"Left: about %S"_s},
};

// QMap::insert replaces an existing entry, so a key found in both sources keeps its message text.
// The count of 117 checked later is the number of keys after this merge.
QMap<QString, QString> builtInTexts()
{
    QMap<QString, QString> texts;
    for (const WindowTextKey& entry : WindowTextKeys)
        texts.insert(entry.key.toString(), entry.defaultText.toString());
    for (const MessageKey& entry : messageKeys)
        texts.insert(entry.key, entry.defaultText);
    return texts;
}

// Ends in a slash, which is how languagePackFile and listLanguagePacks receive it in this file.
const QString shippedPacks = QStringLiteral(QUAVERLY_SOURCE_DIR "/data/Langs/");

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty, and shippedPackIsComplete rejects empty bytes
    // before anything else.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

// entries keep the order of the file and keep repeated keys, so a key given twice can still be
// found.
struct PackLines {
    QString header;
    QList<std::pair<QString, QString>> entries;
};

// The pack's lines as a translator wrote them: the section line, then key=text lines. Blank
// lines and comments are left out.
PackLines packLines(const QString& text)
{
    PackLines pack;
    for (QString line : text.split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        // The first line kept becomes the header whatever it holds; shippedPackIsComplete then
        // requires it to be [Language].
        if (pack.header.isEmpty()) {
            pack.header = line;
            continue;
        }
        // A line without '=' gives indexOf -1; left(-1) returns the whole line as the key and the
        // text is empty, which the empty-text check then rejects. "a = b=c" splits at the first
        // '=' into key "a" and text "b=c".
        const qsizetype equals = line.indexOf(u'=');
        pack.entries.append({line.left(equals).trimmed(), equals < 0 ? QString() : line.mid(equals + 1).trimmed()});
    }
    return pack;
}

PackLines readPack(const QString& path)
{
    const QByteArray bytes = readFile(path);
    // A pack with a byte order mark is decoded in that encoding; a pack without one is read as
    // UTF-8.
    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);
    return packLines(decoder(bytes));
}

// The values the program puts into a text, in their order: "%S" (any letter case) and "%N".
QStringList placeholders(const QString& text)
{
    // Matches are uppercased, so "%s" and "%S" count as the same placeholder.
    static const QRegularExpression placeholder(u"%[SN]"_s, QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text))
        found.append(match.captured().toUpper());
    // Sorting means only how many of each kind a text holds is compared, not where they stand, so
    // a translation may reorder them.
    found.sort();
    return found;
}

// Every source file of the program, as one text.
QString programSources()
{
    QString sources;
    QDirIterator files(QStringLiteral(QUAVERLY_SOURCE_DIR "/src"), { u"*.cpp"_s, u"*.h"_s }, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext())
        sources += QString::fromUtf8(readFile(files.next()));
    return sources;
}

void addShippedPackRows()
{
    QTest::addColumn<QString>("path");
    const QStringList names = listLanguagePacks(shippedPacks);
    // Requiring at least 24 packs makes a wrong folder fail here instead of producing no rows and
    // passing.
    QVERIFY(names.size() >= 24);
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << languagePackFile(shippedPacks, name);
}

} // namespace

class TestLanguagePacks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shippedPackIsComplete_data();
    void shippedPackIsComplete();
    void shippedPackKeepsPlaceholders_data();
    void shippedPackKeepsPlaceholders();
    void shippedPackRunsInItsDirection_data();
    void shippedPackRunsInItsDirection();
    void shippedPackNamesItsOwnMenus_data();
    void shippedPackNamesItsOwnMenus();
    void englishPackHoldsTheBuiltInTexts();
    void everyKeyIsUsedByTheProgram();
    void listsPacksSortedByName();
    void missingFolderListsNothing();
    void startupChoice_data();
    void startupChoice();
    void packFolderBesideProgramComesFirst();
};

void TestLanguagePacks::shippedPackIsComplete_data()
{
    addShippedPackRows();
}

void TestLanguagePacks::shippedPackIsComplete()
{
    QFETCH(QString, path);
    const QByteArray bytes = readFile(path);
    QVERIFY(!bytes.isEmpty());

    const auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    // Only UTF-8 and UTF-16 LE are accepted; a pack without a byte order mark counts as UTF-8
    // here.
    QVERIFY2(encoding == QStringConverter::Utf8 || encoding == QStringConverter::Utf16LE, "UTF-8 or UTF-16 LE");
    QStringDecoder decoder(encoding);
    const QString text = decoder(bytes);
    // hasError, checked after the whole input, catches bytes that are not valid in the detected
    // encoding.
    QVERIFY2(!decoder.hasError(), "the file must be valid in its encoding");

    const PackLines pack = packLines(text);
    QCOMPARE(pack.header, u"[Language]"_s);
    const QMap<QString, QString> expected = builtInTexts();
    // This count changes when a message key or window text is added without being listed here.
    QCOMPARE(expected.size(), 117);
    QStringList seen;
    for (const auto& [key, value] : pack.entries) {
        // The direction setting is not a text: only its two allowed values are checked, and it is
        // kept out of the key checks below.
        if (key == layoutDirectionKey) {
            QVERIFY2(value == u"RightToLeft" || value == u"LeftToRight", qPrintable(value));
            continue;
        }
        QVERIFY2(expected.contains(key), qPrintable(u"unknown key "_s + key));
        QVERIFY2(!seen.contains(key), qPrintable(u"key given twice: "_s + key));
        seen.append(key);
        QVERIFY2(!value.isEmpty(), qPrintable(u"empty text for "_s + key));
        // The lookup must read exactly what the translator wrote.
        QCOMPARE(readIniValue(bytes, u"Language"_s, key), std::optional<QString>(value));
    }
    // The reverse check: every built-in key must appear in the pack.
    for (const QString& key : expected.keys())
        QVERIFY2(seen.contains(key), qPrintable(u"missing key "_s + key));
    QVERIFY(readIniValue(bytes, u"Language"_s, u"sUpdate3"_s).value_or(QString()).contains(u"%S"_s));
}

void TestLanguagePacks::shippedPackKeepsPlaceholders_data()
{
    addShippedPackRows();
}

// A text that loses its "%S" hides the number or name it was written for; one that gains a
// placeholder shows it as it stands.
void TestLanguagePacks::shippedPackKeepsPlaceholders()
{
    QFETCH(QString, path);
    const QMap<QString, QString> english = builtInTexts();
    // Keys outside the built-in map are skipped here; shippedPackIsComplete reports those.
    for (const auto& [key, value] : readPack(path).entries) {
        if (english.contains(key))
            QVERIFY2(placeholders(value) == placeholders(english.value(key)), qPrintable(key + u": "_s + value));
    }
}

void TestLanguagePacks::shippedPackRunsInItsDirection_data()
{
    addShippedPackRows();
}

// Each text begins in the pack's direction, so a paragraph that also holds Latin names
// ("YouTube", "yt-dlp") is still read in the language's order and aligned with its window.
void TestLanguagePacks::shippedPackRunsInItsDirection()
{
    QFETCH(QString, path);
    TextLookup lookup;
    lookup.setLanguageFile(path);
    const bool rightToLeft = lookup.layoutDirection() == Qt::RightToLeft;
    // The direction must match the file name: a name whose first letter is in a right-to-left
    // script must set RightToLeft.
    QCOMPARE(rightToLeft, QFileInfo(path).completeBaseName().isRightToLeft());
    for (const auto& [key, value] : readPack(path).entries) {
        if (key == layoutDirectionKey)
            continue;
        // Placeholders are removed first because their Latin S and N would otherwise decide the
        // direction of a text that starts with one.
        const QString words = QString(value).remove(QRegularExpression(u"%[SN]"_s, QRegularExpression::CaseInsensitiveOption));
        QVERIFY2(words.isRightToLeft() == rightToLeft, qPrintable(key + u": "_s + value));
    }
}

void TestLanguagePacks::shippedPackNamesItsOwnMenus_data()
{
    addShippedPackRows();
}

// A message that leads the user to a setting names the menus and the setting as the pack
// itself calls them, in the order they are opened.
void TestLanguagePacks::shippedPackNamesItsOwnMenus()
{
    QFETCH(QString, path);
    const QByteArray bytes = readFile(path);
    const auto value = [&bytes](const QString& key) {
        return readIniValue(bytes, u"Language"_s, key).value_or(QString());
    };
    // The three names as this pack itself gives them: the menu, its settings item, and the cookies
    // label in the settings window.
    const QStringList steps { value(u"Form1.Menu1.Caption"_s), value(u"Form1.Settings1.Caption"_s),
                              value(u"FrmSettings.lblCookies.Caption"_s) };
    for (const QString& key : { u"sErr1"_s, u"sCookies1"_s, u"sCookies2"_s, u"sCookies3"_s }) {
        const QString message = value(key);
        qsizetype from = 0;
        for (const QString& step : steps) {
            // Each search starts just after the previous name, so the three names must appear in
            // the order they are opened.
            from = message.indexOf(step, from);
            QVERIFY2(from >= 0, qPrintable(key + u" does not name \""_s + step + u"\" in its place: "_s + message));
            from += step.size();
        }
    }
}

void TestLanguagePacks::englishPackHoldsTheBuiltInTexts()
{
    // For every key, the English pack must give exactly the built-in text.
    const QByteArray bytes = readFile(languagePackFile(shippedPacks, u"English"_s));
    const QMap<QString, QString> expected = builtInTexts();
    for (auto entry = expected.cbegin(); entry != expected.cend(); ++entry)
        QCOMPARE(readIniValue(bytes, u"Language"_s, entry.key()), std::optional<QString>(entry.value()));
}

// A key the program never looks up would be translated for nothing in every pack.
void TestLanguagePacks::everyKeyIsUsedByTheProgram()
{
    const QString sources = programSources();
    // Gives one clear failure when the sources were not found, before the loop reports every key.
    QVERIFY(sources.contains(u"\"Form1.Label3.Caption\""_s));
    for (const QString& key : builtInTexts().keys())
        QVERIFY2(sources.contains(u'"' + key + u'"'), qPrintable(u"no window or message uses "_s + key));
}

void TestLanguagePacks::listsPacksSortedByName()
{
    QTemporaryDir folder;
    const QString path = folder.path() + u'/';
    for (const QString& name : {u"Zulu.ini"_s, u"alpha.ini"_s, u"Mid.ini"_s, u".hidden.ini"_s, u"Shouting.INI"_s,
                                u"notes.txt"_s, u"Português (Brasil).ini"_s})
        writeFile(path + name, "[Language]\n");
    // A folder named like a pack is not listed. In the result, names are ordered without regard to
    // letter case (alpha before Mid), a hidden file counts, and a name with non-ASCII letters and
    // spaces is kept whole.
    QVERIFY(QDir(path).mkdir(u"Folder.ini"_s));
    // Only exact ".ini" endings: the pack is opened as its name plus ".ini".
    QCOMPARE(listLanguagePacks(path),
             (QStringList{u".hidden"_s, u"alpha"_s, u"Mid"_s, u"Português (Brasil)"_s, u"Zulu"_s}));
}

void TestLanguagePacks::missingFolderListsNothing()
{
    QTemporaryDir folder;
    // A folder that does not exist gives an empty list, not an error.
    QCOMPARE(listLanguagePacks(folder.path() + u"/Langs/"_s), QStringList());
}

void TestLanguagePacks::packFolderBesideProgramComesFirst()
{
    QTemporaryDir root;
    const QString program = root.path() + u"/program/"_s;
    const QString installed = root.path() + u"/installed/"_s;
    const AppPaths paths(program, installed);
    // With neither Langs folder present, the program's is given. Once only the installed one
    // exists, it is chosen; once both exist, the program's wins.
    QCOMPARE(languagePackFolder(paths), program + u"Langs/"_s);
    QVERIFY(QDir().mkpath(installed + u"Langs"_s));
    QCOMPARE(languagePackFolder(paths), installed + u"Langs/"_s);
    QVERIFY(QDir().mkpath(program + u"Langs"_s));
    QCOMPARE(languagePackFolder(paths), program + u"Langs/"_s);
}

void TestLanguagePacks::startupChoice_data()
{
    QTest::addColumn<QStringList>("packs");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("chosen");
    const QStringList both { u"Deutsch"_s, u"English"_s };
    QTest::newRow("nothing stored: English") << both << QString() << u"English"_s;
    // A null and an empty stored name both mean no choice has been made yet, so English is taken.
    QTest::newRow("stored empty: English") << both << u""_s << u"English"_s;
    QTest::newRow("stored pack") << both << u"Deutsch"_s << u"Deutsch"_s;
    // The stored name must match a pack's letter case exactly; a near match gives an empty choice.
    QTest::newRow("letter case differs: none") << both << u"deutsch"_s << QString();
    QTest::newRow("stored pack gone: none") << both << u"Klingon"_s << QString();
    // English is the default only when its pack is present.
    QTest::newRow("no English pack: none") << QStringList { u"Deutsch"_s } << QString() << QString();
    // With no packs at all, even a stored English is not chosen.
    QTest::newRow("no packs: none") << QStringList() << u"English"_s << QString();
}

void TestLanguagePacks::startupChoice()
{
    QFETCH(QStringList, packs);
    QFETCH(QString, stored);
    // QTEST compares the result with the current row's "chosen" column.
    QTEST(startupLanguageChoice(packs, stored), "chosen");
}

QTEST_GUILESS_MAIN(TestLanguagePacks)
#include "tst_languagepacks.moc"
