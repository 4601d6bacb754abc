#pragma once

#include <QStringView>

#include <array>

// A window text a language pack can replace: its key ("Window.Control.Property") and the
// built-in English text shown when no pack gives one.
struct WindowTextKey {
    QStringView key;
    QStringView defaultText;
};

// Every window text that follows the chosen language, in the order a language is applied.
// "Caption" is a control's text, a menu's title, a page's tab or (without a control) a window's
// title; "Hint" is a tooltip; "Lv.Columns[n]" is a heading of the job list. The settings
// dialog's title is kept under the main window's key "Form1.btnSettings.Caption" (the window
// has no such control); language packs in use rely on that name.
inline constexpr std::array<WindowTextKey, 48> WindowTextKeys { {
    { u"Form1.Label3.Caption", u"Convert YouTube videos to MP3 files" },
    { u"Form1.btnAddFiles.Caption", u"Paste URL" },
    { u"Form1.btnAddFiles.Hint", u"Paste YouTube URL" },
    { u"Form1.btnRemove.Caption", u"Remove" },
    { u"Form1.btnRemove.Hint", u"Remove selected items" },
    { u"Form1.btnClearAll.Caption", u"Clear List" },
    { u"Form1.btnClearAll.Hint", u"Clear the list" },
    { u"Form1.Label2.Caption", u"Save MP3 files in this folder:" },
    { u"Form1.btnOpenFolder.Caption", u"Open" },
    { u"Form1.btnConvert.Caption", u"Convert" },
    { u"Form1.btnStop.Caption", u"Stop" },
    { u"Form1.Settings1.Caption", u"Settings" },
    { u"Form1.Lv.Columns[0].Caption", u"URL" },
    { u"Form1.Lv.Columns[1].Caption", u"Title" },
    { u"Form1.Lv.Columns[2].Caption", u"Status" },
    { u"Form1.Image2.Hint", u"Follow us on Facebook" },
    { u"Form1.Label1.Hint", u"Visit our website" },
    { u"Form1.Menu1.Caption", u"Menu" },
    { u"Form1.Exit1.Caption", u"Exit" },
    { u"Form1.Help1.Caption", u"Help" },
    { u"Form1.FollowusonFacebook1.Caption", u"Follow us on Facebook" },
    { u"Form1.Visitourwebsite1.Caption", u"Visit our website" },
    { u"Form1.Checkforupdates1.Caption", u"Check for updates" },
    { u"Form1.btnEncoderOptions.Caption", u"Encoder options..." },
    { u"Form1.btnSettings.Caption", u"Settings" },
    { u"FrmSettings.tsGeneral.Caption", u"General" },
    { u"FrmSettings.tsLanguage.Caption", u"Language" },
    { u"FrmSettings.CheckBox2.Caption", u"Shutdown computer when done (requires admin privileges)" },
    { u"FrmSettings.CheckBox1.Caption", u"Play a sound when done" },
    { u"FrmSettings.btnOK.Caption", u"OK" },
    { u"FrmSettings.cbxNotifyOnNewVersion.Caption", u"Notify me when a new version is available" },
    { u"FrmSettings.lblConvertAtOnce.Caption", u"Convert up to" },
    { u"FrmSettings.lblVideosAtOnce.Caption", u"videos at once" },
    { u"FrmEncoderOptions.Caption", u"Encoder Options" },
    { u"FrmEncoderOptions.Label1.Caption", u"Select bitrate:" },
    { u"FrmEncoderOptions.Label2.Caption", u"Select sampling frequency:" },
    { u"FrmEncoderOptions.Label3.Caption", u"Increase audio volume:" },
    { u"FrmEncoderOptions.btnOK.Caption", u"OK" },
    { u"FrmUpdate2.Label3.Caption", u"Would you like to visit the website to download it (recommended) ?" },
    { u"FrmUpdate2.Label4.Caption", u"Make sure to close the application before install the new version." },
    { u"FrmUpdate2.btnYes.Caption", u"Yes" },
    { u"FrmUpdate2.btnNo.Caption", u"No" },
    { u"Form1.UpdateYouTubetools1.Caption", u"Update YouTube tools" },
    { u"FrmSettings.cbxUpdateTools.Caption", u"Keep the YouTube tools up to date" },
    { u"FrmSettings.cbxSkipConverted.Caption", u"Skip videos converted before" },
    { u"FrmSettings.lblCookies.Caption", u"Use cookies from" },
    { u"FrmEncoderOptions.cbxNormalize.Caption", u"Normalize loudness" },
    { u"FrmEncoderOptions.cbxEmbedCover.Caption", u"Embed cover art" },
} };
