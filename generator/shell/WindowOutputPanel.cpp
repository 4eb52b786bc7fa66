/*
 * Reads the output choices straight from the window's controls on each call and keeps no copy, so
 * a caller gets what is selected at that moment; writes go to the same borrowed widgets.
 */
#include "WindowOutputPanel.h"

#include "LedShape.h"
#include "TfrmGeneratorUi.h"

#include <QAction>
#include <QComboBox>

namespace tovin {

std::string WindowOutputPanel::buffersText() const {
    return m_ui.Buffers->currentText().toStdString();
}

std::string WindowOutputPanel::bufferSizeText() const {
    return m_ui.BufferSizeEdit->currentText().toStdString();
}

// Gives -1 when the list has no selection, so a caller must test it before using it as a position.
int WindowOutputPanel::soundQualityIndex() const {
    return m_ui.cboSoundQuality->currentIndex();
}

void WindowOutputPanel::setOutputSettingsEnabled(bool enabled) {
    for (QComboBox* list :
         {m_ui.FSList, m_ui.Buffers, m_ui.BufferSizeEdit, m_ui.WaveDevice, m_ui.cboSoundQuality})
        list->setEnabled(enabled);
}

void WindowOutputPanel::setLedRunning(bool running) {
    m_ui.LED->setBrushColor(running ? QColor(0, 255, 0) : QColor(255, 0, 0));
}

bool WindowOutputPanel::flashWhenFinished() const {
    return m_ui.Flashscreenwhenfinished1->isChecked();
}

bool WindowOutputPanel::freqSliderChecked() const {
    return m_ui.FreqSlider1->isChecked();
}

} // namespace tovin
