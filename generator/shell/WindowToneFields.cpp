/*
 * Lets the engine read and write the main window's tone controls without keeping a copy of their
 * values: a read takes what the widget shows now, a write changes the widget and lets its signals
 * run. Two lookups turn the text and check enums into widgets. While a text or a page is being
 * written, a flag is up, so that a handler that runs inside the write can tell code from a user.
 */
#include "WindowToneFields.h"

#include "TfrmGeneratorUi.h"
#include "UpDown.h"
#include "WaveFormList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

namespace tovin {

namespace {
// An enumerator without a case here ends in nullptr, and text() and setText() use the result
// unchecked.
QLineEdit* edit(TfrmGeneratorUi& w, ToneText field) {
    switch (field) {
    case ToneText::fEdit:
        return w.fEdit;
    case ToneText::fInit:
        return w.fInit;
    case ToneText::fFinal:
        return w.fFinal;
    case ToneText::Duration:
        return w.Duration;
    case ToneText::Amplitude:
        return w.Amplitude;
    case ToneText::Pulses:
        return w.Pulses;
    case ToneText::DutyCycle:
        return w.DutyCycle;
    }
    return nullptr;
}

QCheckBox* box(TfrmGeneratorUi& w, ToneCheck check) {
    switch (check) {
    case ToneCheck::PulsedOn:
        return w.PulsedOn;
    case ToneCheck::chkLoop:
        return w.chkLoop;
    case ToneCheck::chkPositiveOffset:
        return w.chkPositiveOffset;
    case ToneCheck::Logarithmic:
        return w.Logarithmic;
    }
    return nullptr;
}
} // namespace

std::string WindowToneFields::text(ToneText field) const {
    return edit(m_ui, field)->text().toStdString();
}

void WindowToneFields::setText(ToneText field, const std::string& text) {
    // The handler of one text can set another. The inner call finds the flag already up and leaves
    // it alone, so it falls only when the outermost call is done.
    const bool outer = !m_writing;
    m_writing = true;
    edit(m_ui, field)->setText(QString::fromStdString(text));
    if (outer)
        m_writing = false;
}

bool WindowToneFields::isChecked(ToneCheck check) const {
    return box(m_ui, check)->isChecked();
}

void WindowToneFields::setChecked(ToneCheck check, bool checked) {
    box(m_ui, check)->setChecked(checked);
}

TonePage WindowToneFields::activePage() const {
    return m_ui.SignalType->currentWidget() == m_ui.Sweep ? TonePage::Sweep : TonePage::Constant;
}

void WindowToneFields::setActivePage(TonePage page) {
    m_choosingPage = true;
    m_ui.SignalType->setCurrentWidget(page == TonePage::Sweep ? m_ui.Sweep : m_ui.Constant);
    m_choosingPage = false;
}

int WindowToneFields::waveFormIndex() const {
    return m_ui.WaveForm->currentIndex();
}

int WindowToneFields::waveDeviceIndex() const {
    return m_ui.WaveDevice->currentIndex();
}

std::string WindowToneFields::bandwidthText() const {
    // With nothing selected the index is -1 and the result is an empty text.
    return m_ui.FSList->currentIndex() < 0 ? std::string() : m_ui.FSList->currentText().toStdString();
}

void WindowToneFields::setPulseControlsEnabled(bool enabled) {
    for (QWidget* w : {static_cast<QWidget*>(m_ui.Pulses), static_cast<QWidget*>(m_ui.DutyCycle),
                       static_cast<QWidget*>(m_ui.PulsesUpDown), static_cast<QWidget*>(m_ui.DutyCycleUpDown)})
        w->setEnabled(enabled);
}

void WindowToneFields::setSweepControlsEnabled(bool enabled) {
    m_ui.fInit->setEnabled(enabled);
    m_ui.fFinal->setEnabled(enabled);
    m_ui.Logarithmic->setEnabled(enabled);
}

} // namespace tovin
