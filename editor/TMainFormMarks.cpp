// The editor window's names for screen readers, its help, and the marks of frequency fields that
// no bandwidth of the generator can play.
#include "FieldMark.h"
#include "FrequencyTexts.h"
#include "HelpWindow.h"
#include "NumberReaders.h"
#include "TMainForm.h"
#include "TabControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QUrl>

namespace tovin::editor {

namespace {
std::string bytes(const QString& text) {
    return text.toLocal8Bit().toStdString();
}

// Tone (0) and sweep (1) lines have a start frequency; only sweeps an end frequency.
bool lineRejected(const ScriptLineRecord& r) {
    if (r.Command != 0 && r.Command != 1)
        return false;
    if (frequencyTextRejected(r.InitFreq, kHighestSampleRate))
        return true;
    return r.Command == 1 && frequencyTextRejected(r.FinalFreq, kHighestSampleRate);
}
} // namespace

void TMainForm::nameControls() {
    Command->setAccessibleName(grpCommand->title());
    lblInitial->setBuddy(fInit);
    fInit->setAccessibleName(lblInitial->text());
    lblFinal->setBuddy(fFinal);
    fFinal->setAccessibleName(lblFinal->text());
    Duration->setAccessibleName(PeriodBox->title() + QStringLiteral(" in Sekunden"));
    lblPulses->setBuddy(Pulses);
    Pulses->setAccessibleName(QStringLiteral("Pulse pro Sekunde"));
    lblDutyCycle->setBuddy(DutyCycle);
    DutyCycle->setAccessibleName(lblDutyCycle->text() + QStringLiteral(" in Prozent"));
    barAmplitude->setAccessibleName(AmplitudeBox->title() + QStringLiteral("regler"));
    Amplitude->setAccessibleName(AmplitudeBox->title());
}

void TMainForm::markFrequencies() {
    const QString hint = QString::fromStdString(scriptFrequencyHint());
    const int command = m_doc.lineCount() > 0 ? Command->currentIndex() : -1;
    const bool initShown = command == 0 || command == 1;
    setFieldMarked(fInit, initShown && frequencyTextRejected(bytes(fInit->text()), kHighestSampleRate), hint);
    setFieldMarked(fFinal, command == 1 && frequencyTextRejected(bytes(fFinal->text()), kHighestSampleRate),
                   hint);
    QTabBar* bar = TabControl1->tabBar();
    for (int i = 0; i < m_doc.lineCount() && i < bar->count(); ++i)
        setTabMarked(bar, i, lineRejected(m_doc.element(i + 1)), hint);
}

void TMainForm::frequencyTyped(QLineEdit* field) {
    // Typing only clears a mark: a number half typed is not called wrong.
    if (fieldMarked(field) && !frequencyTextRejected(bytes(field->text()), kHighestSampleRate)) {
        try {
            IntlStrToFloat(bytes(field->text()));
            setFieldMarked(field, false);
            // The line is stored as it is typed; its tab clears once all its frequencies are allowed.
            const int line = m_doc.selectedIndex();
            if (line >= 0 && line < m_doc.lineCount() && !lineRejected(m_doc.element(line + 1)))
                setTabMarked(TabControl1->tabBar(), line, false);
        } catch (const ConversionError&) {
        }
    }
}

void TMainForm::Help1Click() {
    // The help file beside the program, shown in the program's help window.
    HelpWindow::instance()->showPage(QUrl::fromLocalFile(
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/pandrel/help/tovinator_de.html")));
}

} // namespace tovin::editor
