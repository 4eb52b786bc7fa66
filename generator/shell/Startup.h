#pragma once

#include <QString>
#include <QStringList>

#include "CommandLineArgument.h"
#include "DeviceList.h"
#include "StreamIdentity.h"
#include "ToolkitTranslations.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tovin {

class AudioBackend;
class ScreenSaverBus;
class TfrmFlash;
class TfrmFrequencySlider;
class TAboutBox;
class TfrmGenerator;
class TfrmScript;
class TfrmStartSplash;

// How the sound server's mixer shows the generator's stream, in the window and for --play.
StreamIdentity generatorStreamIdentity();

// `arguments` without the program name; only the first one counts (classifyArgument).
CommandLineAction classifyCommandLine(const QStringList& arguments);

// Plays a tone script from the command line and returns when it has ended.
using ScriptRunner = std::function<void(TfrmGenerator& window, TfrmScript& dialog, const QString& path)>;

// What start-up is made of; every part left empty is the real one.
struct StartupOptions {
    std::function<std::unique_ptr<AudioBackend>()> makeBackend; // default: the sound card (ALSA)
    std::function<std::vector<PlaybackDevice>()> devices;       // default: ALSA's playback devices
    std::function<void(int milliseconds)> sleep;                // default: a real sleep
    // default: the desktop's screen-saver service on the session bus and the session's sleep
    // inhibition (makeDesktopInhibitors); a null result: none
    std::function<std::unique_ptr<ScreenSaverBus>()> makeScreenSaverBus;
    ScriptRunner runScript; // default: the main window's script player with the script dialog
    bool showSplash = true;
};

// The generator's start-up and shut-down: the splash, the windows in their creation order, the
// command line, the message loop.
class GeneratorStartup {
public:
    GeneratorStartup(QStringList arguments, StartupOptions options);
    ~GeneratorStartup();

    // Splash in, the windows, the argument, splash out.
    void createWindows();
    // A script named on the command line: plays it and returns true (the program then ends without
    // closing the main window). Otherwise false.
    bool playCommandLineScript();
    // Everything: returns the program's exit status.
    int run();

    TfrmGenerator* mainWindow() const { return m_main.get(); }
    TAboutBox* aboutBox() const { return m_about.get(); }
    TfrmScript* scriptDialog() const { return m_script.get(); }
    TfrmFlash* flashWindow() const { return m_flash.get(); }
    TfrmFrequencySlider* frequencySlider() const { return m_slider.get(); }
    const QString& firstArgument() const { return m_firstArgument; }

private:
    void waitAndProcess(int milliseconds);

    QStringList m_arguments;
    StartupOptions m_options;
    QString m_firstArgument;
    std::unique_ptr<TfrmGenerator> m_main;
    std::unique_ptr<TAboutBox> m_about;
    std::unique_ptr<TfrmScript> m_script;
    std::unique_ptr<TfrmFlash> m_flash;
    std::unique_ptr<TfrmFrequencySlider> m_slider;
};

} // namespace tovin
