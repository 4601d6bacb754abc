/*
 * Builds the fixed-size Encoder Options dialog: an editable bitrate list, an editable
 * sampling-frequency list and a volume spin box, above a button strip whose OK button closes it.
 * The constructor only creates and lays out the widgets with their starting values. It reads and
 * stores no settings itself; the values stay in the widgets, reached through the member pointers.
 */
#include "settings/encoderoptionsdialog.h"

#include "app/dialogparts.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

TFrmEncoderOptions::TFrmEncoderOptions(AppServices& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_services(services)
{
    setObjectName(QStringLiteral("FrmEncoderOptions"));
    setWindowTitle(QStringLiteral("Encoder Options"));
    // The dialog is held at 457 by 275 pixels, in line with the fixed-size window hint above.
    setFixedSize(457, 275);
    useWhiteBackground(this);

    Label1 = new QLabel(QStringLiteral("Select bitrate:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cbBitrate = new QComboBox(this);
    cbBitrate->setObjectName(QStringLiteral("cbBitrate"));
    cbBitrate->setEditable(true);
    // The list is editable for typing, but NoInsert keeps typed text out of it, so its nine items
    // (indices 0 to 8) never change.
    cbBitrate->setInsertPolicy(QComboBox::NoInsert);
    cbBitrate->addItems({QStringLiteral("30 Kbit/s (Low Quality)"), QStringLiteral("64 Kbit/s (Low Quality)"),
                         QStringLiteral("96 Kbit/s (Low Quality)"), QStringLiteral("112 Kbit/s (Low Quality)"),
                         QStringLiteral("128 Kbit/s (Standard Quality)"), QStringLiteral("160 Kbit/s (Medium Quality)"),
                         QStringLiteral("192 Kbit/s (Medium Quality)"), QStringLiteral("256 Kbit/s (High Quality)"),
                         QStringLiteral("320 Kbit/s (Insane Quality)")});
    // Index 4 is the fifth item, 128 Kbit/s.
    cbBitrate->setCurrentIndex(4);

    Label2 = new QLabel(QStringLiteral("Select sampling frequency:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cbFrequency = new QComboBox(this);
    cbFrequency->setObjectName(QStringLiteral("cbFrequency"));
    cbFrequency->setEditable(true);
    cbFrequency->setInsertPolicy(QComboBox::NoInsert);
    cbFrequency->addItems({QStringLiteral("32 kHz (Low Quality)"), QStringLiteral("44.1 kHz (Standard Quality)"),
                           QStringLiteral("48 kHz (High Quality)")});
    // Index 2 selects 48 kHz.
    cbFrequency->setCurrentIndex(2);

    Label3 = new QLabel(QStringLiteral("Increase audio volume:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    spDecibels = new QSpinBox(this);
    spDecibels->setObjectName(QStringLiteral("spDecibels"));
    // The field runs from 0 to 250 dB in steps of 1 and starts at 3.
    spDecibels->setRange(0, 250);
    spDecibels->setSingleStep(1);
    spDecibels->setValue(3);
    spDecibels->setMinimumWidth(80);
    Label9 = new QLabel(QStringLiteral("Decibels (dB)"), this);
    Label9->setObjectName(QStringLiteral("Label9"));

    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // OK only closes the dialog; nothing is applied here.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::close);

    auto* form = new QVBoxLayout;
    form->setContentsMargins(20, 16, 20, 12);
    form->setSpacing(4);
    form->addWidget(Label1);
    form->addWidget(cbBitrate);
    form->addSpacing(8);
    form->addWidget(Label2);
    form->addWidget(cbFrequency);
    form->addSpacing(8);
    form->addWidget(Label3);
    auto* volumeRow = new QHBoxLayout;
    volumeRow->addWidget(spDecibels);
    volumeRow->addWidget(Label9);
    volumeRow->addStretch(1);
    form->addLayout(volumeRow);
    form->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    // With no outer margins the button strip spans the dialog's full width, and the form's stretch
    // factor of 1 gives it the spare height.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(form, 1);
    layout->addWidget(makeButtonStrip(this, 56, QColor(240, 240, 240), {btnOK}));
}
