#pragma once

#include "WindowOutputPanel.h"
#include "WindowToneFields.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;

namespace tovin {

class AudioBackend;
class GeneratorCore;
class LedShape;
class TAboutBox;
class TfrmScript;
class UpDown;
class WaveFormBox;

// What the main window is created with: the sound backend, the names of the playback devices and
// the first command-line argument (a tone settings file to load at creation).
struct GeneratorSetup {
    std::unique_ptr<AudioBackend> backend;
    std::vector<std::string> deviceNames;
    QString commandLineArgument;
};

// The generator's main window. Every tone setting is the text or state of one of its controls;
// the controls keep their design names as member names and object names.
class TfrmGenerator : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmGenerator(GeneratorSetup setup, QWidget* parent = nullptr);
    ~TfrmGenerator() override;

    GeneratorCore& core() { return *m_core; }
    WindowToneFields& toneFields() { return m_toneFields; }

    // The secondary windows, created after this one (start-up order); null until then.
    void setAboutBox(TAboutBox* box) { m_aboutBox = box; }
    void setScriptDialog(TfrmScript* dialog) { m_scriptDialog = dialog; }
    TfrmScript* scriptDialog() const { return m_scriptDialog; }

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

    // Plays a tone script and returns when it has ended (needs the script dialog).
    void Runscript(const QString& filename);
    // Starts the script editor found in `folder`, without arguments and without waiting for it.
    static void startEditor(const QString& folder);

    // Runs an event handler so that no exception leaves it: errors are shown in a modal box.
    void guarded(const std::function<void()>& handler);
    void showErrorBox(const QString& text);
    // The program's own messages: the standard modal box with OK.
    void showMessageBox(const QString& text);

    // Controls (names as designed).
    QWidget* clientArea = nullptr;
    QPushButton* OnButton = nullptr;
    LedShape* LED = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* btnFlash = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QPushButton* Mem1 = nullptr;
    QPushButton* Mem2 = nullptr;
    QPushButton* Memory3 = nullptr;
    QPushButton* Memory4 = nullptr;
    QLineEdit* Mem1Edit = nullptr;
    QLineEdit* Mem2Edit = nullptr;
    QLineEdit* Mem3Edit = nullptr;
    QLineEdit* Mem4Edit = nullptr;
    QTabWidget* SignalType = nullptr;
    QWidget* Constant = nullptr;
    QWidget* Sweep = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* fEdit = nullptr;
    UpDown* UpDown2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label8 = nullptr;
    QLineEdit* fInit = nullptr;
    UpDown* UpDown6 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label13 = nullptr;
    QLineEdit* fFinal = nullptr;
    UpDown* UpDown7 = nullptr;
    QLabel* Label14 = nullptr;
    QCheckBox* Logarithmic = nullptr;
    QLabel* lblWave = nullptr;
    WaveFormBox* WaveForm = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Amplitude = nullptr;
    UpDown* UpDown1 = nullptr;
    QLabel* Label16 = nullptr;
    QLineEdit* Duration = nullptr;
    UpDown* UpDown5 = nullptr;
    QLabel* Label9 = nullptr;
    QCheckBox* chkLoop = nullptr;
    QCheckBox* chkPositiveOffset = nullptr;
    QCheckBox* PulsedOn = nullptr;
    QLabel* Label5 = nullptr;
    QLineEdit* Pulses = nullptr;
    UpDown* PulsesUpDown = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* DutyCycle = nullptr;
    UpDown* DutyCycleUpDown = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label11 = nullptr;
    QComboBox* WaveDevice = nullptr;
    QLabel* lblBandwidth = nullptr;
    QComboBox* FSList = nullptr;
    QLabel* Label12 = nullptr;
    QComboBox* cboSoundQuality = nullptr;
    QLabel* Label15 = nullptr;
    QComboBox* BufferSizeEdit = nullptr;
    QLabel* Label17 = nullptr;
    QComboBox* Buffers = nullptr;
    QLabel* Image1 = nullptr;

    // MainMenu1 and the memory buttons' pop-up menus.
    QMenu* File1 = nullptr;
    QAction* LoadSweepSettings1 = nullptr;
    QAction* SaveSweepSettingsAs1 = nullptr;
    QAction* RunScript1 = nullptr;
    QAction* OpenPandrel1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Recall1 = nullptr;
    QAction* FreqSlider1 = nullptr;
    QAction* DisableScreensaver = nullptr;
    QAction* Flashscreenwhenfinished1 = nullptr;
    QAction* OnOff1 = nullptr;
    QMenu* About1 = nullptr;
    QAction* Help1 = nullptr;
    QAction* About2 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QMenu* PopupMenu4 = nullptr;
    QAction* Store = nullptr;
    QAction* Store2 = nullptr;
    QAction* Store3 = nullptr;
    QAction* Store4 = nullptr;
    QAction* Rename = nullptr;
    QAction* Rename1 = nullptr;
    QAction* Rename2 = nullptr;
    QAction* Rename3 = nullptr;
    QFileDialog* OpenDialog2 = nullptr; // the tone script to run; made by its first use
    // Title of the tone settings save dialog (SaveDialog2), set with the German texts.
    QString SaveDialog2Title;

    // The height rule of creation: the client area ends 20 px below GroupBox4.
    void fitClientHeight();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Creation, in TfrmGeneratorLayout.cpp, TfrmGeneratorMenu.cpp and GermanTexts.cpp.
    void buildControls();
    void buildMenu();
    void applyGermanTexts();
    void FormCreate();
    void fillDeviceList();
    void bindEvents();
    void bindLeaveEvents();
    bool menuHelpKey(QMenu* menu, QEvent* event);
    void makeOpenDialog2(); // TfrmGeneratorScript.cpp

    WindowToneFields m_toneFields;
    WindowOutputPanel m_outputPanel;
    std::unique_ptr<GeneratorCore> m_core;
    std::vector<std::string> m_deviceNames;
    QString m_commandLineArgument;
    TAboutBox* m_aboutBox = nullptr;
    TfrmScript* m_scriptDialog = nullptr;
};

} // namespace tovin
