#include "ui/dialogs/encoderoptionsdialog.h"

#include "core/language/controlnames.h"
#include "core/settings/usersettings.h"
#include "core/transcode/transcodercommand.h"
#include "ui/widgets/dialogparts.h"
#include "ui/widgets/handlerguard.h"

#include <QBoxLayout>
#include <QCheckBox>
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
    void fixup(QString& input) const override { input = textFromValue(minimum()); }
};

} // namespace

namespace Names = EncoderOptionsNames;

EncoderOptionsDialog::EncoderOptionsDialog(AppServices& services, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_services(services)
{
    setObjectName(Names::window);
    setWindowTitle(QStringLiteral("Encoder Options"));
    setFixedSize(457, 335);
    useWhiteBackground(this);

    auto* bitrateLabel = new QLabel(QStringLiteral("Select bitrate:"), this);
    bitrateLabel->setObjectName(Names::bitrateLabel);
    m_bitrateList = new QComboBox(this);
    m_bitrateList->setObjectName(Names::bitrateList);
    m_bitrateList->setEditable(true);
    m_bitrateList->setInsertPolicy(QComboBox::NoInsert);
    m_bitrateList->addItems({ QStringLiteral("30 Kbit/s (Low Quality)"), QStringLiteral("64 Kbit/s (Low Quality)"),
        QStringLiteral("96 Kbit/s (Low Quality)"), QStringLiteral("112 Kbit/s (Low Quality)"),
        QStringLiteral("128 Kbit/s (Standard Quality)"), QStringLiteral("160 Kbit/s (Medium Quality)"),
        QStringLiteral("192 Kbit/s (Medium Quality)"), QStringLiteral("256 Kbit/s (High Quality)"),
        QStringLiteral("320 Kbit/s (Insane Quality)") });
    m_bitrateList->setCurrentIndex(4);

    auto* frequencyLabel = new QLabel(QStringLiteral("Select sampling frequency:"), this);
    frequencyLabel->setObjectName(Names::frequencyLabel);
    m_frequencyList = new QComboBox(this);
    m_frequencyList->setObjectName(Names::frequencyList);
    m_frequencyList->setEditable(true);
    m_frequencyList->setInsertPolicy(QComboBox::NoInsert);
    m_frequencyList->addItems({ QStringLiteral("32 kHz (Low Quality)"), QStringLiteral("44.1 kHz (Standard Quality)"),
        QStringLiteral("48 kHz (High Quality)") });
    m_frequencyList->setCurrentIndex(2);

    auto* volumeLabel = new QLabel(QStringLiteral("Increase audio volume:"), this);
    volumeLabel->setObjectName(Names::volumeLabel);
    m_volumeField = new DecibelsSpinBox(this);
    m_volumeField->setObjectName(Names::volumeField);
    m_volumeField->setRange(0, 250);
    m_volumeField->setSingleStep(1);
    m_volumeField->setValue(3);
    m_volumeField->setMinimumWidth(80);
    auto* unitLabel = new QLabel(QStringLiteral("Decibels (dB)"), this);
    unitLabel->setObjectName(Names::volumeUnitLabel);

    m_normalizeBox = new QCheckBox(QStringLiteral("Normalize loudness"), this);
    m_normalizeBox->setObjectName(Names::normalizeBox);
    m_embedCoverBox = new QCheckBox(QStringLiteral("Embed cover art"), this);
    m_embedCoverBox->setObjectName(Names::embedCoverBox);

    auto* okButton = new QPushButton(QStringLiteral("OK"));
    okButton->setObjectName(Names::okButton);
    connect(okButton, &QPushButton::clicked, this, &QDialog::close);

    auto* form = new QVBoxLayout;
    form->setContentsMargins(20, 16, 20, 12);
    form->setSpacing(4);
    form->addWidget(bitrateLabel);
    form->addWidget(m_bitrateList);
    form->addSpacing(8);
    form->addWidget(frequencyLabel);
    form->addWidget(m_frequencyList);
    form->addSpacing(8);
    form->addWidget(volumeLabel);
    auto* volumeRow = new QHBoxLayout;
    volumeRow->addWidget(m_volumeField);
    volumeRow->addWidget(unitLabel);
    volumeRow->addStretch(1);
    form->addLayout(volumeRow);
    form->addSpacing(8);
    form->addWidget(m_normalizeBox);
    form->addWidget(m_embedCoverBox);
    form->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(form, 1);
    layout->addWidget(makeButtonStrip(this, 56, QColor(240, 240, 240), { okButton }));

    // Restoring stores nothing but a corrected volume; the handlers are connected afterwards.
    guarded([this] { restoreSettings(); })();
    connectCommands();
}

void EncoderOptionsDialog::restoreSettings()
{
    const UserSettings& settings = m_services.userSettings;
    // An index outside a list is applied as it is: the list then has no selection (-1).
    m_bitrateList->setCurrentIndex(settings.bitrateIndex());
    m_frequencyList->setCurrentIndex(settings.frequencyIndex());
    if (const std::optional<int> volume = settings.storedVolumeDecibels()) {
        const QString before = m_volumeField->text();
        m_volumeField->setValue(*volume);
        if (m_volumeField->text() != before)
            storeVolume();
    }
    m_normalizeBox->setChecked(settings.normalizeLoudness());
    m_volumeField->setEnabled(!settings.normalizeLoudness());
    m_embedCoverBox->setChecked(settings.embedCover());
}

void EncoderOptionsDialog::connectCommands()
{
    connect(m_bitrateList, &QComboBox::currentIndexChanged, this,
        guarded([this] { m_services.userSettings.setBitrateIndex(m_bitrateList->currentIndex()); }));
    connect(m_frequencyList, &QComboBox::currentIndexChanged, this,
        guarded([this] { m_services.userSettings.setFrequencyIndex(m_frequencyList->currentIndex()); }));
    // Typing changes the text field; stepping and setting change the value; leaving the field
    // or Enter may correct the text without changing the value. A change may be stored twice.
    connect(static_cast<DecibelsSpinBox*>(m_volumeField)->editor(), &QLineEdit::textChanged, this,
        guarded([this] { storeVolume(); }));
    connect(m_volumeField, &QSpinBox::textChanged, this, guarded([this] { storeVolume(); }));
    connect(m_volumeField, &QSpinBox::editingFinished, this, guarded([this] { storeVolume(); }));
    connect(m_normalizeBox, &QCheckBox::toggled, this,
        [this](bool on) { guarded([this, on] { setNormalizeLoudness(on); })(); });
    connect(m_embedCoverBox, &QCheckBox::toggled, this,
        [this](bool on) { guarded([this, on] { m_services.userSettings.setEmbedCover(on); })(); });
}

// The loudness normalisation brings every file to one level: a volume increase would have no
// effect, so its field is off while the normalisation is on.
void EncoderOptionsDialog::setNormalizeLoudness(bool on)
{
    m_services.userSettings.setNormalizeLoudness(on);
    m_volumeField->setEnabled(!m_services.userSettings.normalizeLoudness());
}

void EncoderOptionsDialog::storeVolume()
{
    m_services.userSettings.setVolumeDecibels(volumeFromFieldText(m_volumeField->text()));
}
