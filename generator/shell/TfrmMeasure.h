#pragma once

#include "Calibration.h"
#include "DeviceList.h"
#include "FrequencyResponse.h"
#include "LiveMeasurement.h"

#include <QDialog>
#include <QImage>
#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QFileDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace tovin {

// The measurement's picture at the widget's size, painted as it is shown.
class ResponseView : public QWidget {
public:
    explicit ResponseView(QWidget* parent = nullptr);
    void setResponse(const FrequencyResponse* response, Smoothing smoothing, const QString& title);
    // What is drawn now (a grey field without a response).
    QImage picture() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const FrequencyResponse* m_response = nullptr;
    Smoothing m_smoothing = Smoothing::SixthOctave;
    QString m_title;
};

// "Frequenzgang messen": a measurement of what the sound card plays, as the user sets it up (the
// devices, level, length and bandwidth), its progress while the sweep plays, its picture and its
// findings; saved as CSV or PNG. A measurement kept as the reference (a sound card's loopback, a
// microphone's calibration) is divided out of the later ones. The measuring itself is
// LiveMeasurement's; this shows and hands on.
class TfrmMeasure : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kHelpPage = "frequenzgang.html";

    // `playback`: the devices of the main window's list; `makeBackend` makes the output's backend
    // for each measurement.
    TfrmMeasure(std::vector<PlaybackDevice> playback, std::vector<PlaybackDevice> capture,
                LiveMeasurement::BackendFactory makeBackend, QWidget* parent = nullptr);

    // The output devices' calibrations, as the main window keeps them: a device's ceiling holds for
    // the sweep too.
    void setCalibrations(std::vector<DeviceCalibration> calibrations) {
        m_calibrations = std::move(calibrations);
    }

    // Start and its handler's halves.
    void btnStartClick();
    void measurementFinished();
    // The response as shown (with the reference divided out), when there is one.
    const std::optional<FrequencyResponse>& shownResponse() const { return m_shown; }
    bool hasReference() const { return m_reference.has_value(); }
    LiveMeasurement& measurement() { return m_measurement; }

    // A response or a microphone's calibration read from `path` becomes the reference; empty, or
    // why it could not.
    QString loadReference(const QString& path);
    // Save the shown response; empty, or the message naming the file.
    QString saveCsv(const QString& path) const;
    QString savePng(const QString& path) const;

    // The controls under their design names.
    QComboBox* cboOutputDevice = nullptr;
    QComboBox* cboCaptureDevice = nullptr;
    QComboBox* cboBandwidth = nullptr;
    QSpinBox* edtLevel = nullptr;
    QSpinBox* edtLength = nullptr;
    QPushButton* btnStart = nullptr;
    QProgressBar* barProgress = nullptr;
    QLabel* lblFindings = nullptr;
    ResponseView* imgResponse = nullptr;
    QComboBox* cboSmoothing = nullptr;
    QPushButton* btnKeepReference = nullptr;
    QPushButton* btnLoadReference = nullptr;
    QPushButton* btnDropReference = nullptr;
    QLabel* lblReference = nullptr;
    QPushButton* btnSaveCsv = nullptr;
    QPushButton* btnSavePng = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnClose = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void makeControls();
    void nameControls();
    void showResponse();
    void showReference();
    void setRunning(bool running);
    void saveWithDialog(bool png);
    void loadWithDialog();

    std::vector<PlaybackDevice> m_playback;
    std::vector<PlaybackDevice> m_capture;
    LiveMeasurement m_measurement;
    std::optional<FrequencyResponse> m_measured; // as measured
    std::optional<FrequencyResponse> m_shown;    // with the reference divided out
    std::optional<ReferenceCurve> m_reference;
    std::vector<DeviceCalibration> m_calibrations;
    QString m_referenceName;             // what the reference label calls it
    QFileDialog* m_saveDialog = nullptr; // both made by their first use
    QFileDialog* m_openDialog = nullptr;
};

} // namespace tovin
