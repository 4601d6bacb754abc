#include "ui/mainwindow/mainwindow.h"

#include "app/appwindows.h"
#include "ui/widgets/messagebox.h"
#include "core/language/textlookup.h"
#include "ui/dialogs/updatenotice.h"

// Help > Check for updates: always answers, with the notice, a connection warning or a box
// saying that this version is current. Unlike the timed check it ignores the user's choice of
// notifications and leaves the time of the last check alone.
void TForm1::Checkforupdates1Click()
{
    m_windows.FrmUpdate2()->CheckForUpdates([this](const QString& result) {
        if (result.contains(u'.')) {
            m_windows.FrmUpdate2()->ShowNotice(result);
        } else if (result.contains(QStringLiteral("error"))) {
            showMessageBox(MessageIcon::Warning, QStringLiteral("Warning"),
                           m_services.texts.text(
                               QStringLiteral("sUpdate1"),
                               QStringLiteral("Connection error: check your Internet connection or firewall.")));
        } else {
            showMessageBox(MessageIcon::Information, QStringLiteral("Information"),
                           m_services.texts.text(QStringLiteral("sUpdate2"),
                                                           QStringLiteral("You already have the latest version.")));
        }
    });
}
