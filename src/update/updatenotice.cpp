/*
 * Builds the fixed-size update notice in its constructor: a white dialog with a bold title, three
 * wrapped lines of text (the last in a colour of its own) and a grey button strip holding Yes and
 * No. The widgets and a six-second timer are public members. The constructor only builds and lays
 * them out: it connects no signals and starts no timer. The services and windows references are
 * only stored here.
 */
#include "update/updatenotice.h"

#include "app/dialogparts.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

TFrmUpdate2::TFrmUpdate2(AppServices& services, AppWindows& windows, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_services(services)
    , m_windows(windows)
{
    setObjectName(QStringLiteral("FrmUpdate2"));
    setWindowTitle(QStringLiteral("Quaverly"));
    setFixedSize(558, 222);
    useWhiteBackground(this);

    Label1 = new QLabel(QStringLiteral("Quaverly"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    // The title is 1.3 times the default size, so a 9-point font becomes 11.7 points.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    Label1->setFont(bold);
    Label2 = new QLabel(QStringLiteral("The new version v1.0.0.0 is available for download."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(QStringLiteral("Would you like to visit the website to download it (recommended) ?"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label4 = new QLabel(QStringLiteral("Make sure to close the application before install the new version."), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setStyleSheet(QStringLiteral("color: rgb(210, 105, 0);"));
    for (QLabel* label : {Label2, Label3, Label4})
        label->setWordWrap(true);

    // The buttons are made without a parent because makeButtonStrip reparents them into its panel.
    // With autoDefault off, a focused button does not become the one Enter presses.
    btnYes = new QPushButton(QStringLiteral("Yes"));
    btnYes->setObjectName(QStringLiteral("btnYes"));
    btnYes->setAutoDefault(false);
    btnNo = new QPushButton(QStringLiteral("No"));
    btnNo->setObjectName(QStringLiteral("btnNo"));
    btnNo->setAutoDefault(false);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(6000);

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
    // The strip is a 2-pixel line plus a 65-pixel panel, so 155 of the dialog's 222 pixels remain
    // for the text block, whose trailing stretch keeps the labels at the top.
    layout->addWidget(makeButtonStrip(this, 65, QColor(239, 239, 239), {btnYes, btnNo}));
    setTabOrder(btnYes, btnNo);
}
