#pragma once

#include "core/settings/batchrunsettings.h"

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class SettingsStore;
class SettingsTypeError;

// The user's settings as the program uses them: each value is read from the store at the moment
// it is needed and written the moment it changes, under the name it has always been stored
// with. A value that is missing, or stored with another type, reads as its default, so what a
// window shows and what a run does never disagree; a value of another type is reported once and
// replaced at its next change.
//
// The one value that is not only stored is the output folder: the folder in use is what the
// main window's field says, typed or chosen; only a chosen folder is stored.
class UserSettings final : public BatchRunSettings {
public:
    // problems receives, once per value, the description of a value stored with another type.
    explicit UserSettings(SettingsStore& store, std::function<void(const QString&)> problems = {});

    int formatIndex() const;
    void setFormatIndex(int index);
    int bitrateIndex() const;
    void setBitrateIndex(int index);
    int frequencyIndex() const;
    void setFrequencyIndex(int index);
    // Nothing when no volume is stored (the field keeps what it shows).
    std::optional<int> storedVolumeDecibels() const;
    void setVolumeDecibels(int decibels);
    bool normalizeLoudness() const;
    void setNormalizeLoudness(bool on);
    bool embedCover() const;
    void setEmbedCover(bool on);
    EncoderSettings encoderSettings() const override;
    int conversionsAtOnce() const override;
    void setConversionsAtOnce(int count);

    bool playSoundWhenDone() const override;
    void setPlaySoundWhenDone(bool on);
    bool powerOffWhenDone() const override;
    void setPowerOffWhenDone(bool on);
    bool notifyOnNewVersion() const;
    void setNotifyOnNewVersion(bool on);
    // Whether the program updates its own yt-dlp by itself (the menu command works either way).
    bool keepToolsUpToDate() const;
    void setKeepToolsUpToDate(bool on);
    bool skipConvertedBefore() const override;
    void setSkipConvertedBefore(bool on);

    // Whose cookies the resolver sends: stored by name, an unknown name reads as none.
    CookieSource cookieSource() const override;
    void setCookieSource(const CookieSource& source);

    // The chosen language pack's name; empty when none was ever chosen.
    QString language() const;
    void setLanguage(const QString& name);

    // The folder in use, with a trailing separator.
    QString outputFolder() const override;
    void setOutputFolder(const QString& folder);
    // The folder the user chose last; nothing when none is stored (or it is empty).
    std::optional<QString> storedOutputFolder() const;
    // Makes the folder the one in use and remembers it for the next start.
    void storeOutputFolder(const QString& folder);

private:
    std::optional<qint32> storedInt(const QString& name) const;
    int intOr(const QString& name, int fallback) const;
    bool boolOr(const QString& name, bool fallback) const;
    QString textOr(const QString& name, const QString& fallback) const;
    void report(const QString& name, const SettingsTypeError& error) const;

    SettingsStore& m_store;
    std::function<void(const QString&)> m_problems;
    mutable QSet<QString> m_reported;
    QString m_outputFolder;
};
