/*
 * Maps each user setting to its stored name, taken from the window control names, and to its
 * default. Every getter reads through the store on each call, and every setter writes at once.
 * Integer and text reads go through storedInt or textOr, which catch a type mismatch, report it
 * once per name and fall back to the default, so a damaged value never stops the caller. Booleans
 * are stored as integers, and any nonzero value is true. The output folder also lives in memory:
 * setOutputFolder changes only that copy, storeOutputFolder changes both, and outputFolder reads
 * only the memory copy.
 */
#include "core/settings/usersettings.h"

#include "core/language/controlnames.h"
#include "core/platform/apppaths.h"
#include "core/settings/settingsstore.h"

#include <algorithm>

namespace {

// Defaults: what the windows show when nothing is stored.
constexpr EncoderSettings defaultEncoder;
// These defaults cover the settings outside EncoderSettings. The encoder defaults come from that
// struct's member initialisers through defaultEncoder.
constexpr bool defaultPlaySound = true;
constexpr bool defaultPowerOff = false;
constexpr bool defaultKeepToolsUpToDate = true;
constexpr bool defaultNotify = true;
constexpr bool defaultSkipConverted = false;
// Two cores convert two rows at once in about the time of one (see docs/performance.md).
constexpr int defaultConversionsAtOnce = 2;

} // namespace

UserSettings::UserSettings(SettingsStore& store, std::function<void(const QString&)> problems)
    : m_store(store)
    , m_problems(std::move(problems))
{
}

void UserSettings::report(const QString& name, const SettingsTypeError& error) const
{
    // m_reported is mutable so that const getters can record a report. A name is reported at most
    // once for the life of this object, even if it is fixed and then stored wrongly again.
    if (m_reported.contains(name))
        return;
    m_reported.insert(name);
    // The name is marked as reported even when no handler is set.
    if (m_problems)
        m_problems(QString::fromStdString(error.what()));
}

std::optional<qint32> UserSettings::storedInt(const QString& name) const
{
    try {
        // contains is checked first so that a missing value gives nothing here and not readInt's
        // 1.
        if (m_store.contains(name))
            return m_store.readInt(name);
    } catch (const SettingsTypeError& error) {
        report(name, error);
    }
    // A missing value and a value of the wrong type both end here, so callers cannot tell them
    // apart.
    return std::nullopt;
}

int UserSettings::intOr(const QString& name, int fallback) const
{
    return storedInt(name).value_or(fallback);
}

bool UserSettings::boolOr(const QString& name, bool fallback) const
{
    const std::optional<qint32> stored = storedInt(name);
    // A stored 0 gives false even when the fallback is true, and only a missing or mistyped value
    // uses the fallback.
    return stored ? *stored != 0 : fallback;
}

QString UserSettings::textOr(const QString& name, const QString& fallback) const
{
    try {
        // contains is checked first so that a missing value gives the fallback and not readText's
        // empty text.
        if (m_store.contains(name))
            return m_store.readText(name);
    } catch (const SettingsTypeError& error) {
        report(name, error);
    }
    return fallback;
}

int UserSettings::formatIndex() const
{
    return intOr(MainWindowNames::formatList, defaultEncoder.formatIndex);
}

void UserSettings::setFormatIndex(int index)
{
    m_store.write(MainWindowNames::formatList, qint32 { index });
}

int UserSettings::bitrateIndex() const
{
    return intOr(EncoderOptionsNames::bitrateList, defaultEncoder.bitrateIndex);
}

void UserSettings::setBitrateIndex(int index)
{
    m_store.write(EncoderOptionsNames::bitrateList, qint32 { index });
}

int UserSettings::frequencyIndex() const
{
    return intOr(EncoderOptionsNames::frequencyList, defaultEncoder.frequencyIndex);
}

void UserSettings::setFrequencyIndex(int index)
{
    m_store.write(EncoderOptionsNames::frequencyList, qint32 { index });
}

std::optional<int> UserSettings::storedVolumeDecibels() const
{
    // No default is applied here, so a caller can keep what its field already shows when nothing
    // is stored.
    return storedInt(EncoderOptionsNames::volumeField);
}

void UserSettings::setVolumeDecibels(int decibels)
{
    m_store.write(EncoderOptionsNames::volumeField, qint32 { decibels });
}

bool UserSettings::normalizeLoudness() const
{
    return boolOr(EncoderOptionsNames::normalizeBox, defaultEncoder.normalizeLoudness);
}

void UserSettings::setNormalizeLoudness(bool on)
{
    m_store.write(EncoderOptionsNames::normalizeBox, on);
}

