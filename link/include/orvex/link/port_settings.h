// The Port Settings window's two lists as a plain record: the machine's serial
// ports and the baud rates, with the selections it remembers each time it is
// shown so that Cancel can put them back.
#pragma once

#include <string>
#include <vector>

namespace orvex {

struct PortSettingsControls {
    std::vector<std::string> Ports; // as the system reports them
    int PortIndex = -1;             // -1: no port to select
    std::vector<std::string> BaudRates{"9600",  "14400", "19200", "38400",
                                       "56000", "57600", "115200"};
    int BaudRateIndex = 2; // 19200
    int RememberedPortIndex = -1, RememberedBaudRateIndex = 2;
};

// The lists at creation: the ports in the order given, the first one selected,
// and 19200 baud.
PortSettingsControls NewPortSettings(std::vector<std::string> ports);
// Showing the window: remember both selections.
void RememberPortSelections(PortSettingsControls &controls);
// Cancel: the selections remembered when the window was shown.
void RestorePortSelections(PortSettingsControls &controls);

} // namespace orvex
