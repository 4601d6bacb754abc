// Convert and Stop: the start checks, the button states of a run and what the run shows.
#include "app/appwindows.h"
#include "core/joblist/joblistmodel.h"
#include "ui/mainwindow/mainwindow.h"
#include "ui/widgets/messagebox.h"
#include "ui/sound/soundnotice.h"
#include "core/conversion/batchrun.h"
#include "core/conversion/batchrunsettings.h"
#include "core/conversion/downloadprogress.h"
#include "ui/dialogs/encoderoptionsdialog.h"
#include "ui/dialogs/settingsdialog.h"
#include "core/language/textlookup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// The settings in force are the windows' controls as they stand when the run asks.
class WindowRunSettings final : public BatchRunSettings {
public:
    WindowRunSettings(const TForm1& form, const AppWindows& windows)
        : m_form(form)
        , m_windows(windows)
    {
    }

    QString outputFolder() const override { return m_form.outputFolder(); }

    EncoderSettings encoderSettings() const override
    {
        return m_windows.FrmEncoderOptions()->encoderSettings(m_form.cbAudioCodec->currentIndex());
    }

    bool powerOffWhenDone() const override { return m_windows.FrmSettings()->CheckBox2->isChecked(); }
    bool playSoundWhenDone() const override { return m_windows.FrmSettings()->CheckBox1->isChecked(); }

private:
    const TForm1& m_form;
    const AppWindows& m_windows;
};

} // namespace

void TForm1::setUpConversion()
{
    m_runSettings = std::make_unique<WindowRunSettings>(*this, m_windows);
    m_completionSound = std::make_unique<SoundNotice>();
    m_batchRun = std::make_unique<BatchRun>(m_services, *m_jobs, *m_runSettings, *m_completionSound);
    connect(m_batchRun.get(), &BatchRun::progressChanged, this, &TForm1::showProgress);
    connect(m_batchRun.get(), &BatchRun::finished, this, [this] { showRunButtons(false); });
    // The close command ends a run like Stop but leaves the buttons alone: the window is going.
    connect(this, &TForm1::closeCommandReceived, m_batchRun.get(), &BatchRun::requestStop);
}

BatchRun& TForm1::batchRun() const
{
    return *m_batchRun;
}

void TForm1::btnConvertClick()
{
    // Stop gives Convert back while the stopped run is still unwinding: one run at a time.
    if (m_batchRun->isActive())
        return;
    const QString caption = QStringLiteral("Quaverly");
    if (m_jobs->rowCount() == 0) {
        showMessageBox(MessageIcon::Warning, caption,
                       m_services.texts.text(QStringLiteral("sMex2"), QStringLiteral("There are no URLs to download!")));
        return;
    }
    const QString folder = edOutputDir->text();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        showMessageBox(MessageIcon::Warning, caption,
                       m_services.texts.text(QStringLiteral("sMex3"),
                                                       QStringLiteral("The destination folder does not exist!")));
        return;
    }
    showRunButtons(true);
    StopRequested = false;
    CloseRequested = false;
    m_batchRun->start();
}

void TForm1::showRunButtons(bool running)
{
    btnAddFiles->setEnabled(!running);
    btnConvert->setEnabled(!running);
    btnRemove->setEnabled(!running);
    btnClearAll->setEnabled(!running);
    btnStop->setEnabled(running);
}

void TForm1::showProgress(qint64 value, qint64 maximum)
{
    const BarPosition position = fitToBar(value, maximum);
    ProgressBar1->setRange(0, position.maximum);
    ProgressBar1->setValue(position.value);
}
