/*
 * Looks up language-pack texts on demand. TextLookup reads the current pack file at each lookup
 * and converts it to UTF-8 with toUtf8. It keeps one parsed IniText and replaces it only when the
 * file's bytes differ from those it was parsed from. Values come from the "Language" section, with
 * one pair of enclosing quotes removed. readIniValue parses a byte array for a single lookup
 * without any cache.
 */
#include "core/language/textlookup.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

// Packs are decoded to UTF-8 before parsing, so the parser needs no character conversion.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

namespace {

QByteArray toUtf8(const QByteArray& bytes)
{
    // A UTF-16 LE byte order mark: its two bytes are dropped, the rest is decoded and re-encoded
    // as UTF-8. A UTF-8 mark is simply cut off, and any other bytes pass through unchanged.
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder utf16(QStringDecoder::Utf16LE);
        return QString(utf16(bytes.mid(2))).toUtf8();
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return bytes.mid(3);
    return bytes;
}

// One pair of enclosing double quotes is dropped, so a text can keep leading or trailing blanks.
QString unquoted(const QString& text)
{
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.mid(1, text.size() - 2);
    return text;
}

} // namespace

// An INI text parsed once for any number of lookups.
class IniText {
public:
    explicit IniText(const QByteArray& iniBytes)
        : m_bytes(iniBytes)
    {
        const QByteArray utf8 = toUtf8(iniBytes);
        // SimpleIni reports failure as a negative code; with m_ok false, every value() gives
        // nothing.
        m_ok = m_ini.LoadData(utf8.constData(), static_cast<size_t>(utf8.size())) >= 0;
    }
    IniText(const IniText&) = delete;
    IniText& operator=(const IniText&) = delete;

    // The bytes it was made from.
    const QByteArray& bytes() const { return m_bytes; }

    std::optional<QString> value(const QString& section, const QString& key) const
    {
        if (!m_ok)
            return std::nullopt;
        // A null default tells an absent key apart from a key with an empty value.
        const char* value = m_ini.GetValue(section.toUtf8().constData(), key.toUtf8().constData(), nullptr);
        if (value == nullptr)
            return std::nullopt;
        return unquoted(QString::fromUtf8(value));
    }

private:
    QByteArray m_bytes;
    CSimpleIniA m_ini{/*isUtf8=*/true, /*multiKey=*/false, /*multiLine=*/false};
    bool m_ok = false;
};

TextLookup::TextLookup() = default;

TextLookup::~TextLookup() = default;

void TextLookup::setLanguageFile(const QString& path)
{
    m_languageFile = path;
}

QString TextLookup::languageFile() const
{
    return m_languageFile;
}

QString TextLookup::text(const QString& keyName, const QString& defaultText) const
{
    return packValue(keyName).value_or(defaultText);
}

Qt::LayoutDirection TextLookup::layoutDirection() const
{
    const QFileInfo pack(m_languageFile);
    if (m_languageFile.isEmpty() || !pack.isReadable())
        return Qt::LeftToRight;
    // A stated direction wins in any letter case. Any other value falls through to the pack name:
    // "Langs/עברית.ini" with no key gives right to left.
    const QString stated = packValue(layoutDirectionKey.toString()).value_or(QString());
    if (stated.compare(u"RightToLeft", Qt::CaseInsensitive) == 0)
        return Qt::RightToLeft;
    if (stated.compare(u"LeftToRight", Qt::CaseInsensitive) == 0)
        return Qt::LeftToRight;
    return pack.completeBaseName().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

std::optional<QString> TextLookup::packValue(const QString& keyName) const
{
    if (m_languageFile.isEmpty())
        return std::nullopt;
    QFile pack(m_languageFile);
    if (!pack.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = pack.readAll();
    // The file is still read at every call; only parsing is skipped while the bytes stay the same.
    if (!m_pack || m_pack->bytes() != bytes)
        m_pack = std::make_unique<IniText>(bytes);
    return m_pack->value(QStringLiteral("Language"), keyName);
}

std::optional<QString> readIniValue(const QByteArray& iniBytes, const QString& section, const QString& key)
{
    return IniText(iniBytes).value(section, key);
}

QString withPlaceholder(QString text, const QString& value)
{
    // Example: ("Version %s is out", "2.1") gives "Version 2.1 is out".
    return text.replace(QStringLiteral("%S"), value, Qt::CaseInsensitive);
}
