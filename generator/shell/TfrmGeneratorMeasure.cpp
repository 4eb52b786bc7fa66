// The frequency response measurement, as the main window opens it.
#include "TfrmGenerator.h"

#include "AlsaBackend.h"
#include "GeneratorCore.h"
#include "Startup.h"
#include "TfrmMeasure.h"

namespace tovin {

void TfrmGenerator::MeasureResponse1Click() {
    // The measurement plays through the sound card itself: the tone stops first, as before the
    // other dialogs of the menus.
    guarded([this] { m_core->stop(); });
    if (!m_measure)
        m_measure = new TfrmMeasure(
            m_devices, captureDevices(),
            // Shown by the sound server's mixer as the generator's own stream.
            [] { return makeAlsaBackend(generatorStreamIdentity()); }, this);
    m_measure->setCalibrations(calibrations());
    // Window-modal, as the sound options: no tone can start in the window while it measures.
    m_measure->setWindowModality(Qt::WindowModal);
    m_measure->open();
}

} // namespace tovin
