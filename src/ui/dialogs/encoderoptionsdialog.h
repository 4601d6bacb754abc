#pragma once

#include "core/services/appservices.h"

#include <QDialog>

class QComboBox;
class QSpinBox;

// The encoder options: bitrate, sampling frequency and volume increase of the files written.
// Each change is stored at once; a conversion reads them from the user's settings each time
// it builds a transcoder command.
class EncoderOptionsDialog final : public QDialog {
    Q_OBJECT
public:
    EncoderOptionsDialog(AppServices& services, QWidget* parent);

private:
    void restoreSettings();
    void connectCommands();
    void storeVolume();

    AppServices& m_services;
    QComboBox* m_bitrateList = nullptr;
    QComboBox* m_frequencyList = nullptr;
    QSpinBox* m_volumeField = nullptr;
};
