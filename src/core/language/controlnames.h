/*
 * Holds the fixed object names of the controls in four windows, as inline string constants grouped
 * by window. Language keys are built as window name, control name and property, and some names
 * double as stored setting names. Each namespace ties a name to its window. That matters because
 * the same string recurs: "Label1" is the website link, the bitrate label and the update heading,
 * and "btnOK" appears in two dialogs.
 */
#pragma once

#include <QString>

// The object name of every control that a language key or a stored value is named after, one
// table per window. These names are a contract with the shipped language packs ("Form1.btnConvert.Caption")
// and with every user's stored settings ("cbBitrate"): never change one.

namespace MainWindowNames {
// Also the prefix of the main window's keys. A key without a control part, such as
// "FrmEncoderOptions.Caption" for the encoder dialog, is a window title.
inline const QString window = QStringLiteral("Form1");
inline const QString banner = QStringLiteral("Image1");
inline const QString subtitle = QStringLiteral("Label3");
// Only its hint follows the language ("Form1.Label1.Hint"); WindowTextKeys has no caption key for
// it.
inline const QString websiteLink = QStringLiteral("Label1");
inline const QString socialBadge = QStringLiteral("Image2");
inline const QString bannerSeparator = QStringLiteral("Bevel1");
inline const QString panelSeparator = QStringLiteral("Bevel2");
// Keeps the name "btnAddFiles" even though its default texts are "Paste URL" and "Paste YouTube
// URL"; renaming it would orphan the packs' entries.
inline const QString pasteButton = QStringLiteral("btnAddFiles");
inline const QString removeButton = QStringLiteral("btnRemove");
inline const QString clearButton = QStringLiteral("btnClearAll");
inline const QString convertButton = QStringLiteral("btnConvert");
inline const QString stopButton = QStringLiteral("btnStop");
// The job list's three headings are keyed "Form1.Lv.Columns[0].Caption" to "[2]": URL, Title and
// Status.
inline const QString jobView = QStringLiteral("Lv");
inline const QString progressBar = QStringLiteral("ProgressBar1");
inline const QString bottomPanel = QStringLiteral("Panel1");
inline const QString outputFolderLabel = QStringLiteral("Label2");
inline const QString outputFolderEdit = QStringLiteral("edOutputDir");
inline const QString chooseFolderButton = QStringLiteral("Button3");
inline const QString openFolderButton = QStringLiteral("btnOpenFolder");
inline const QString formatLabel = QStringLiteral("Label4");
inline const QString formatList = QStringLiteral("cbAudioCodec");
inline const QString encoderOptionsButton = QStringLiteral("btnEncoderOptions");
inline const QString mainMenu = QStringLiteral("Menu1");
// The settings dialog's title is looked up under "Form1.btnSettings.Caption", for which there is
// no constant here.
inline const QString settingsAction = QStringLiteral("Settings1");
inline const QString exitAction = QStringLiteral("Exit1");
inline const QString helpMenu = QStringLiteral("Help1");
inline const QString checkForUpdatesAction = QStringLiteral("Checkforupdates1");
inline const QString updateToolsAction = QStringLiteral("UpdateYouTubetools1");
inline const QString helpSeparator = QStringLiteral("N1");
inline const QString socialPageAction = QStringLiteral("FollowusonFacebook1");
inline const QString websiteAction = QStringLiteral("Visitourwebsite1");
} // namespace MainWindowNames

namespace SettingsDialogNames {
// Prefix of the settings dialog's page, check box and button keys, but not of its own title.
inline const QString window = QStringLiteral("FrmSettings");
inline const QString pages = QStringLiteral("PageControl1");
inline const QString generalPage = QStringLiteral("tsGeneral");
inline const QString languagePage = QStringLiteral("tsLanguage");
// CheckBox1 is the sound at the end and CheckBox2 the power-off; the numbers do not follow the
// layout, so check which is which before editing a key.
inline const QString playSoundBox = QStringLiteral("CheckBox1");
inline const QString notifyOnNewVersionBox = QStringLiteral("cbxNotifyOnNewVersion");
inline const QString powerOffBox = QStringLiteral("CheckBox2");
inline const QString updateToolsBox = QStringLiteral("cbxUpdateTools");
inline const QString skipConvertedBox = QStringLiteral("cbxSkipConverted");
inline const QString languageList = QStringLiteral("cbLang");
inline const QString conversionsAtOnceLabel = QStringLiteral("lblConvertAtOnce");
inline const QString conversionsAtOnceField = QStringLiteral("spConvertAtOnce");
inline const QString conversionsAtOnceUnit = QStringLiteral("lblVideosAtOnce");
inline const QString okButton = QStringLiteral("btnOK");
inline const QString cookiesLabel = QStringLiteral("lblCookies");
// Also the stored choice's name (text: "none", a browser's name, "file").
inline const QString cookiesList = QStringLiteral("cbCookies");
// Shows the chosen cookies.txt file; the file's path is stored under cookiesFileValue.
inline const QString cookiesFileLabel = QStringLiteral("lblCookiesFile");
// A stored value's name, not a control; no language key uses it.
inline const QString cookiesFileValue = QStringLiteral("CookiesFile");
} // namespace SettingsDialogNames

namespace EncoderOptionsNames {
inline const QString window = QStringLiteral("FrmEncoderOptions");
inline const QString bitrateLabel = QStringLiteral("Label1");
// The stored bitrate choice is kept under this name, so a rename would lose every user's setting.
inline const QString bitrateList = QStringLiteral("cbBitrate");
inline const QString frequencyLabel = QStringLiteral("Label2");
inline const QString frequencyList = QStringLiteral("cbFrequency");
inline const QString volumeLabel = QStringLiteral("Label3");
inline const QString volumeField = QStringLiteral("spDecibels");
inline const QString volumeUnitLabel = QStringLiteral("Label9");
inline const QString normalizeBox = QStringLiteral("cbxNormalize");
inline const QString embedCoverBox = QStringLiteral("cbxEmbedCover");
inline const QString okButton = QStringLiteral("btnOK");
} // namespace EncoderOptionsNames

namespace UpdateNoticeNames {
inline const QString window = QStringLiteral("FrmUpdate2");
inline const QString heading = QStringLiteral("Label1");
// Neither the heading nor this version text has an entry in WindowTextKeys; only the question, the
// note and the two buttons follow the language.
inline const QString versionText = QStringLiteral("Label2");
inline const QString question = QStringLiteral("Label3");
inline const QString closeFirstNote = QStringLiteral("Label4");
inline const QString yesButton = QStringLiteral("btnYes");
inline const QString noButton = QStringLiteral("btnNo");
} // namespace UpdateNoticeNames
