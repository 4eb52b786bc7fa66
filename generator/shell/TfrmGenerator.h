#pragma once

#include "Calibration.h"
#include "DeviceList.h"
#include "GeneratorView.h"
#include "SettingsStore.h"
#include "TfrmCalibration.h"
#include "TfrmFlash.h"
#include "TfrmFrequencySlider.h"
#include "TfrmGeneratorUi.h"
#include "ToneTimeLeft.h"
#include "WindowFrequencyMarks.h"
#include "WindowOutputPanel.h"
#include "WindowToneFields.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QFileDialog;
class QMenu;

namespace tovin {

class AudioBackend;
class GeneratorCore;
class PresetBank;
class ScreenSaverBus;
class TAboutBox;
class TfrmConcertPitch;
class TfrmScript;
class WindowReadouts;
class TfrmSoundOptions;
class TfrmMeasure;
class StereoOptionsBox;
class SignalViewControl;
class WindowSettingsView;

// What the main window is created with: the sound backend, the playback devices listed at start-up
// and the first command-line argument (a tone settings file to load at creation).
struct GeneratorSetup {
    std::unique_ptr<AudioBackend> backend;
    std::vector<PlaybackDevice> devices;
    QString commandLineArgument;
    // The desktop's screen-saver service; none: the screen saver is left alone.
    std::unique_ptr<ScreenSaverBus> screenSaverBus;
};

// The generator's main window. Every tone setting is the text or state of one of its controls (its
// Ui struct); the window binds them to the core, which it is the view of, and keeps the handlers.
class TfrmGenerator : public QMainWindow,
                      private GeneratorView,
                      private FrequencySliderHost,
                      private ReferenceTone {
    Q_OBJECT
public:
    explicit TfrmGenerator(GeneratorSetup setup, QWidget* parent = nullptr);
    ~TfrmGenerator() override;

    GeneratorCore& core() { return *m_core; }

    // The per-ear options the next switch-on plays with (the options dialog and the tests set them);
    // kept in the stored settings.
    void setStereoOptions(const StereoOptions& options) { m_toneFields.setStereoOptions(options); }
    StereoOptions stereoOptions() const { return m_toneFields.stereoOptions(); }

    // The secondary windows, created after this one (start-up order); null until then.
    void setAboutBox(TAboutBox* box) { m_aboutBox = box; }
    void setScriptDialog(TfrmScript* dialog) { m_scriptDialog = dialog; }
    TfrmScript* scriptDialog() const { return m_scriptDialog; }
    void setFlashWindow(TfrmFlash* flash) { m_flash = flash; }
    TfrmFlash* flashWindow() const { return m_flash; }
    // The slider window; the core sets its position and range from now on.
    void setFrequencySlider(TfrmFrequencySlider* slider);
    TfrmFrequencySlider* frequencySlider() const { return m_slider; }
    // What the slider window is created with.
    FrequencySliderHost& frequencySliderHost() { return *this; }
    // The window a message box belongs to: the script dialog while it is shown, else this one.
    QWidget* messageBoxOwner();

    // Handlers of this window.
    void FormActivate();
    void Exit1Click();
    void Help1Click();
    void Button1Click();
    void About1Click();
    void OnButtonClick();
    void btnFlashClick();
    void RunScript1Click();
    void OpenPandrel1Click();
    void FreqSlider1Click();
    // Stops the tone and opens the sound options dialog; OK applies what it shows
    // (TfrmGeneratorSoundOptions.cpp).
    void SoundOptions1Click();
    TfrmSoundOptions* soundOptionsDialog() const { return m_soundOptions; }
    // Stops the tone and opens the frequency response measurement (TfrmGeneratorMeasure.cpp).
    void MeasureResponse1Click();
    TfrmMeasure* measureDialog() const { return m_measure; }
    // The clean-signal options the window plays with.
    SignalOptions signalOptions() const { return m_toneFields.signalOptions(); }

    // Presets, stored settings and tone settings files (TfrmGeneratorPresets.cpp). A slot number
    // 1 to 4 stands for Mem1, Mem2, Memory3, Memory4 and their menus and name boxes.
    void MemoryClick(int slot);             // Mem1Click, Mem2Click, Memory3Click, Memory4Click
    void StoreClick(int slot);              // StoreClick, Store2Click, Store3Click, Store4Click
    void RenameClick(int slot);             // RenameClick, Rename1Click, Rename2Click, Rename3Click
    void MemEditExit(int slot);             // Mem1EditExit .. Mem4EditExit
    void MemEditKeyDown(int slot, int key); // Mem1EditKeyDown .. Mem4EditKeyDown; 13 is Enter
    void SaveSweepSettingsAs1Click();
    void LoadSweepSettings1Click();
    // Throw the file's error; the menu commands show it.
    void LoadSettings(const QString& filename);
    void SaveSettings(const QString& filename);
    void ReadStoredSettings();
    // False when the settings could not be written.
    bool WriteStoredSettings();
    PresetBank& presets() { return *m_presets; }
    // The option "gapless scripts" (stored as GaplessScripts): a script's lines as one stream.
    void setGaplessScripts(bool on);
    bool gaplessScripts() const;

    // Plays a tone script and returns when it has ended (needs the script dialog).
    void Runscript(const QString& filename);
    // Starts the script editor found in `folder`, without arguments and without waiting for it.
    static void startEditor(const QString& folder);

    // Levels and pitch (TfrmGeneratorReadouts.cpp): the readouts beside the fields, the concert
    // pitch, typed notes, the calibrations of the devices and the time left of a playing tone.
    void ConcertPitch1Click();
    void Calibrate1Click();
    double concertPitch() const { return m_concertPitch; }
    void setConcertPitch(double hz);
    // The option "Notennamen eingeben" (the menu item's mark).
    bool noteEntry() const;
    const std::vector<DeviceCalibration>& calibrations() const { return m_calibrations; }
    // The device WaveDevice names now, by its ALSA name, and its calibration, if any.
    std::string chosenDevice() const;
    const Calibration* chosenCalibration() const;
    // Gives the chosen device this calibration, or takes its calibration away.
    void setChosenCalibration(const std::optional<Calibration>& calibration);
    WindowReadouts& readouts() { return *m_readouts; }
    TfrmCalibration* calibrationDialog() const { return m_calibrationDialog; }
    TfrmConcertPitch* concertPitchDialog() const { return m_pitchDialog; }
    // Shows the readouts for the fields as they stand; a level above a ceiling is lowered.
    void refreshReadouts();
    // With note entry on, a note typed into the frequency field becomes its frequency, as if the
    // user had typed that; false when the field holds no note.
    bool takeTypedNote(QLineEdit* field);
    void takeTypedNotes();

    // Runs an event handler so that no exception leaves it: errors are shown in a modal box.
    void guarded(const std::function<void()>& handler) override;

    // The controls under their design names.
    TfrmGeneratorUi& ui() { return m_ui; }
    // Which frequency fields are shown as out of range.
    const FrequencyMarks& frequencyMarks() const { return m_frequencyMarks.marks(); }

    QFileDialog* OpenDialog2 = nullptr; // the tone script to run; made by its first use
    QFileDialog* SaveDialog2 = nullptr; // tone settings files; both made by their first use
    QFileDialog* OpenDialog1 = nullptr;

    // The height rule of creation: the client area ends 20 px below GroupBox4.
    void fitClientHeight();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // GeneratorView: the output controls through WindowOutputPanel, boxes and dialogs here.
    std::string buffersText() const override;
    std::string bufferSizeText() const override;
    int soundQualityIndex() const override;
    void setOutputSettingsEnabled(bool enabled) override;
    void setLedRunning(bool running) override;
    void showMessage(const std::string& text) override;
    void showError(const std::string& text) override;
    void endScript() override;
    bool flashWhenFinished() const override;
    void runFlash() override;
    bool freqSliderChecked() const override;
    void frequenciesChecked(std::int32_t fs) override;
    std::optional<std::int32_t> highestLevel() const override;

    // FrequencySliderHost, in TfrmGeneratorSlider.cpp.
    std::string frequencyText() const override;
    void setFrequencyText(const std::string& text) override;
    void selectConstantPage() override;
    std::int32_t sampleRate() const override;
    void FSListChange() override;
    void frequencySliderClosed() override;

    void FormCreate();
    void fillDeviceList();
    void bindEvents();
    void bindLeaveEvents();
    bool menuHelpKey(QMenu* menu, QEvent* event);
    void makeOpenDialog2(); // TfrmGeneratorScript.cpp
    // TfrmGeneratorPresets.cpp
    void bindPresets();
    bool nameBoxEvent(QObject* watched, QEvent* event);
    bool memoryButtonEvent(QObject* watched, QEvent* event);
    bool frequencyKey(QObject* watched, QEvent* event);
    void loadCommandLineSettings();
    void makeToneSettingsDialogs();
    void toneSettingsCommand(bool save);
    // TfrmGeneratorReadouts.cpp
    // ReferenceTone: the calibration dialog's tone, through the fields as a user would set them.
    void playReference(const std::string& frequency, int level) override;
    void stopReference() override;
    bool referencePlaying() const override;
    std::int32_t referenceSampleRate() const override;
    int highestReferenceLevel() const override;
    void calibrationChosen(const std::optional<Calibration>& calibration) override;
    void bindReadouts();
    void markRefusedLevel(bool refused);
    void showTimeLeft();
    // Whether the user's typing of a note must be left alone, not repaired as a number.
    bool typingANote(QLineEdit* field) const;

    // Declared before the core, which releases the screen saver through it when it goes.
    std::unique_ptr<ScreenSaverBus> m_screenSaverBus;
    TfrmGeneratorUi m_ui;
    WindowToneFields m_toneFields;
    WindowOutputPanel m_outputPanel;
    WindowFrequencyMarks m_frequencyMarks;
    // The readouts and what they read, before the core, which may still tell the view of a stop.
    std::unique_ptr<WindowReadouts> m_readouts;
    static constexpr double ConcertPitchDefault = 440.0;
    double m_concertPitch = ConcertPitchDefault;
    std::vector<DeviceCalibration> m_calibrations;
    TfrmCalibration* m_calibrationDialog = nullptr; // made by its first use
    TfrmConcertPitch* m_pitchDialog = nullptr;      // likewise
    ToneTimeLeft m_toneTimeLeft;
    QElapsedTimer m_clock;
    QTimer m_timeLeftTimer;
    // The fields as they were before the reference tone took them, while it plays.
    struct FieldsBeforeReference {
        TonePage page;
        std::string frequency, level, pulses;
        int wave;
        bool loop, offset;
    };
    std::optional<FieldsBeforeReference> m_beforeReference;
    std::unique_ptr<GeneratorCore> m_core;
    std::unique_ptr<WindowSettingsView> m_settingsView;
    std::unique_ptr<PresetBank> m_presets;
    SettingsStore m_settingsStore;
    std::vector<PlaybackDevice> m_devices;
    QString m_commandLineArgument;
    TAboutBox* m_aboutBox = nullptr;
    TfrmScript* m_scriptDialog = nullptr;
    QPointer<TfrmFlash> m_flash;
    QPointer<TfrmFrequencySlider> m_slider;
    TfrmSoundOptions* m_soundOptions = nullptr; // made by its first use
    TfrmMeasure* m_measure = nullptr;           // made by its first use
    StereoOptionsBox* m_stereoBox = nullptr;    // the dialog's per-ear group
    QCheckBox* m_gaplessBox = nullptr;          // the dialog's "Lückenlose Skripte"
    // The signal view and its menu item; goes before the core whose output it listens to.
    std::unique_ptr<SignalViewControl> m_signalView;
};

} // namespace tovin
