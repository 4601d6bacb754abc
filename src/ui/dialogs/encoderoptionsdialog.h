#pragma once

#include "core/services/appservices.h"
#include "core/conversion/transcodercommand.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The encoder options: bitrate, sampling frequency and volume increase of the files written.
// Its controls are the live encoder settings read each time a transcoder command is built.
class TFrmEncoderOptions final : public QDialog {
    Q_OBJECT
public:
    TFrmEncoderOptions(AppServices& services, QWidget* parent);

    // The encoder settings in force, with the given format (the main window's format list).
    EncoderSettings encoderSettings(int formatIndex) const;

    // Each stores its control's value at once.
    void cbBitrateChange();
    void cbFrequencyChange();
    void spDecibelsChange();

    QLabel* Label1 = nullptr;
    QComboBox* cbBitrate = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cbFrequency = nullptr;
    QLabel* Label3 = nullptr;
    QSpinBox* spDecibels = nullptr;
    QLabel* Label9 = nullptr;
    QPushButton* btnOK = nullptr;

private:
    // Restores the stored bitrate, frequency and volume.
    void FormCreate();
    void connectCommands();

    AppServices& m_services;
};
