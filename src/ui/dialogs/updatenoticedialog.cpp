/*
 * Builds the update notice window and shows it for a given version. The constructor lays out a
 * bold heading, the version line, a question and an orange note above a grey button strip. Yes
 * opens the publisher's download page and then closes; No just closes. showNotice puts the version
 * into the localised text and shows the dialog modally, centred over its parent, and does nothing
 * while the window is already visible.
 */
#include "ui/dialogs/updatenoticedialog.h"

#include "core/language/controlnames.h"
#include "core/language/textlookup.h"
#include "core/platform/publisheraddresses.h"
#include "ui/widgets/dialogparts.h"
#include "ui/widgets/handlerguard.h"
#include "ui/widgets/shell.h"
#include "ui/widgets/windowalignedlabel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace Names = UpdateNoticeNames;

UpdateNoticeDialog::UpdateNoticeDialog(AppServices& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_services(services)
{
    setObjectName(Names::window);
    setWindowTitle(QStringLiteral("Quaverly"));
    setFixedSize(558, 222);
    useWhiteBackground(this);

    auto* heading = new QLabel(QStringLiteral("Quaverly"), this);
    heading->setObjectName(Names::heading);
    QFont bold = heading->font();
    bold.setBold(true);
    // The heading is bold and 1.3 times the default point size.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    heading->setFont(bold);
    m_versionText = new QLabel(QStringLiteral("The new version v1.0.0.0 is available for download."), this);
    m_versionText->setObjectName(Names::versionText);
    // Shows an announced version that came from the network: never read as markup.
    m_versionText->setTextFormat(Qt::PlainText);
    auto* question
        = new QLabel(QStringLiteral("Would you like to visit the website to download it (recommended) ?"), this);
    question->setObjectName(Names::question);
    auto* closeFirstNote
        = new QLabel(QStringLiteral("Make sure to close the application before install the new version."), this);
    closeFirstNote->setObjectName(Names::closeFirstNote);
    closeFirstNote->setStyleSheet(QStringLiteral("color: rgb(210, 105, 0);"));
    for (QLabel* label : { m_versionText, question, closeFirstNote })
        label->setWordWrap(true);
    // Only the heading and the version line are passed through alignWithWindowDirection; the
    // question and the note are not.
    for (QLabel* label : { heading, m_versionText })
        alignWithWindowDirection(label);

    auto* yesButton = new QPushButton(QStringLiteral("Yes"));
    yesButton->setObjectName(Names::yesButton);
    // Neither button is auto-default, so Enter in the dialog does not open the download page.
    yesButton->setAutoDefault(false);
    auto* noButton = new QPushButton(QStringLiteral("No"));
    noButton->setObjectName(Names::noButton);
    noButton->setAutoDefault(false);

    auto* text = new QVBoxLayout;
    text->setContentsMargins(20, 16, 20, 8);
    text->setSpacing(6);
    text->addWidget(heading);
    text->addWidget(m_versionText);
    text->addWidget(question);
    text->addWidget(closeFirstNote);
    text->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(text, 1);
    layout->addWidget(makeButtonStrip(this, 65, QColor(239, 239, 239), { yesButton, noButton }));
    setTabOrder(yesButton, noButton);

    connect(yesButton, &QPushButton::clicked, this, guarded([this] { openDownloadPage(); }));
    // No closes directly; nothing is stored or opened.
    connect(noButton, &QPushButton::clicked, this, &QDialog::close);
}

void UpdateNoticeDialog::showNotice(const QString& version)
{
    // The timed check and the menu command may both find a version while the notice is open.
    if (isVisible())
        return;
    const QString text = m_services.texts.text(
        QStringLiteral("sUpdate3"), QStringLiteral("The new version %S is available for download."));
    // The version gets a v in front, so 3.0 appears as v3.0 in the localised text.
    m_versionText->setText(withPlaceholder(text, QStringLiteral("v") + version));
    // Centred over parentWidget(), which is the widget passed to the constructor.
    showModalCentred(this, parentWidget());
}

void UpdateNoticeDialog::openDownloadPage()
{
    openWithShell(PublisherAddresses::downloadPageAddress());
    close();
}
