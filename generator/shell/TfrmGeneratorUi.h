#pragma once

#include <QString>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QMenu;
class QPushButton;
class QTabWidget;
class QWidget;

namespace tovin {

class LedShape;
class UpDown;
class WaveFormBox;

// The main window's controls under their design names (also their object names): built by
// setupUi with the design's English texts, places, hints and ranges, then given their German texts
// by retranslateUi. The window owns one; the classes that bind controls to the core receive it.
struct TfrmGeneratorUi {
    // Builds every control and the menus into `window`.
    void setupUi(QMainWindow* window);
    // The German texts, applied in a fixed order when the window is created. Hints stay English.
    void retranslateUi();
    // A name of its own for each control a screen reader reaches, after the German texts: the
    // field's label, or what a button without words does. Descriptions stay the hints.
    void nameControls();
    // The parts of setupUi: the client area's controls, and the menus.
    void setupControls(QMainWindow* window);
    void setupMenu(QMainWindow* window);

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
    QAction* SignalView1 = nullptr; // shows the signal view
    QAction* DisableScreensaver = nullptr;
    QAction* Flashscreenwhenfinished1 = nullptr;
    QAction* OnOff1 = nullptr;
    QAction* SoundOptions1 = nullptr;    // opens the sound options dialog
    QAction* NoteEntry1 = nullptr;       // a note typed into a frequency field becomes its frequency
    QAction* ConcertPitch1 = nullptr;    // the frequency of A4 for the note names
    QAction* Calibrate1 = nullptr;       // opens the calibration dialog
    QAction* MeasureResponse1 = nullptr; // opens the frequency response measurement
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
    // Title of the tone settings save dialog (SaveDialog2), set with the German texts.
    QString SaveDialog2Title;
};

// The property that names a menu's or a menu item's help context (F1 on it).
inline constexpr const char* HelpContextProperty = "helpContext";
// A menu item whose help is a page of its own carries the page's file name in this property.
inline constexpr const char* HelpPageProperty = "helpPage";

} // namespace tovin
