#pragma once

#include "ScriptEditorDocument.h"

#include <QMainWindow>

#include <optional>
#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QSlider;

namespace tovin::editor {

class TabControl;

// The script editor's one window: a tab per script line and, on the shared page, the controls of
// the selected line. The script itself lives in the document; the handlers keep both in step.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    ScriptEditorDocument& document() { return m_doc; }
    const ScriptEditorDocument& document() const { return m_doc; }

    // Program start: the arguments (without the program) name a script to load when it exists.
    static QString commandLineFileName(const QStringList& arguments);
    void loadCommandLineScript(const QStringList& arguments);

    // Handlers, named after the design's controls and events.
    void StoreLine(int i);
    void ShowLine(int i);
    void CommandChange();
    void fInitExit();
    void PulsedOnClick();
    void barAmplitudeChange();
    void TabControl1Changing();
    void TabControl1Change();
    void NewScript1Click();
    void OpenScript1Click(QAction* sender);
    void LoadScript(const QString& filename);
    // True when the script was written.
    bool SaveScript1Click();
    void AddLine1Click();
    void DummyClick(QAction* sender);
    void Copy1Click();
    void Paste1Click();
    void Edit1Click();
    void Exit1Click();
    void Help1Click();

    // Controls, by their design names.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* NewScript1 = nullptr;
    QAction* OpenScript1 = nullptr;
    QAction* AppendScript1 = nullptr;
    QAction* SaveScript1 = nullptr;
    QAction* Exit1 = nullptr;
    QMenu* Edit1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Paste1 = nullptr;
    QAction* AddLine1 = nullptr;
    QMenu* DeleteLine1 = nullptr;
    QMenu* HelpMenu = nullptr;
    QAction* Help1 = nullptr;

    TabControl* TabControl1 = nullptr;
    QGroupBox* grpCommand = nullptr;
    QComboBox* Command = nullptr;
    QGroupBox* FreqBox = nullptr;
    QLabel* lblInitial = nullptr;
    QLineEdit* fInit = nullptr;
    QLabel* lblInitialHz = nullptr;
    QLabel* lblFinal = nullptr;
    QLineEdit* fFinal = nullptr;
    QLabel* Label14 = nullptr;
    QCheckBox* Logarithmic = nullptr;
    QGroupBox* PeriodBox = nullptr;
    QLineEdit* Duration = nullptr;
    QLabel* lblSeconds = nullptr;
    QGroupBox* PulseBox = nullptr;
    QCheckBox* PulsedOn = nullptr;
    QLabel* lblPulses = nullptr;
    QLineEdit* Pulses = nullptr;
    QLabel* lblPerSecond = nullptr;
    QLabel* lblDutyCycle = nullptr;
    QLineEdit* DutyCycle = nullptr;
    QLabel* lblPercent = nullptr;
    QGroupBox* AmplitudeBox = nullptr;
    QSlider* barAmplitude = nullptr;
    QLineEdit* Amplitude = nullptr;

    // Made when first used (a file dialog keeps Qt's settings when it goes).
    QFileDialog* OpenDialog1 = nullptr;
    QFileDialog* SaveDialog1 = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createMenus();
    void connectEvents();
    void FormCreate();
    QFileDialog* fileDialog(QFileDialog*& dialog, const char* name, bool save);
    ScriptLineRecord controlsRecord() const;
    // The file's bytes, or nothing after its error has been shown.
    std::optional<std::string> readOrReport(const QString& filename);
    // LoadScript's reading and showing, once the file's bytes are in.
    void loadBytes(const std::string& content);
    // Tabs and Delete entries follow the document.
    void syncLines();
    // TMainFormMarks.cpp: screen-reader names, and the frequency fields no bandwidth can play
    // marked on leaving or showing a line, their tabs with them.
    void nameControls();
    void markFrequencies();
    void frequencyTyped(QLineEdit* field);
    void showError(const QString& text);
    void showMessage(const QString& text);

    ScriptEditorDocument m_doc;
    bool m_showing = false;     // ShowLine is filling the controls: nothing stores
    bool m_syncingTabs = false; // tabs change by code: no tab events
};

} // namespace tovin::editor
