// The Communication window's rules on its control record (chaotic grid, step
// fields, clock, output file name, placement) and the Port Settings lists.
#include "orvex/link/connection_controls.h"
#include "orvex/link/port_settings.h"

#include <gtest/gtest.h>

namespace orvex {
namespace {

TEST(ConnectionControls, ChaoticGridClearsAndLocksTheLinesAndSteps) {
    ConnectionControls c;
    c.MinProfile.Text = "2";
    c.MaxProfile.Text = "5";
    c.XStep.Text = "2.5";
    c.MinStationLabel = "something else";
    SetChaoticGrid(c, true);
    EXPECT_EQ(c.MinProfile.Text, "0");
    EXPECT_EQ(c.MaxProfile.Text, "0");
    EXPECT_EQ(c.XStep.Text, "2.5");
    for (const SpinEditState *f : {&c.MinProfile, &c.MaxProfile, &c.XStep, &c.YStep})
        EXPECT_FALSE(f->Enabled);
    EXPECT_TRUE(c.MinStation.Enabled && c.MaxStation.Enabled);
    EXPECT_EQ(c.MinStationLabel, "Min Station");
    SetChaoticGrid(c, false);
    EXPECT_EQ(c.MinProfile.Text, "0");
    EXPECT_EQ(c.MaxProfile.Text, "0");
    for (const SpinEditState *f : {&c.MinProfile, &c.MaxProfile, &c.XStep, &c.YStep})
        EXPECT_TRUE(f->Enabled);
    EXPECT_EQ(c.MaxStationLabel, "Max Station");
}

// StepFieldOnExit keeps the typed text only when it reads as a number of at least 0.1 with the
// given decimal separator; anything else brings back the text the field held on entry.
TEST(ConnectionControls, StepFieldOnLeaving) {
    struct Case {
        const char *text, *onEntry;
        char separator;
        const char *result;
    };
    const Case cases[] = {
        {"abc", "1.5", '.', "1.5"}, {"0.05", "1.5", '.', "1.5"}, {"0.1", "1.5", '.', "0.1"},
        {"", "2", '.', "2"},        {"3,25", "2", ',', "3,25"},  {"3.25", "2", ',', "2"},
        {"-1", "2", '.', "2"},      {" 7 ", "2", '.', " 7 "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StepFieldOnExit(c.text, c.onEntry, c.separator), c.result) << c.text;
}

// StepFieldSpin moves by 0.1 and writes the result with the given separator ("1,5" up gives
// "1,6"). Down never goes below 0.1: "0.2" gives "0.1" and "0.1" stays. A value already under the
// floor ("0.05") or not a number ("x") comes back unchanged.
TEST(ConnectionControls, StepFieldSpinButtons) {
    struct Case {
        const char *text;
        bool up;
        char separator;
        const char *result;
    };
    const Case cases[] = {
        {"0.1", false, '.', "0.1"}, {"0.05", false, '.', "0.05"}, {"0.2", false, '.', "0.1"},
        {"1", true, '.', "1.1"},    {"0.2", true, '.', "0.3"},    {"1,5", true, ',', "1,6"},
        {"2", false, '.', "1.9"},   {"x", true, '.', "x"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StepFieldSpin(c.text, c.up, c.separator), c.result) << c.text << c.up;
}

// The text is hour:minute/day.month.year with two digits for each part but the year, which is
// printed with as many digits as it has (a three-digit year gives "01.01.999").
TEST(ConnectionControls, ClockText) {
    struct Case {
        int year, month, day, hour, minute;
        const char *text;
    };
    const Case cases[] = {{2006, 3, 7, 9, 5, "09:05/07.03.2006"},
                          {2026, 12, 31, 23, 59, "23:59/31.12.2026"},
                          {999, 1, 1, 0, 0, "00:00/01.01.999"}};
    for (const Case &c : cases) {
        std::tm t{};
        t.tm_year = c.year - 1900;
        t.tm_mon = c.month - 1;
        t.tm_mday = c.day;
        t.tm_hour = c.hour;
        t.tm_min = c.minute;
        EXPECT_EQ(SiteClockText(t), c.text);
    }
    // A four-digit year fills the 16 characters of "HH:MM/DD.MM.YYYY", so the current time gives
    // that length.
    EXPECT_EQ(SiteClockTextNow().size(), 16u);
}

// With filter index 1 the chosen name gets ".kav" in place of its last extension, or added when it
// has none; another filter or a cancelled dialog (nullopt) yields nullopt, leaving the field
// unchanged.
TEST(ConnectionControls, OutputFileTakesTheKavExtension) {
    struct Case {
        std::optional<std::string> chosen;
        int filterIndex;
        std::optional<std::string> field;
    };
    const Case cases[] = {
        {"/data/survey.dat", 1, "/data/survey.kav"},
        {"/data/survey", 1, "/data/survey.kav"},
        {"/data.d/survey.old.dat", 1, "/data.d/survey.old.kav"},
        {"/data/survey.dat", 2, std::nullopt},
        {std::nullopt, 1, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(OutputFileFromDialog(c.chosen, c.filterIndex), c.field)
            << c.chosen.value_or("(cancelled)");
}

// The top-left corner is half the leftover space: (1280 - 555) / 2 = 362.5 gives 362 and (800 -
// 296) / 2 = 252, so halves round to the even neighbour.
TEST(ConnectionControls, PlacementOnTheScreenAndBesideTheWindow) {
    EXPECT_EQ(CentredOnScreen(1280, 800, 555, 296), (WindowPoint{362, 252}));
    EXPECT_EQ(CentredOnScreen(1280, 801, 555, 296), (WindowPoint{362, 252})); // 252.5 to even
    EXPECT_EQ(CentredOnScreen(1281, 800, 555, 296), (WindowPoint{363, 252})); // 363.0
    // Docking puts the left edge at left + width (100 + 555 = 655) and keeps the top.
    EXPECT_EQ(DockedAtRightEdge(100, 50, 555), (WindowPoint{655, 50}));
}

// With no ports PortIndex is -1; the baud list still exists and starts at 19200. Remember runs
// when the dialog is shown and Restore on Cancel, which returns to the last remembered choices.
TEST(PortSettings, ListsAndCancel) {
    PortSettingsControls none = NewPortSettings({});
    EXPECT_TRUE(none.Ports.empty());
    EXPECT_EQ(none.PortIndex, -1);
    EXPECT_EQ(none.BaudRates[none.BaudRateIndex], "19200");

    PortSettingsControls p = NewPortSettings({"ttyS0", "ttyUSB0"});
    EXPECT_EQ(p.PortIndex, 0);
    // Of the seven rates, index 2 is the default 19200 and index 6 is 115200.
    EXPECT_EQ(p.BaudRates.size(), 7u);
    RememberPortSelections(p); // shown
    p.PortIndex = 1;
    p.BaudRateIndex = 6;
    RestorePortSelections(p); // Cancel
    EXPECT_EQ(p.PortIndex, 0);
    EXPECT_EQ(p.BaudRateIndex, 2);
    p.PortIndex = 1;
    p.BaudRateIndex = 6;
    // Remembering again after Ok makes the new choices the ones a later Cancel goes back to.
    RememberPortSelections(p); // Ok, then shown again
    RestorePortSelections(p);
    EXPECT_EQ(p.PortIndex, 1);
    EXPECT_EQ(p.BaudRates[p.BaudRateIndex], "115200");
}

} // namespace
} // namespace orvex
