// The sound options dialog, as the main window opens it and takes its values.
#include "TfrmGenerator.h"

#include "FrequencyLimits.h"
#include "GeneratorCore.h"
#include "StereoOptionsBox.h"
#include "TfrmSoundOptions.h"

#include <QCheckBox>

namespace tovin {

void TfrmGenerator::SoundOptions1Click() {
    // As before the other dialogs of the menus: the tone stops (and fades, with a ramp set), so the
    // options never change under a playing tone.
    guarded([this] { m_core->stop(); });
    if (!m_soundOptions) {
        m_soundOptions = new TfrmSoundOptions(this);
        m_stereoBox = new StereoOptionsBox(m_soundOptions);
        m_soundOptions->addGroup(m_stereoBox);
        // A beat the right ear of the tone on screen cannot play is marked.
        m_stereoBox->setRightEarCheck([this](const StereoOptions& options) {
            return QString::fromStdString(rejectedRightEarHint(m_toneFields, options));
        });
        m_gaplessBox = new QCheckBox(QStringLiteral("Lückenlose Sk&ripte"), m_soundOptions);
        m_gaplessBox->setObjectName(QStringLiteral("chkGaplessScripts"));
        m_gaplessBox->setAccessibleName(QStringLiteral("Lückenlose Skripte"));
        m_gaplessBox->setAccessibleDescription(QStringLiteral(
            "Spielt die Zeilen eines Skripts ohne Lücke hintereinander, Pausen genau so lang wie "
            "geschrieben"));
        m_gaplessBox->setToolTip(m_gaplessBox->accessibleDescription());
        m_soundOptions->addGroup(m_gaplessBox);
        connect(m_soundOptions, &QDialog::accepted, this, [this] {
            m_toneFields.setSignalOptions(m_soundOptions->signalOptions());
            setStereoOptions(m_stereoBox->options());
            setGaplessScripts(m_gaplessBox->isChecked());
            // A band-limited shape has a level of its own.
            refreshReadouts();
        });
    }
    m_soundOptions->showSignalOptions(m_toneFields.signalOptions());
    m_stereoBox->setOptions(stereoOptions());
    m_gaplessBox->setChecked(gaplessScripts());
    // Not a nested event loop: the window stays blocked by the dialog's modality, and a screen
    // reader that pressed the menu item gets its answer at once.
    m_soundOptions->open();
}

} // namespace tovin
