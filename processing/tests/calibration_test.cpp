/*
 * Checks how one device's calibration file is read into a shared array of calibration sets. Each
 * case writes an INI-style file into a temporary folder named after the process id and reads it
 * with ReadCalibration. It then checks the values stored in that device's set and the warnings
 * gathered by the scripted prompts. Keys that are missing or cannot be parsed fall back to 1, and
 * each read gathers its problems into a single warning that names the file, section, key and text.
 */
#include "orvex/errors.h"
#include "orvex/files.h"
#include "orvex/processing/calibration.h"
#include "orvex/prompts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace orvex;

namespace {

class CalibrationFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps concurrent runs from sharing one folder, and TearDown removes the
        // folder with everything written into it.
        folder = std::filesystem::temp_directory_path() /
                 ("orvex-calibration-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        // A fresh set array for each case, so values read in one case never leak into the next.
        sets = std::make_unique<TKavCalibrationSets>();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // Writes under the name CalibrationFileName gives for the device, which is the name Read looks
    // up.
    void Write(int device, const std::string &text) {
        WriteWholeFile((folder / CalibrationFileName(device)).string(), text);
    }
    // separator is the decimal separator values are parsed with; files written with decimal commas
    // are read with ','.
    void Read(int device, char separator = '.') {
        ReadCalibration(*sets, device, CalibrationFileName(device), folder.string() + "/",
                        separator, prompts);
    }
    std::filesystem::path folder;
    std::unique_ptr<TKavCalibrationSets> sets;
    ScriptedPrompts prompts;
};

TEST_F(CalibrationFile, MissingKeysTakeTheirDefaultsAndKeysAreMatchedWithoutCase) {
    std::string text = "[frequencies]\r\n";
    for (int k = 1; k <= 14; ++k)
        text += (k == 5 ? "F05" : "f" + std::to_string(k)) + "=" + std::to_string(k) + ",5\r\n";
    // Section [R] and key NT differ in case from the names looked up. r2 holds text, rt is absent
    // and GF3 is empty, so each one tests a different fallback.
    text += "[R]\r\nR1 = 1,25\r\nr2=oops\r\nNT=10\r\n[GainFactor]\r\nGF3=\r\n";
    Write(9, text);
    (*sets)[9].AirCurrent[2] = 7; // derived at each run, never read
    Read(9, ',');

    const TKavCalibration &set = (*sets)[9];
    EXPECT_DOUBLE_EQ(set.Frequencies[1], 1.5);
    EXPECT_DOUBLE_EQ(set.Frequencies[14], 14.5);
    EXPECT_DOUBLE_EQ(set.Frequencies[5], 1.0) << "F05 is not the key F5";
    EXPECT_DOUBLE_EQ(set.r1, 1.25);
    EXPECT_DOUBLE_EQ(set.r2, 1.0) << "not a number";
    EXPECT_DOUBLE_EQ(set.rt, 1.0) << "missing";
    EXPECT_EQ(set.nt, 10);
    for (int k = 1; k <= 14; ++k) {
        EXPECT_DOUBLE_EQ(set.GainFactor[k], 1.0);
        EXPECT_DOUBLE_EQ(set.XPrimary[k], 1.0);
        EXPECT_DOUBLE_EQ(set.IAir[k], 1.0);
        EXPECT_DOUBLE_EQ(set.M2[k], 1.0);
    }
    // AirCurrent is not among the keys read, so the value planted before the read survives it.
    EXPECT_DOUBLE_EQ(set.AirCurrent[2], 7);
    ASSERT_EQ(prompts.messages.size(), 1u) << "r2=oops is reported, the empty GF3 is not";
    // The report names the section [r] although the file wrote [R].
    EXPECT_NE(prompts.messages[0].text.find("[r] r2 = oops"), std::string::npos);
}

// Values that are not numbers keep their fallback and are reported with the
// file, the section, the key and the text, so no run trusts them unawares.
TEST_F(CalibrationFile, ValuesThatAreNotNumbersAreReportedWithFileSectionAndKey) {
    struct Case {
        const char *line; // in section [GainFactor], or [r] for nt
        char separator;
        const char *reported; // nullptr: read without a word
    };
    // A comma in a point-separated file, a point in a comma-separated one, nan, inf, the
    // overflowing 1e400 and plain text are all rejected; only an empty value passes silently.
    const Case cases[] = {
        {"GF5=0,5", '.', "[GainFactor] GF5 = 0,5"},
        {"GF5=0.5", ',', "[GainFactor] GF5 = 0.5"},
        {"GF5=nan", '.', "[GainFactor] GF5 = nan"},
        {"GF5=inf", '.', "[GainFactor] GF5 = inf"},
        {"GF5=1e400", '.', "[GainFactor] GF5 = 1e400"},
        {"GF5=five", '.', "[GainFactor] GF5 = five"},
        {"GF5=0.5", '.', nullptr},
        {"GF5=", '.', nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // Every file also carries nt=9999999999, beyond the range of an int. Each read therefore
        // yields exactly one warning, which lists that value and, when it is bad, the gain line
        // too.
        Write(9, std::string("[GainFactor]\n") + c.line + "\n[r]\nnt=9999999999\n");
        prompts.messages.clear();
        Read(9, c.separator);
        ASSERT_EQ(prompts.messages.size(), 1u);
        const MessageRequest &shown = prompts.messages[0];
        EXPECT_EQ(shown.type, MessageType::Warning);
        EXPECT_NE(shown.text.find("\"" + (folder / "Orvex_Kav#9.ini").string() + "\""),
                  std::string::npos)
            << shown.text;
        EXPECT_NE(shown.text.find("[r] nt = 9999999999"), std::string::npos) << "out of range";
        EXPECT_EQ(shown.text.find("[GainFactor]") != std::string::npos, c.reported != nullptr)
            << shown.text;
        if (c.reported) {
            EXPECT_NE(shown.text.find(c.reported), std::string::npos) << shown.text;
        }
        // line[4] is the first character after "GF5=": a good 0.5 is stored, while an empty value
        // or any reported one keeps the fallback 1.
        EXPECT_DOUBLE_EQ((*sets)[9].GainFactor[5], c.reported ? 1.0 : (c.line[4] ? 0.5 : 1.0));
        EXPECT_EQ((*sets)[9].nt, 1);
    }
}

TEST_F(CalibrationFile, MissingFileWarnsOnceAndReadsAllOnes) {
    // No file is written. The warning text names Orvex.ini, while the details carry the full path
    // of the device's own file.
    Read(9);
    ASSERT_EQ(prompts.Texts(), std::vector<std::string>{
                                   "Ini File 'Orvex.ini' Does not exist! You should restore it!"});
    EXPECT_EQ(prompts.messages[0].type, MessageType::Warning);
    EXPECT_EQ(prompts.messages[0].buttons, unsigned{ButtonOk});
    EXPECT_EQ(prompts.messages[0].details, "The calibration file \"" +
                                               (folder / "Orvex_Kav#9.ini").string() +
                                               "\" was not found.");
    EXPECT_DOUBLE_EQ((*sets)[9].CurrentCoef[7], 1.0);
    EXPECT_EQ((*sets)[9].nt, 1);
}

TEST_F(CalibrationFile, EachDeviceFillsOnlyItsOwnSet) {
    EXPECT_EQ(CalibrationFileName(0), "Orvex_Kav#0.ini");
    EXPECT_EQ(CalibrationFileName(100), "Orvex_Kav#100.ini");
    Write(0, "[Frequencies]\nF1=3\n");
    Write(100, "[Frequencies]\nF1=4\n");
    Read(0);
    Read(100);
    EXPECT_DOUBLE_EQ((*sets)[0].Frequencies[1], 3);
    EXPECT_DOUBLE_EQ((*sets)[100].Frequencies[1], 4);
    // Sets that were never read hold zeros, so the fallback 1 comes from reading and not from
    // construction.
    EXPECT_DOUBLE_EQ((*sets)[50].Frequencies[1], 0) << "a set never read holds zeros";
    // Devices 0 to 100 are accepted, while 101 and -1 throw RangeError.
    EXPECT_THROW(Read(101), RangeError);
    EXPECT_THROW(Read(-1), RangeError);
    EXPECT_TRUE(prompts.messages.empty()) << "an out-of-range device is refused before any file";
}

} // namespace
