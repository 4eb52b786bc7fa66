#pragma once

#include "DeviceList.h"
#include "GeneratorView.h"
#include "TfrmGeneratorUi.h"
#include "WindowOutputPanel.h"
#include "WindowToneFields.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFileDialog;
class QMenu;

namespace tovin {

class AudioBackend;
class GeneratorCore;
class TAboutBox;
class TfrmScript;

// What the main window is created with: the sound backend, the playback devices listed at start-up
// and the first command-line argument (a tone settings file to load at creation).
struct GeneratorSetup {
    std::unique_ptr<AudioBackend> backend;
    std::vector<PlaybackDevice> devices;
    QString commandLineArgument;
};

// The generator's main window. Every tone setting is the text or state of one of its controls (its
// Ui struct); the window binds them to the core, which it is the view of, and keeps the handlers.
class TfrmGenerator : public QMainWindow, private GeneratorView {
    Q_OBJECT
public:
    explicit TfrmGenerator(GeneratorSetup setup, QWidget* parent = nullptr);
    ~TfrmGenerator() override;

    GeneratorCore& core() { return *m_core; }

    // The secondary windows, created after this one (start-up order); null until then.
    void setAboutBox(TAboutBox* box) { m_aboutBox = box; }
    void setScriptDialog(TfrmScript* dialog) { m_scriptDialog = dialog; }
    TfrmScript* scriptDialog() const { return m_scriptDialog; }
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

    // Plays a tone script and returns when it has ended (needs the script dialog).
    void Runscript(const QString& filename);
    // Starts the script editor found in `folder`, without arguments and without waiting for it.
    static void startEditor(const QString& folder);

    // Runs an event handler so that no exception leaves it: errors are shown in a modal box.
    void guarded(const std::function<void()>& handler);

    // The controls under their design names.
    TfrmGeneratorUi& ui() { return m_ui; }

    QFileDialog* OpenDialog2 = nullptr; // the tone script to run; made by its first use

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
    void hideScriptDialog() override;
    bool flashWhenFinished() const override;
    void runFlash() override {}
    bool freqSliderChecked() const override;
    void setSliderPosition(int) override {}
    void setSliderMaximum(int) override {}
    void setMaxFreqText(const std::string&) override {}

    void FormCreate();
    void fillDeviceList();
    void bindEvents();
    void bindLeaveEvents();
    bool menuHelpKey(QMenu* menu, QEvent* event);
    void makeOpenDialog2(); // TfrmGeneratorScript.cpp

    TfrmGeneratorUi m_ui;
    WindowToneFields m_toneFields;
    WindowOutputPanel m_outputPanel;
    std::unique_ptr<GeneratorCore> m_core;
    std::vector<PlaybackDevice> m_devices;
    QString m_commandLineArgument;
    TAboutBox* m_aboutBox = nullptr;
    TfrmScript* m_scriptDialog = nullptr;
};

} // namespace tovin
