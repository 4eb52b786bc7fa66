#include "Startup.h"

#include "AlsaBackend.h"
#include "Catalogue.h"
#include "DBusSleepInhibitor.h"
#include "DesktopIds.h"
#include "DeviceList.h"
#include "GeneratorCore.h"
#include "SessionEnd.h"
#include "TAboutBox.h"
#include "TfrmFlash.h"
#include "TfrmFrequencySlider.h"
#include "TfrmGenerator.h"
#include "TfrmScript.h"
#include "TfrmStartSplash.h"
#include "ToolkitTranslations.h"
#include "WindowFrame.h"

#include <QApplication>
#include <QIcon>
#include <QThread>

namespace tovin {

CommandLineAction classifyCommandLine(const QStringList& arguments) {
    return arguments.isEmpty() ? CommandLineAction::None : classifyArgument(arguments.first().toStdString());
}

StreamIdentity generatorStreamIdentity() {
    // The sound server's mixer shows the stream under the program's name and icon.
    return {catalogueText(TextId::ProductName).toStdString(), "test", kGeneratorDesktopId};
}

GeneratorStartup::GeneratorStartup(QStringList arguments, StartupOptions options)
    : m_arguments(std::move(arguments)), m_options(std::move(options)) {
    if (!m_options.makeBackend)
        m_options.makeBackend = [] { return makeAlsaBackend(generatorStreamIdentity()); };
    if (!m_options.devices)
        m_options.devices = [] { return playbackDevices(); };
    if (!m_options.sleep)
        m_options.sleep = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    if (!m_options.makeScreenSaverBus)
        m_options.makeScreenSaverBus = [] { return makeDesktopInhibitors(); };
    if (!m_options.runScript)
        m_options.runScript = [](TfrmGenerator& window, TfrmScript&, const QString& path) {
            window.Runscript(path);
        };
}

GeneratorStartup::~GeneratorStartup() {
    // The other windows refer to the main window: they go first.
    m_slider.reset();
    m_flash.reset();
    m_script.reset();
    m_about.reset();
    m_main.reset();
}

void GeneratorStartup::waitAndProcess(int milliseconds) {
    m_options.sleep(milliseconds);
    QCoreApplication::processEvents();
}

void GeneratorStartup::createWindows() {
    std::unique_ptr<TfrmStartSplash> splashWindow;
    SplashTiming timing;
    timing.wait = [this](int ms) { waitAndProcess(ms); };
    if (m_options.showSplash) {
        splashWindow = std::make_unique<TfrmStartSplash>();
        splashWindow->show();
        TfrmStartSplash* s = splashWindow.get();
        timing.setOpacity = [s](int alpha) { s->setOpacity(alpha); };
        timing.repaint = [s] { s->repaint(); };
    } else {
        timing.setOpacity = [](int) {};
        timing.repaint = [] {};
    }
    splash::fadeIn(timing);
    splash::hold(timing);

    // The title belongs to the message boxes; the toolkit's display name stays unset, or it would
    // be appended to every window's caption.
    setApplicationTitle(catalogueText(TextId::ProductName));
    // A Wayland compositor finds the desktop entry, and so the icon, by this name.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kGeneratorDesktopId));
    // Every window of the program shows its icon: the slider window, the dialogs, the help.
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/tovinator.png")));
    // The program speaks German on every system, the toolkit's standard dialogs included.
    installToolkitTranslations();

    // Creation order: the main window first (it reads the argument itself while being created),
    // then the About dialog, the script dialog, the flash window and, last, the slider window, whose
    // creation applies the bandwidth choice again and so needs the main window's restored settings.
    GeneratorSetup setup;
    setup.backend = m_options.makeBackend();
    setup.devices = m_options.devices();
    setup.commandLineArgument = m_arguments.value(0);
    setup.screenSaverBus = m_options.makeScreenSaverBus();
    m_main = std::make_unique<TfrmGenerator>(std::move(setup));
    m_about = std::make_unique<TAboutBox>(m_main.get());
    m_main->setAboutBox(m_about.get());
    m_script = std::make_unique<TfrmScript>(m_main.get(), m_main->core());
    m_main->setScriptDialog(m_script.get());
    m_flash = std::make_unique<TfrmFlash>();
    m_main->setFlashWindow(m_flash.get());
    m_slider = std::make_unique<TfrmFrequencySlider>(m_main->frequencySliderHost());
    m_main->setFrequencySlider(m_slider.get());
    m_slider->FormCreate();

    m_firstArgument = m_arguments.value(0);

    splash::fadeOut(timing);
    splashWindow.reset();
}

bool GeneratorStartup::playCommandLineScript() {
    if (classifyCommandLine(m_arguments) != CommandLineAction::PlayScript)
        return false;
    m_options.runScript(*m_main, *m_script, m_firstArgument);
    return true;
}

int GeneratorStartup::run() {
    createWindows();
    // After a command-line script the program ends without closing the main window, so nothing
    // is stored.
    if (playCommandLineScript())
        return 0;
    m_main->show();
    closeAtSessionEnd(*m_main);
    QApplication::exec();
    return 0;
}

} // namespace tovin
