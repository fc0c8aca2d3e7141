/*
 * Implements the rules declared for the Communication window's control record. Every function
 * works only on its arguments except SiteClockTextNow, which reads the system clock.
 */
#include "orvex/link/connection_controls.h"

#include "orvex/format.h"
#include "orvex/text.h"

#include <cmath>
#include <cstdio>

namespace orvex {

void SetChaoticGrid(ConnectionControls &controls, bool checked) {
    controls.ChaoticGrid = checked;
    if (checked) {
        controls.MinProfile.Text = "0";
        controls.MaxProfile.Text = "0";
    }
    // The steps are disabled along with the line fields. Unchecking re-enables them but does not
    // restore the texts that checking set to "0".
    for (SpinEditState *field :
         {&controls.MinProfile, &controls.MaxProfile, &controls.XStep, &controls.YStep})
        field->Enabled = !checked;
    controls.MinStationLabel = "Min Station";
    controls.MaxStationLabel = "Max Station";
}

std::string StepFieldOnExit(const std::string &text, const std::string &onEntry, char separator) {
    double value = 0;
    // An unparsable text or one below 0.1, such as "0.05", falls back to the text the field held
    // on entry.
    if (!TryParseReal(text, separator, value) || value < kStepMinimum) return onEntry;
    return text;
}

std::string StepFieldSpin(const std::string &text, bool up, char separator) {
    double value = 0;
    if (!TryParseReal(text, separator, value)) return text;
    if (up)
        value += kStepIncrement;
    else if (value > kStepMinimum)
        value -= kStepIncrement;
    else
        return text;
    return FormatGeneral(value, separator);
}

std::string SiteClockText(const std::tm &local) {
    char text[40];
    // tm_mon counts from 0 and tm_year from 1900, hence the offsets.
    std::snprintf(text, sizeof text, "%02d:%02d/%02d.%02d.%d", local.tm_hour, local.tm_min,
                  local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    return text;
}

std::string SiteClockTextNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return SiteClockText(local);
}

std::optional<std::string> OutputFileFromDialog(const std::optional<std::string> &chosen,
                                                int chosenFilterIndex) {
    // The filter index is 1-based, so 1 is the .kav type.
    if (!chosen || chosenFilterIndex != 1) return std::nullopt;
    return ChangeExtension(*chosen, ".kav");
}

WindowPoint CentredOnScreen(int screenW, int screenH, int w, int h) {
    // For a 1920-wide screen and a 555-wide window, 960 - 277.5 = 682.5 rounds to even, giving
    // 682.
    return {static_cast<int>(std::nearbyint(screenW / 2.0 - w / 2.0)),
            static_cast<int>(std::nearbyint(screenH / 2.0 - h / 2.0))};
}

} // namespace orvex
