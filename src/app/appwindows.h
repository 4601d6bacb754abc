#pragma once

#include "core/services/appservices.h"

#include <memory>

class TForm1;
class TFrmUpdate2;
class TFrmEncoderOptions;
class TFrmSettings;

// The program's four windows, created once at start in a fixed order, each finished before the
// next is made: the main window, the update notice, the encoder options, the settings dialog.
// The settings dialog comes last because it applies the language to all four. The dialogs are
// children of the main window (hidden, not destroyed, when closed).
class AppWindows {
public:
    explicit AppWindows(AppServices& services);
    ~AppWindows();

    TForm1* Form1() const { return m_form1.get(); }
    TFrmUpdate2* FrmUpdate2() const { return m_frmUpdate2; }
    TFrmEncoderOptions* FrmEncoderOptions() const { return m_frmEncoderOptions; }
    TFrmSettings* FrmSettings() const { return m_frmSettings; }

private:
    std::unique_ptr<TForm1> m_form1;
    TFrmUpdate2* m_frmUpdate2 = nullptr;
    TFrmEncoderOptions* m_frmEncoderOptions = nullptr;
    TFrmSettings* m_frmSettings = nullptr;
};
