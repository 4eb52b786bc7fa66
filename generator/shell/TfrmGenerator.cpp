#include "TfrmGenerator.h"

#include "Catalogue.h"
#include "DeviceList.h"
#include "GeneratorCore.h"
#include "HelpSystem.h"
#include "LedShape.h"
#include "MessageBoxes.h"
#include "PresetBank.h"
#include "TAboutBox.h"
#include "TfrmScript.h"
#include "TfrmSignalView.h"
#include "UpDown.h"
#include "WaveFormList.h"
#include "WaveForms.h"
#include "WindowFrame.h"
#include "WindowReadouts.h"
#include "WindowSettingsView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include <chrono>
#include <exception>

namespace tovin {

TfrmGenerator::TfrmGenerator(GeneratorSetup setup, QWidget* parent)
    : QMainWindow(parent), m_screenSaverBus(std::move(setup.screenSaverBus)), m_toneFields(m_ui),
      m_outputPanel(m_ui), m_frequencyMarks(m_ui), m_devices(std::move(setup.devices)),
      m_commandLineArgument(std::move(setup.commandLineArgument)) {
    setObjectName(QStringLiteral("frmGenerator"));
    // Single border, not resizable: system menu and minimise, no maximise.
    setFrameButtons(this, FrameButtons::MinimizeClose);
    setWindowTitle(catalogueText(TextId::ProductName));
    setWindowIcon(QIcon(QStringLiteral(":/tovinator.png")));
    m_ui.setupUi(this);
    m_readouts = std::make_unique<WindowReadouts>(m_ui);
    m_core = std::make_unique<GeneratorCore>(m_toneFields, static_cast<GeneratorView&>(*this),
                                             std::move(setup.backend), alsaNamesOf(m_devices),
                                             m_screenSaverBus.get());
    // The window's noise is new at every start: its seed comes from the clock (a render's and
    // --play's from --seed, so that theirs is the same every time).
    m_core->setNoiseSeed(
        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    m_settingsView = std::make_unique<WindowSettingsView>(m_ui);
    m_presets = std::make_unique<PresetBank>(m_toneFields, *m_settingsView, *m_settingsView);
    bindEvents();
    bindPresets();
    bindReadouts();
    FormCreate();
    // Centred on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(), size());
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
}

// The core goes first and stops the output without a last notification, while the controls still
// exist.
TfrmGenerator::~TfrmGenerator() = default;

void TfrmGenerator::FormCreate() {
    // 1. The glyphs, attached to the wave-form items as their pictures, in the wave table's order.
    for (const WaveFormInfo& w : waveForms()) {
        m_ui.WaveForm->addItem(QString::fromLatin1(w.designText));
        m_ui.WaveForm->setItemData(m_ui.WaveForm->count() - 1, loadGlyph(QString::fromLatin1(w.glyph)),
                                   GlyphRole);
    }
    m_ui.WaveForm->setCurrentIndex(-1);
    // 2. German texts.
    m_ui.retranslateUi();
    m_ui.nameControls();
    // 4. Height, and the lamp around the ON/OFF button.
    fitClientHeight();
    m_ui.LED->setGeometry(m_ui.OnButton->x() - 4, m_ui.OnButton->y() - 4, m_ui.OnButton->width() + 8,
                          m_ui.OnButton->height() + 8);
    // 5. Help file.
    help::setApplicationHelpFile(help::HelpFilePath());
    // 6. Sine and the constant page, chosen by code: no handler runs.
    m_ui.WaveForm->setCurrentIndex(0);
    m_toneFields.setActivePage(TonePage::Constant);
    // 7. Devices.
    fillDeviceList();
    // 8. The presets, from the controls as they stand now.
    m_presets->fill();
    // 9. Stored settings, or their first-start defaults.
    ReadStoredSettings();
    // 10. Resolution and sample rate.
    guarded([this] { m_core->applyOutputSettingsAtCreation(); });
    // 11. A tone settings file named on the command line.
    loadCommandLineSettings();
    refreshReadouts();
    m_ui.OnButton->setFocus();
}

void TfrmGenerator::fitClientHeight() {
    const int height = m_ui.GroupBox4->geometry().bottom() + 1 + 20;
    m_ui.clientArea->setFixedSize(m_ui.clientArea->width(), height);
    // Not resizable: the window is the client area plus its menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

void TfrmGenerator::fillDeviceList() {
    const DeviceListModel model = deviceListFrom(m_devices);
    m_ui.WaveDevice->clear();
    for (const std::string& name : model.items)
        m_ui.WaveDevice->addItem(QString::fromStdString(name));
    m_ui.WaveDevice->setCurrentIndex(0);
    m_core->deviceChosen(m_ui.WaveDevice->currentIndex() - 1);
    m_ui.Label11->setVisible(!model.hideList);
    m_ui.WaveDevice->setVisible(!model.hideList);
}

void TfrmGenerator::FormActivate() {
    const QString title =
        catalogueText(TextId::ProductName) + QLatin1Char(' ') + catalogueText(TextId::Version);
    setApplicationTitle(title);
    setWindowTitle(title);
    m_ui.WaveDevice->setEnabled(true);
    m_ui.Sweep->setEnabled(true);
    m_ui.SignalType->setTabEnabled(m_ui.SignalType->indexOf(m_ui.Sweep), true);
    m_toneFields.setPulseControlsEnabled(m_ui.PulsedOn->isChecked());
}

void TfrmGenerator::Exit1Click() {
    close();
}

void TfrmGenerator::Help1Click() {
    help::setApplicationHelpFile(help::HelpFilePath());
    help::showContext(1);
}

void TfrmGenerator::Button1Click() {
    help::showContext(2);
}

void TfrmGenerator::About1Click() {
    setEnabled(false);
    help::setApplicationHelpFile(help::HelpFilePath());
    if (m_aboutBox) {
        m_aboutBox->show();
        m_aboutBox->raise();
        m_aboutBox->activateWindow();
    } else {
        setEnabled(true);
    }
}

void TfrmGenerator::OnButtonClick() {
    takeTypedNotes();
    guarded([this] { m_core->switchOnOrOff(); });
}

void TfrmGenerator::btnFlashClick() {
    runFlash();
}

// Conversion errors stop at the core's one boundary, which shows them through showError; anything
// else that would leave an event handler is shown here instead of ending the program.
void TfrmGenerator::guarded(const std::function<void()>& handler) {
    try {
        m_core->guarded(handler);
    } catch (const std::exception& e) {
        showErrorBox(messageBoxOwner(), QString::fromStdString(e.what()));
    } catch (...) {
        showErrorBox(messageBoxOwner(), QStringLiteral("Unbekannter Fehler"));
    }
}

QWidget* TfrmGenerator::messageBoxOwner() {
    // While a script plays, its dialog is the window the user works with.
    if (m_scriptDialog && m_scriptDialog->isVisible())
        return m_scriptDialog;
    return this;
}

std::string TfrmGenerator::buffersText() const {
    return m_outputPanel.buffersText();
}

std::string TfrmGenerator::bufferSizeText() const {
    return m_outputPanel.bufferSizeText();
}

int TfrmGenerator::soundQualityIndex() const {
    return m_outputPanel.soundQualityIndex();
}

void TfrmGenerator::setOutputSettingsEnabled(bool enabled) {
    m_outputPanel.setOutputSettingsEnabled(enabled);
}

void TfrmGenerator::setLedRunning(bool running) {
    m_outputPanel.setLedRunning(running);
    // The time left of the tone counts from its start notification.
    if (running) {
        m_toneTimeLeft.started(static_cast<double>(m_clock.elapsed()) / 1000.0);
        m_timeLeftTimer.start();
    } else {
        m_toneTimeLeft.stopped();
        m_timeLeftTimer.stop();
    }
    showTimeLeft();
}

bool TfrmGenerator::flashWhenFinished() const {
    return m_outputPanel.flashWhenFinished();
}

bool TfrmGenerator::freqSliderChecked() const {
    return m_outputPanel.freqSliderChecked();
}

void TfrmGenerator::showMessage(const std::string& text) {
    showMessageBox(messageBoxOwner(), QString::fromStdString(text));
}

void TfrmGenerator::showError(const std::string& text) {
    showErrorBox(messageBoxOwner(), QString::fromStdString(text));
}

void TfrmGenerator::frequenciesChecked(std::int32_t fs) {
    m_frequencyMarks.checked(m_toneFields, fs);
}

void TfrmGenerator::endScript() {
    if (m_scriptDialog)
        m_scriptDialog->hide();
}

bool TfrmGenerator::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate) {
        FormActivate();
        // Disabled while a script plays or the About box is open: a click on this window hands
        // the keyboard to that dialog, as the user cannot work here anyway.
        if (!isEnabled()) {
            for (QWidget* owned :
                 {static_cast<QWidget*>(m_scriptDialog), static_cast<QWidget*>(m_aboutBox)}) {
                if (owned && owned->isVisible()) {
                    owned->raise();
                    owned->activateWindow();
                    break;
                }
            }
        }
    }
    return QMainWindow::event(e);
}

void TfrmGenerator::keyPressEvent(QKeyEvent* e) {
    // m_ui.OnButton is the default button: Enter that no control took presses it.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_ui.OnButton->isEnabled() &&
        m_settingsView->onButtonIsDefault()) {
        m_ui.OnButton->click();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void TfrmGenerator::closeEvent(QCloseEvent* e) {
    // FormClose: stop at once and store the settings. A failure to store them is told once and
    // never keeps the window open.
    guarded([this] { m_core->stop(); });
    if (!WriteStoredSettings())
        showErrorBox(this, catalogueText(TextId::SettingsNotSaved).arg(m_settingsStore.filePath()));
    e->accept();
}

} // namespace tovin
