// The sound options dialog, as the main window opens it and takes its values.
#include "TfrmGenerator.h"

#include "GeneratorCore.h"
#include "TfrmSoundOptions.h"

namespace tovin {

void TfrmGenerator::SoundOptions1Click() {
    // As before the other dialogs of the menus: the tone stops (and fades, with a ramp set), so the
    // options never change under a playing tone.
    guarded([this] { m_core->stop(); });
    if (!m_soundOptions) {
        m_soundOptions = new TfrmSoundOptions(this);
        connect(m_soundOptions, &QDialog::accepted, this,
                [this] { m_toneFields.setSignalOptions(m_soundOptions->signalOptions()); });
    }
    m_soundOptions->showSignalOptions(m_toneFields.signalOptions());
    // Not a nested event loop: the window stays blocked by the dialog's modality, and a screen
    // reader that pressed the menu item gets its answer at once.
    m_soundOptions->open();
}

} // namespace tovin
