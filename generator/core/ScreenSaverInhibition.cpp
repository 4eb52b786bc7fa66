/*
 * Combines two flags, output active and option checked, into one held state and calls the bus only
 * when that state flips, so an inhibit is not repeated before its uninhibit.
 */
#include "ScreenSaverInhibition.h"

namespace tovin {

ScreenSaverInhibition::ScreenSaverInhibition(ScreenSaverBus* bus, std::string application, std::string reason)
    : m_bus(bus), m_application(std::move(application)), m_reason(std::move(reason)) {}

ScreenSaverInhibition::~ScreenSaverInhibition() {
    // A non-null bus must outlive this object, since update() releases a held inhibition here.
    m_outputActive = false;
    update();
}

void ScreenSaverInhibition::setOutputActive(bool active) {
    m_outputActive = active;
    update();
}

void ScreenSaverInhibition::setOptionChecked(bool checked) {
    m_optionChecked = checked;
    update();
}

void ScreenSaverInhibition::update() {
    const bool wanted = m_outputActive && m_optionChecked;
    if (wanted == m_held)
        return;
    m_held = wanted;
    if (!m_bus)
        return;
    if (wanted)
        m_bus->inhibit(m_application, m_reason);
    else
        m_bus->uninhibit();
}

} // namespace tovin
