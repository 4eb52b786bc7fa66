// The main window's side of the frequency slider window and the finish flash.
#include "GeneratorCore.h"
#include "TfrmFlash.h"
#include "TfrmGenerator.h"

#include <QAction>
#include <QLineEdit>

namespace tovin {

void TfrmGenerator::FreqSlider1Click() {
    // The menu item has toggled its check mark itself.
    if (!m_slider)
        return;
    if (m_ui.FreqSlider1->isChecked()) {
        m_toneFields.setActivePage(TonePage::Constant);
        m_slider->moveToFrequencyText(m_ui.fEdit->text().toStdString());
        m_slider->show();
    } else {
        m_slider->hide();
    }
}

void TfrmGenerator::runFlash() {
    if (m_flash)
        m_flash->flash();
}

// Until the slider window exists (creation, restored settings) the core's requests to it are
// dropped; it is detached again when it goes.
void TfrmGenerator::setFrequencySlider(TfrmFrequencySlider* slider) {
    if (m_slider)
        disconnect(m_slider, &QObject::destroyed, this, nullptr);
    m_slider = slider;
    m_core->attachSlider(slider ? &slider->display() : nullptr);
    if (slider)
        connect(slider, &QObject::destroyed, this, [this] { m_core->attachSlider(nullptr); });
}

std::string TfrmGenerator::frequencyText() const {
    return m_ui.fEdit->text().toStdString();
}

void TfrmGenerator::setFrequencyText(const std::string& text) {
    // Set as text: its change handler runs, as with typing.
    m_ui.fEdit->setText(QString::fromStdString(text));
}

void TfrmGenerator::selectConstantPage() {
    m_toneFields.setActivePage(TonePage::Constant);
}

std::int32_t TfrmGenerator::sampleRate() const {
    return m_core->sampleRate();
}

void TfrmGenerator::FSListChange() {
    m_core->bandwidthChosen();
}

void TfrmGenerator::frequencySliderClosed() {
    m_ui.FreqSlider1->setChecked(false);
}

} // namespace tovin
