#include "TfrmGenerator.h"

#include "Catalogue.h"
#include "DeviceList.h"
#include "GeneratorCore.h"
#include "HelpSystem.h"
#include "LedShape.h"
#include "NumberReaders.h"
#include "TAboutBox.h"
#include "UpDown.h"
#include "WaveFormList.h"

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
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>

#include <exception>

namespace tovin {

TfrmGenerator::TfrmGenerator(GeneratorSetup setup, QWidget* parent)
    : QMainWindow(parent), m_toneFields(*this), m_outputPanel(*this),
      m_deviceNames(std::move(setup.deviceNames)),
      m_commandLineArgument(std::move(setup.commandLineArgument)) {
    setObjectName(QStringLiteral("frmGenerator"));
    // Single border, not resizable: system menu and minimise, no maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(catalogueText(TextId::ProductName));
    setWindowIcon(QIcon(QStringLiteral(":/tovinator.png")));
    buildControls();
    buildMenu();
    m_core = std::make_unique<GeneratorCore>(m_toneFields, m_outputPanel, std::move(setup.backend));
    ToneLogic::Hooks& hooks = m_core->logic.hooks();
    hooks.freqSliderChecked = [this] { return FreqSlider1->isChecked(); };
    hooks.setSliderPosition = [](int) {}; // the frequency slider window comes later
    hooks.showError = [this](const std::string& message) { showErrorBox(QString::fromStdString(message)); };
    bindEvents();
    FormCreate();
    // Centred on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(), size());
        place.moveCenter(screen->availableGeometry().center());
        move(place.topLeft());
    }
}

TfrmGenerator::~TfrmGenerator() {
    // The output's notifications must not reach controls that are being destroyed.
    m_core->audioOut.OnStart = nullptr;
    m_core->audioOut.OnStop = nullptr;
    m_core->audioOut.StopAtOnce();
}

void TfrmGenerator::FormCreate() {
    // 1. The glyphs, attached to the wave-form items as their pictures.
    const struct {
        const char* resource;
        const char* text;
    } waves[] = {{"SINE", "Sine"}, {"SQUARE", "Square"}, {"TRIANGULAR", "Triangular"}};
    for (const auto& w : waves) {
        WaveForm->addItem(QString::fromLatin1(w.text));
        WaveForm->setItemData(WaveForm->count() - 1, loadGlyph(QString::fromLatin1(w.resource)), GlyphRole);
    }
    WaveForm->setCurrentIndex(-1);
    // 2. German texts.
    applyGermanTexts();
    // 3. (The application-wide message hook that keeps the screen saver off arrives with the
    //    screen-saver option.)
    // 4. Height, and the lamp around the ON/OFF button.
    fitClientHeight();
    LED->setGeometry(OnButton->x() - 4, OnButton->y() - 4, OnButton->width() + 8, OnButton->height() + 8);
    // 5. Help file.
    help::setApplicationHelpFile(help::HelpFilePath());
    // 6. Sine and the constant page, chosen by code: no handler runs.
    WaveForm->setCurrentIndex(0);
    m_toneFields.setActivePage(TonePage::Constant);
    // 7. Devices.
    fillDeviceList();
    // 8. (Memory presets arrive with their own issue.)
    // 9. Stored settings: the first-start defaults for now, set by code without change handlers.
    //    Writing the check box runs its click handler only if the mark changes, as everywhere.
    FSList->setCurrentIndex(1);
    Buffers->setCurrentIndex(2);
    BufferSizeEdit->setCurrentIndex(2);
    cboSoundQuality->setCurrentIndex(1);
    WaveForm->setCurrentIndex(0);
    for (QAction* a : {Flashscreenwhenfinished1, DisableScreensaver, FreqSlider1})
        a->setChecked(false);
    m_toneFields.setChecked(ToneCheck::chkPositiveOffset, false);
    // 10. Resolution and sample rate.
    guarded([this] { m_core->output.applyOutputSettingsAtCreation(); });
    // 11. (A tone settings file named in m_commandLineArgument is loaded here by the tone settings
    //     files issue.)
    OnButton->setFocus();
}

void TfrmGenerator::fitClientHeight() {
    const int height = GroupBox4->geometry().bottom() + 1 + 20;
    clientArea->setFixedSize(clientArea->width(), height);
    // Not resizable: the window is the client area plus its menu bar.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

void TfrmGenerator::fillDeviceList() {
    const DeviceListModel model = deviceListFrom(m_deviceNames);
    WaveDevice->clear();
    for (const std::string& name : model.items)
        WaveDevice->addItem(QString::fromStdString(name));
    WaveDevice->setCurrentIndex(0);
    m_core->audioOut.setWaveDevice(WaveDevice->currentIndex() - 1);
    Label11->setVisible(!model.hideList);
    WaveDevice->setVisible(!model.hideList);
}

void TfrmGenerator::FormActivate() {
    const QString title =
        catalogueText(TextId::ProductName) + QLatin1Char(' ') + catalogueText(TextId::Version);
    QGuiApplication::setApplicationDisplayName(title);
    setWindowTitle(title);
    WaveDevice->setEnabled(true);
    Sweep->setEnabled(true);
    SignalType->setTabEnabled(SignalType->indexOf(Sweep), true);
    m_toneFields.setPulseControlsEnabled(PulsedOn->isChecked());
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
    guarded([this] { m_core->output.OnButtonClick(); });
}

void TfrmGenerator::btnFlashClick() {
    m_outputPanel.runFlash();
}

void TfrmGenerator::guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const ConversionError& e) {
        showErrorBox(QString::fromStdString(e.what()));
    } catch (const std::exception& e) {
        showErrorBox(QString::fromStdString(e.what()));
    } catch (...) {
        showErrorBox(QStringLiteral("Unbekannter Fehler"));
    }
}

void TfrmGenerator::showErrorBox(const QString& text) {
    QMessageBox box(QMessageBox::Critical, catalogueText(TextId::ProductName), text, QMessageBox::Ok, this);
    box.exec();
}

void TfrmGenerator::showMessageBox(const QString& text) {
    m_outputPanel.showMessage(text.toStdString());
}

bool TfrmGenerator::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(e);
}

void TfrmGenerator::keyPressEvent(QKeyEvent* e) {
    // OnButton is the default button: Enter that no control took presses it.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && OnButton->isEnabled()) {
        OnButton->click();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void TfrmGenerator::closeEvent(QCloseEvent* e) {
    // FormClose: stop at once. (Writing the stored settings arrives with the settings issue.)
    guarded([this] { m_core->output.stopsignal(); });
    e->accept();
}

} // namespace tovin
