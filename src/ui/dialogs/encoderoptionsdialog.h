#pragma once

#include "core/services/appservices.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

// The encoder options: bitrate, sampling frequency and volume increase of the files written,
// loudness normalisation (which replaces the volume increase: the field is disabled while it is
// on) and the cover picture.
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
    void setNormalizeLoudness(bool on);

    AppServices& m_services;
    QComboBox* m_bitrateList = nullptr;
    QComboBox* m_frequencyList = nullptr;
    QSpinBox* m_volumeField = nullptr;
    QCheckBox* m_normalizeBox = nullptr;
    QCheckBox* m_embedCoverBox = nullptr;
};
