/*
 * Keeps the port and baud-rate choices together with a remembered copy, so Cancel can put back
 * what Ok last kept.
 */
#include "orvex/link/port_settings.h"

namespace orvex {

PortSettingsControls NewPortSettings(std::vector<std::string> ports) {
    PortSettingsControls controls;
    controls.Ports = std::move(ports);
    // -1 selects no port when the list is empty.
    controls.PortIndex = controls.Ports.empty() ? -1 : 0;
    // The third baud entry, which the tests show as 19200.
    controls.BaudRateIndex = 2;
    RememberPortSelections(controls);
    return controls;
}

void RememberPortSelections(PortSettingsControls &controls) {
    controls.RememberedPortIndex = controls.PortIndex;
    controls.RememberedBaudRateIndex = controls.BaudRateIndex;
}

void RestorePortSelections(PortSettingsControls &controls) {
    controls.PortIndex = controls.RememberedPortIndex;
    controls.BaudRateIndex = controls.RememberedBaudRateIndex;
}

} // namespace orvex