bool UserSettings::embedCover() const
{
    return boolOr(EncoderOptionsNames::embedCoverBox, defaultEncoder.embedCover);
}

void UserSettings::setEmbedCover(bool on)
{
    m_store.write(EncoderOptionsNames::embedCoverBox, on);
}

EncoderSettings UserSettings::encoderSettings() const
{
    // The values are listed in EncoderSettings member order, and the volume default is applied
    // only here.
    return { formatIndex(), bitrateIndex(), frequencyIndex(),
        storedVolumeDecibels().value_or(defaultEncoder.volumeDecibels), normalizeLoudness(), embedCover() };
}

int UserSettings::conversionsAtOnce() const
{
    // Only the value read is clamped, and the stored count is left unchanged. A stored 0 reads as
    // 1, a value above maximumConversionsAtOnce reads as that maximum, and a missing value gives
    // 2.
    return std::clamp(
        intOr(SettingsDialogNames::conversionsAtOnceField, defaultConversionsAtOnce), 1, maximumConversionsAtOnce);
}

void UserSettings::setConversionsAtOnce(int count)
{
    m_store.write(SettingsDialogNames::conversionsAtOnceField, qint32 { count });
}

bool UserSettings::playSoundWhenDone() const
{
    return boolOr(SettingsDialogNames::playSoundBox, defaultPlaySound);
}

void UserSettings::setPlaySoundWhenDone(bool on)
{
    m_store.write(SettingsDialogNames::playSoundBox, on);
}

bool UserSettings::powerOffWhenDone() const
{
    return boolOr(SettingsDialogNames::powerOffBox, defaultPowerOff);
}

void UserSettings::setPowerOffWhenDone(bool on)
{
    m_store.write(SettingsDialogNames::powerOffBox, on);
}

bool UserSettings::notifyOnNewVersion() const
{
    return boolOr(SettingsDialogNames::notifyOnNewVersionBox, defaultNotify);
}

void UserSettings::setNotifyOnNewVersion(bool on)
{
    m_store.write(SettingsDialogNames::notifyOnNewVersionBox, on);
}

bool UserSettings::keepToolsUpToDate() const
{
    return boolOr(SettingsDialogNames::updateToolsBox, defaultKeepToolsUpToDate);
}

void UserSettings::setKeepToolsUpToDate(bool on)
{
    m_store.write(SettingsDialogNames::updateToolsBox, on);
}

bool UserSettings::skipConvertedBefore() const
{
    return boolOr(SettingsDialogNames::skipConvertedBox, defaultSkipConverted);
}

void UserSettings::setSkipConvertedBefore(bool on)
{
    m_store.write(SettingsDialogNames::skipConvertedBox, on);
}

CookieSource UserSettings::cookieSource() const
{
    // A missing choice reads as "none", which matches neither the file choice nor any listed
    // browser, so it gives Kind::None.
    return cookieSourceFromStored(textOr(SettingsDialogNames::cookiesList, noCookiesChoice),
        textOr(SettingsDialogNames::cookiesFileValue, QString()));
}

void UserSettings::setCookieSource(const CookieSource& source)
{
    // The path is written only for a file choice. Choosing a browser or no cookies leaves the
    // earlier path stored, and reads ignore it unless the choice is "file".
    if (source.kind == CookieSource::Kind::File)
        m_store.write(SettingsDialogNames::cookiesFileValue, source.file);
    m_store.write(SettingsDialogNames::cookiesList, storedCookieChoice(source));
}

QString UserSettings::language() const
{
    return textOr(SettingsDialogNames::languageList, QString());
}

void UserSettings::setLanguage(const QString& name)
{
    m_store.write(SettingsDialogNames::languageList, name);
}

QString UserSettings::outputFolder() const
{
    // Reads only the memory copy, which stays empty until setOutputFolder or storeOutputFolder
    // sets it. The stored folder is not loaded here.
    return withTrailingSeparator(m_outputFolder);
}

void UserSettings::setOutputFolder(const QString& folder)
{
    m_outputFolder = folder;
}

std::optional<QString> UserSettings::storedOutputFolder() const
{
    const QString stored = textOr(MainWindowNames::outputFolderEdit, QString());
    // An empty stored text, a missing value and a value of the wrong type all give nothing.
    return stored.isEmpty() ? std::nullopt : std::optional<QString>(stored);
}

void UserSettings::storeOutputFolder(const QString& folder)
{
    m_outputFolder = folder;
    m_store.write(MainWindowNames::outputFolderEdit, folder);
}
