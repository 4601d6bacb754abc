#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class IniText;

// The one key of a pack that is no text: the direction its language is written in, "RightToLeft"
// or "LeftToRight".
inline constexpr QStringView layoutDirectionKey = u"LayoutDirection";

// The text lookup behind every window text and message: the current language pack's text for
// a key, or the built-in English default given at the call. Until a pack is chosen every lookup
// gives its default.
class TextLookup {
public:
    TextLookup();
    ~TextLookup();

    // The full path of the current pack; set when the user's language choice changes.
    void setLanguageFile(const QString& path);
    QString languageFile() const;

    // Reads the pack anew at every call, so an edited pack shows at the next lookup. The windows
    // look up dozens of texts at once, so the pack is parsed again only when its bytes change.
    QString text(const QString& keyName, const QString& defaultText) const;

    // The direction the current pack's language is written in: what its layoutDirectionKey says,
    // or else the direction of the pack's own name, since a pack is named in its language
    // ("العربية", "עברית"). Left to right when no pack is chosen or it cannot be read, as the
    // built-in texts are then shown.
    Qt::LayoutDirection layoutDirection() const;

private:
    // The pack's value for the key; nothing without a readable pack or without the key.
    std::optional<QString> packValue(const QString& keyName) const;

    QString m_languageFile;
    mutable std::unique_ptr<IniText> m_pack;
};

// A text with its "%S" placeholders (any letter case) replaced by value: the packs' one way of
// putting a number, a version or a name into a message.
QString withPlaceholder(QString text, const QString& value);

// The value of key in section of an INI text: section and key names ignore letter case; the
// bytes may be UTF-8 (with or without BOM) or UTF-16 LE with BOM. Nothing when the key is absent.
std::optional<QString> readIniValue(const QByteArray& iniBytes, const QString& section, const QString& key);
