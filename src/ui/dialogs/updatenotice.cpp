/*
 * Runs the update notice window and the timed update check it owns. The constructor builds the
 * labels and buttons and starts a single-shot six-second timer. When the timer fires, Timer1Timer
 * checks the notify setting and the stored time of the last check; if a check is due, it calls
 * CheckForUpdates, whose answer goes to timedCheckAnswered. An answer containing a dot is taken as
 * a version: the time is stored, and ShowNotice fills in the version and shows the window modally
 * over the main window. The last-check time is kept under LastUpdateCheck in m_services.settings,
 * read through storedCheckTime and written through storeCheckTime.
 */
#include "ui/dialogs/updatenotice.h"

#include "core/platform/addresses.h"
#include "app/appwindows.h"
#include "ui/widgets/dialogparts.h"
#include "ui/widgets/handlerguard.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/shell.h"
#include "ui/dialogs/settingsdialog.h"
#include "core/settings/settingsstore.h"
#include "core/language/textlookup.h"
#include "core/update/checktime.h"
#include "core/update/updatecheck.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTimer>

#include <optional>

namespace {

const QString lastCheckName = QStringLiteral("LastUpdateCheck");

// The time of the last timed check: nothing when none is stored; an invalid time when the stored
// value is no time in the stored form. A value of another type counts as such too, so that it
// is replaced instead of failing at every start.
std::optional<QDateTime> storedCheckTime(const SettingsStore& settings)
{
    // No entry and an empty entry both count as no recorded check, so Timer1Timer checks at once.
    if (!settings.contains(lastCheckName))
        return std::nullopt;
    try {
        const QString text = settings.readText(lastCheckName);
        if (text.isEmpty())
            return std::nullopt;
        return parseCheckTime(text);
    } catch (const SettingsTypeError&) {
        // This returns an invalid time rather than nullopt, so Timer1Timer writes a fresh time
        // instead of checking.
        return QDateTime();
    }
}

} // namespace

TFrmUpdate2::TFrmUpdate2(AppServices& services, AppWindows& windows, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_services(services)
    , m_windows(windows)
    , m_network(new QNetworkAccessManager(this))
    , m_checkTimeLimit(UpdateCheck::defaultTimeLimit)
{
    setObjectName(QStringLiteral("FrmUpdate2"));
    setWindowTitle(QStringLiteral("Quaverly"));
    setFixedSize(558, 222);
    useWhiteBackground(this);

    Label1 = new QLabel(QStringLiteral("Quaverly"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    Label1->setFont(bold);
    Label2 = new QLabel(QStringLiteral("The new version v1.0.0.0 is available for download."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    // Shows an announced version that came from the network: never read as markup.
    Label2->setTextFormat(Qt::PlainText);
    Label3 = new QLabel(QStringLiteral("Would you like to visit the website to download it (recommended) ?"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(QStringLiteral("Make sure to close the application before install the new version."), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setStyleSheet(QStringLiteral("color: rgb(210, 105, 0);"));
    for (QLabel* label : {Label2, Label3, Label4})
        label->setWordWrap(true);

    btnYes = new QPushButton(QStringLiteral("Yes"));
    btnYes->setObjectName(QStringLiteral("btnYes"));
    // Neither button is auto-default, so pressing Enter presses neither Yes nor No.
    btnYes->setAutoDefault(false);
    btnNo = new QPushButton(QStringLiteral("No"));
    btnNo->setObjectName(QStringLiteral("btnNo"));
    btnNo->setAutoDefault(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer fires once, after six seconds. It is started only at the end of the constructor,
    // after its timeout has been connected.
    Timer1->setInterval(6000);
    Timer1->setSingleShot(true);

    auto* text = new QVBoxLayout;
    text->setContentsMargins(20, 16, 20, 8);
    text->setSpacing(6);
    text->addWidget(Label1);
    text->addWidget(Label2);
    text->addWidget(Label3);
    text->addWidget(Label4);
    text->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(text, 1);
    layout->addWidget(makeButtonStrip(this, 65, QColor(239, 239, 239), {btnYes, btnNo}));
    setTabOrder(btnYes, btnNo);

    connect(btnYes, &QPushButton::clicked, this, guarded([this] { btnYesClick(); }));
    connect(btnNo, &QPushButton::clicked, this, guarded([this] { btnNoClick(); }));
    connect(Timer1, &QTimer::timeout, this, guarded([this] { Timer1Timer(); }));
    Timer1->start();
}

void TFrmUpdate2::CheckForUpdates(std::function<void(const QString&)> done)
{
    auto* check = new UpdateCheck(*m_network, m_checkTimeLimit, this);
    // The check is deleted with deleteLater because it is still emitting finished. done is moved
    // into the lambda, so each query keeps its own callback.
    connect(check, &UpdateCheck::finished, this, [check, done = std::move(done)](const QString& result) {
        check->deleteLater();
        guarded([&done, &result] { done(result); })();
    });
    check->start();
}

void TFrmUpdate2::ShowNotice(const QString& version)
{
    // The timed check and the menu command may both find a version while the notice is open.
    if (isVisible())
        return;
    QString text = m_services.texts.text(QStringLiteral("sUpdate3"),
                                                   QStringLiteral("The new version %S is available for download."));
    // The replacement is case-insensitive, so %s works as well. With the fallback text, version
    // 2.1 gives "The new version v2.1 is available for download."
    text.replace(QStringLiteral("%S"), QStringLiteral("v") + version, Qt::CaseInsensitive);
    Label2->setText(text);
    showModalCentred(this, m_windows.Form1());
}

void TFrmUpdate2::Timer1Timer()
{
    Timer1->stop();
    if (!m_windows.FrmSettings()->cbxNotifyOnNewVersion->isChecked())
        return;
    // There are three cases. With no stored time, the check runs now. With an unreadable time, the
    // current time is stored and this start skips the check. With a valid time, the check runs
    // only if updateCheckDue says so for the current clock.
    if (const std::optional<QDateTime> lastCheck = storedCheckTime(m_services.settings)) {
        if (!lastCheck->isValid()) {
            storeCheckTime();
            return;
        }
        if (!updateCheckDue(*lastCheck, m_clock()))
            return;
    }
    CheckForUpdates([this](const QString& result) { timedCheckAnswered(result); });
}

void TFrmUpdate2::timedCheckAnswered(const QString& result)
{
    // Only an answer is remembered; after a failure the next start asks again.
    if (result.contains(u'.')) {
        // An answer such as 1.4.0 contains a dot, so its time is stored and the notice is shown.
        // An empty answer only stores the time, and any other text stores nothing.
        storeCheckTime();
        ShowNotice(result);
    } else if (result.isEmpty()) {
        storeCheckTime();
    }
}

void TFrmUpdate2::storeCheckTime()
{
    // This uses m_clock, so tests that set their own clock also control the stored time.
    m_services.settings.write(lastCheckName, checkTimeText(m_clock()));
}

void TFrmUpdate2::btnYesClick()
{
    // Opens the download page through the shell, then closes the notice.
    openWithShell(Addresses::downloadPageAddress());
    close();
}

void TFrmUpdate2::btnNoClick()
{
    close();
}
