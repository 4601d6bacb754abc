#include "ui/dialogs/encoderoptionsdialog.h"

#include "ui/widgets/dialogparts.h"
#include "ui/widgets/handlerguard.h"
#include "core/settings/settingsstore.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>

#include <algorithm>

namespace {

// The volume field. While the user types, any whole number stands as typed (999 is kept, and
// stored, until the field loses the focus); leaving the field or pressing Enter brings it into
// the range, and an empty field becomes the lowest value. The arrows step within the range.
class DecibelsSpinBox final : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

    // The text field itself: QSpinBox signals changes of its value, not every change of this
    // text (emptying it, or typing on beyond the range, leaves the value where it is).
    QLineEdit* editor() const { return lineEdit(); }

    QValidator::State validate(QString& input, int&) const override
    {
        static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?(\\d{0,9})$"));
        const QRegularExpressionMatch match = wholeNumber.match(input);
        if (!match.hasMatch())
            return QValidator::Invalid;
        return match.capturedLength(1) > 0 ? QValidator::Acceptable : QValidator::Intermediate;
    }

    // A number beyond the range stands for the nearest bound (QSpinBox would take the lowest).
    int valueFromText(const QString& text) const override
    {
        bool ok = false;
        const int number = text.toInt(&ok, 10);
        return ok ? std::clamp(number, minimum(), maximum()) : minimum();
    }

    // An empty field (or a lone sign) becomes the lowest value.
    void fixup(QString& input) const override
    {
        input = textFromValue(minimum());
    }
};

} // namespace

TFrmEncoderOptions::TFrmEncoderOptions(AppServices& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_services(services)
{
    setObjectName(QStringLiteral("FrmEncoderOptions"));
    setWindowTitle(QStringLiteral("Encoder Options"));
    setFixedSize(457, 275);
    useWhiteBackground(this);

    Label1 = new QLabel(QStringLiteral("Select bitrate:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cbBitrate = new QComboBox(this);
    cbBitrate->setObjectName(QStringLiteral("cbBitrate"));
    cbBitrate->setEditable(true);
    cbBitrate->setInsertPolicy(QComboBox::NoInsert);
    cbBitrate->addItems({QStringLiteral("30 Kbit/s (Low Quality)"), QStringLiteral("64 Kbit/s (Low Quality)"),
                         QStringLiteral("96 Kbit/s (Low Quality)"), QStringLiteral("112 Kbit/s (Low Quality)"),
                         QStringLiteral("128 Kbit/s (Standard Quality)"), QStringLiteral("160 Kbit/s (Medium Quality)"),
                         QStringLiteral("192 Kbit/s (Medium Quality)"), QStringLiteral("256 Kbit/s (High Quality)"),
                         QStringLiteral("320 Kbit/s (Insane Quality)")});
    cbBitrate->setCurrentIndex(4);

    Label2 = new QLabel(QStringLiteral("Select sampling frequency:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cbFrequency = new QComboBox(this);
    cbFrequency->setObjectName(QStringLiteral("cbFrequency"));
    cbFrequency->setEditable(true);
    cbFrequency->setInsertPolicy(QComboBox::NoInsert);
    cbFrequency->addItems({QStringLiteral("32 kHz (Low Quality)"), QStringLiteral("44.1 kHz (Standard Quality)"),
                           QStringLiteral("48 kHz (High Quality)")});
    cbFrequency->setCurrentIndex(2);

    Label3 = new QLabel(QStringLiteral("Increase audio volume:"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    spDecibels = new DecibelsSpinBox(this);
    spDecibels->setObjectName(QStringLiteral("spDecibels"));
    spDecibels->setRange(0, 250);
    spDecibels->setSingleStep(1);
    spDecibels->setValue(3);
    spDecibels->setMinimumWidth(80);
    Label9 = new QLabel(QStringLiteral("Decibels (dB)"), this);
    Label9->setObjectName(QStringLiteral("Label9"));

    btnOK = new QPushButton(QStringLiteral("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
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
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(form, 1);
    layout->addWidget(makeButtonStrip(this, 56, QColor(240, 240, 240), {btnOK}));

    // Restoring stores nothing but a corrected volume; the handlers are connected afterwards.
    guarded([this] { FormCreate(); })();
    connectCommands();
}

void TFrmEncoderOptions::FormCreate()
{
    SettingsStore& settings = m_services.settings;
    // An index outside a list is applied as it is: the list then has no selection (-1).
    if (settings.contains(QStringLiteral("cbBitrate")))
        cbBitrate->setCurrentIndex(settings.readInt(QStringLiteral("cbBitrate")));
    if (settings.contains(QStringLiteral("cbFrequency")))
        cbFrequency->setCurrentIndex(settings.readInt(QStringLiteral("cbFrequency")));
    if (settings.contains(QStringLiteral("spDecibels"))) {
        const QString before = spDecibels->text();
        spDecibels->setValue(settings.readInt(QStringLiteral("spDecibels")));
        if (spDecibels->text() != before)
            spDecibelsChange();
    }
}

void TFrmEncoderOptions::connectCommands()
{
    connect(cbBitrate, &QComboBox::currentIndexChanged, this, guarded([this] { cbBitrateChange(); }));
    connect(cbFrequency, &QComboBox::currentIndexChanged, this, guarded([this] { cbFrequencyChange(); }));
    // Typing changes the text field; stepping and setting change the value; leaving the field
    // or Enter may correct the text without changing the value. A change may be stored twice.
    connect(static_cast<DecibelsSpinBox*>(spDecibels)->editor(), &QLineEdit::textChanged, this,
            guarded([this] { spDecibelsChange(); }));
    connect(spDecibels, &QSpinBox::textChanged, this, guarded([this] { spDecibelsChange(); }));
    connect(spDecibels, &QSpinBox::editingFinished, this, guarded([this] { spDecibelsChange(); }));
}

void TFrmEncoderOptions::cbBitrateChange()
{
    m_services.settings.write(QStringLiteral("cbBitrate"), cbBitrate->currentIndex());
}

void TFrmEncoderOptions::cbFrequencyChange()
{
    m_services.settings.write(QStringLiteral("cbFrequency"), cbFrequency->currentIndex());
}

void TFrmEncoderOptions::spDecibelsChange()
{
    m_services.settings.write(QStringLiteral("spDecibels"), volumeFromFieldText(spDecibels->text()));
}

EncoderSettings TFrmEncoderOptions::encoderSettings(int formatIndex) const
{
    return {formatIndex, cbBitrate->currentIndex(), cbFrequency->currentIndex(), volumeFromFieldText(spDecibels->text())};
}
