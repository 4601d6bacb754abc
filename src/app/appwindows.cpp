#include "app/appwindows.h"

#include "ui/mainwindow/mainwindow.h"
#include "ui/dialogs/encoderoptionsdialog.h"
#include "ui/dialogs/settingsdialog.h"
#include "ui/dialogs/updatenotice.h"

// The pictures live in the ui library's resources; a static library must register them.
static void registerUiResources()
{
    Q_INIT_RESOURCE(icons);
}

AppWindows::AppWindows(AppServices& services)
{
    registerUiResources();
    m_form1 = std::make_unique<TForm1>(services, *this);
    m_frmUpdate2 = new TFrmUpdate2(services, *this, m_form1.get());
    m_frmEncoderOptions = new TFrmEncoderOptions(services, m_form1.get());
    m_frmSettings = new TFrmSettings(services, *this, m_form1.get());
}

AppWindows::~AppWindows() = default;
