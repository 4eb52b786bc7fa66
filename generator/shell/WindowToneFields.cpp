#include "WindowToneFields.h"

#include "TfrmGenerator.h"
#include "UpDown.h"
#include "WaveFormList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

namespace tovin {

namespace {
QLineEdit* edit(TfrmGenerator& w, ToneText field) {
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

QCheckBox* box(TfrmGenerator& w, ToneCheck check) {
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
    return edit(m_window, field)->text().toStdString();
}

void WindowToneFields::setText(ToneText field, const std::string& text) {
    edit(m_window, field)->setText(QString::fromStdString(text));
}

bool WindowToneFields::isChecked(ToneCheck check) const {
    return box(m_window, check)->isChecked();
}

void WindowToneFields::setChecked(ToneCheck check, bool checked) {
    box(m_window, check)->setChecked(checked);
}

TonePage WindowToneFields::activePage() const {
    return m_window.SignalType->currentWidget() == m_window.Sweep ? TonePage::Sweep : TonePage::Constant;
}

void WindowToneFields::setActivePage(TonePage page) {
    m_choosingPage = true;
    m_window.SignalType->setCurrentWidget(page == TonePage::Sweep ? m_window.Sweep : m_window.Constant);
    m_choosingPage = false;
}

int WindowToneFields::waveFormIndex() const {
    return m_window.WaveForm->currentIndex();
}

int WindowToneFields::waveDeviceIndex() const {
    return m_window.WaveDevice->currentIndex();
}

std::string WindowToneFields::bandwidthText() const {
    return m_window.FSList->currentIndex() < 0 ? std::string() : m_window.FSList->currentText().toStdString();
}

void WindowToneFields::setPulseControlsEnabled(bool enabled) {
    for (QWidget* w :
         {static_cast<QWidget*>(m_window.Pulses), static_cast<QWidget*>(m_window.DutyCycle),
          static_cast<QWidget*>(m_window.PulsesUpDown), static_cast<QWidget*>(m_window.DutyCycleUpDown)})
        w->setEnabled(enabled);
}

void WindowToneFields::setSweepControlsEnabled(bool enabled) {
    m_window.fInit->setEnabled(enabled);
    m_window.fFinal->setEnabled(enabled);
    m_window.Logarithmic->setEnabled(enabled);
}

} // namespace tovin
