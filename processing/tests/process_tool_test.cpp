// The headless front end: flags, exit status, what it prints.
#include "orvex/testing/run_tool.h"
#include "orvex/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Outcome = orvex::testing::ToolOutcome;

// Each test gets a fresh ScratchDir. Run launches the built orvex-process and captures its stderr
// into stderr.txt in that directory, returning the exit status with out and err.
class ProcessTool : public ::testing::Test {
protected:
    Outcome Run(const std::string &arguments) {
        // A run that waits on a pipe would otherwise hang the suite.
        return orvex::testing::RunTool("timeout 60 " + std::string(ORVEX_BIN_DIR) +
                                           "/orvex-process " + arguments,
                                       dir / "stderr.txt");
    }
    // The trailing slash lets file names be appended directly.
    const std::string demo = std::string(ORVEX_DATA_DIR) + "/demo/";
    orvex::testing::ScratchDir dir;
};

TEST_F(ProcessTool, MapOfTheDemoSurveyWithItsCalibrationBesideTheProgram) {
    // The output name encodes the units and a two-digit frequency: cond with --freq 3 gives "CON"
    // and "f03".
    const Outcome o = Run(demo + "demo.kav --units cond --freq 3 --out " + dir.path().string());
    EXPECT_EQ(o.status, 0) << o.err;
    // Stdout lists each written file, one per line, then the completion message.
    EXPECT_EQ(o.out,
              dir / "demo_CON_Mod_Surf_f03.dat" + "\nData Processing is Successfully Completed!\n");
    EXPECT_EQ(o.err, "");
}

// Requests the tool cannot honour are reported on stderr while the run still succeeds.
TEST_F(ProcessTool, SectionBatchAndTheRulesItReports) {
    const Outcome o = Run(demo +
                          "demo.kav --across 48 --all --format sounding --x-mirror "
                          "--units signal --phase-correction off --section-freqs 1,14 "
                          "--log-file --out " +
                          dir.path().string());
    EXPECT_EQ(o.status, 0) << o.err;
    // --across 48 with --all yields stations 48 and 49, named with four digits ("st0048"). With
    // --log-file, each .dat is followed by its .log.
    EXPECT_EQ(o.out, dir / "demo_ADC_Mod_Tabl_st0048.dat" + "\n" +
                         dir / "demo_ADC_Mod_Tabl_st0048.log" + "\n" +
                         dir / "demo_ADC_Mod_Tabl_st0049.dat" + "\n" +
                         dir / "demo_ADC_Mod_Tabl_st0049.log" +
                         "\nData Processing is Successfully Complited!\n");
    EXPECT_NE(o.err.find("\"Phase Correction\" is locked on"), std::string::npos) << o.err;
    EXPECT_NE(o.err.find("\"X Mirror\" is not available"), std::string::npos) << o.err;
}

// Usage errors exit 2, failed runs exit 1. The last case succeeds with only a warning.
TEST_F(ProcessTool, ExitStatusOfUsageErrorsAndFailedRuns) {
    struct Case {
        std::string arguments;
        int status;
        const char *error;
    };
    const Case cases[] = {
        {"", 2, "no survey given"},
        {demo + "demo.kav --units volts", 2, "--units takes signal|cond|res|ppm"},
        {demo + "demo.kav --units ppm --component phase", 2, "do not offer"},
        {demo + "demo.kav --freq 15", 2, "--freq takes 1 to 14"},
        {demo + "demo.kav --along 3 --freq 2", 2, "belong to maps"},
        {demo + "demo.kav --all --out " + dir / "x.dat", 2, "names the folder"},
        {demo + "missing.kav", 1, "missing.kav"},
        {demo + "demo.kav --calibration-dir " + dir.path().string() + " --out " +
             dir.path().string(),
         1,
         "(record 1, channel 1: the field transform found no conductivity: Unable to achieve "
         "desired tolerance. If this error"},
        {demo + "demo.kav --stations 10:5 --out " + dir.path().string(), 1,
         "The last station (5) lies before the first (10)"},
        {demo + "demo.kav --units signal --calibration-dir " + dir.path().string() + " --out " +
             dir.path().string(),
         0, "Ini File 'Orvex.ini' Does not exist! You should restore it!"},
    };
    for (const Case &c : cases) {
        const Outcome o = Run(c.arguments);
        EXPECT_EQ(o.status, c.status) << c.arguments << "\n" << o.err;
        EXPECT_NE(o.err.find(c.error), std::string::npos) << c.arguments << "\n" << o.err;
        // The library's advice on its own tuning is no use to an operator.
        const size_t message = o.err.find("orvex-process: ");
        if (message != std::string::npos) {
            EXPECT_EQ(o.err.find("TOL", message), std::string::npos) << o.err;
        }
    }
    // A missing calibration names the path that was searched.
    EXPECT_NE(Run(demo + "demo.kav --units signal --calibration-dir " + dir.path().string() +
                  " --out " + dir.path().string())
                  .err.find("\"" + dir / "Orvex_Kav#9.ini\" was not found"),
              std::string::npos);
}

// No run writes over a file it reads, and none waits on a pipe or reads a
// device without end: each is refused with the file named, and the file is
// left as it was.
TEST_F(ProcessTool, InputsAreNeitherOverwrittenNorWaitedOn) {
    // Every refused run targets copies in the scratch directory, so their contents can be compared
    // afterwards.
    const std::string survey = dir / "line.kav";
    const std::string raw = orvex::ReadWholeFile(demo + "demo.kav");
    orvex::WriteWholeFile(survey, raw);
    orvex::WriteWholeFile(dir / "Orvex_Kav#9.ini", orvex::ReadWholeFile(demo + "Orvex_Kav#9.ini"));
    // An empty coordinate file has no leading record count.
    orvex::WriteWholeFile(dir / "empty.crd", "");
    const std::string points = orvex::ReadWholeFile(demo + "demo_chaotic.crd");
    orvex::WriteWholeFile(dir / "points.crd", points);
    // A named pipe blocks a reader until a writer opens it, which is why Run wraps each call in
    // timeout. The assertion stops the test if the pipe cannot be made.
    ASSERT_EQ(::mkfifo((dir / "pipe.kav").c_str(), 0600), 0);
    // The prefix ends with "--coord-file ", so each case appends the coordinate path.
    const std::string chaotic = demo + "demo_chaotic.kav --freq 2 --coord-file ";
    struct Case {
        std::string arguments;
        const char *error;
    };
    const Case cases[] = {
        {survey + " --out " + survey, "is the survey data file"},
        {survey + " --calibration-dir " + dir.path().string() + " --out " + dir / "Orvex_Kav#9.ini",
         "is the calibration file"},
        {survey + " --log-file --out " + dir / "line.log", "Two outputs of this run"},
        {dir / "pipe.kav", "it is a named pipe"},
        {chaotic + "/dev/zero --out " + dir.path().string(), "It is a character device"},
        {chaotic + dir / "pipe.kav --out " + dir.path().string(), "It is a named pipe"},
        {chaotic + dir / "empty.crd --out " + dir.path().string(),
         "does not begin with its number of records"},
        {chaotic + dir / "points.crd --out " + dir / "points.crd", "is the coordinate file"},
    };
    for (const Case &c : cases) {
        // Each case starts with the calibration directory set to the program's own folder. The
        // second case names a different calibration directory later on the same command line.
        const Outcome o =
            Run("--calibration-dir " + std::string(ORVEX_BIN_DIR) + " " + c.arguments);
        // Every case in this table is refused with status 1.
        EXPECT_EQ(o.status, 1) << c.arguments << "\n" << o.err;
        EXPECT_NE(o.err.find(c.error), std::string::npos) << c.arguments << "\n" << o.err;
    }
    // The outputs that were refused must not have touched their inputs.
    EXPECT_EQ(orvex::ReadWholeFile(survey), raw);
    EXPECT_EQ(orvex::ReadWholeFile(dir / "points.crd"), points);
}

TEST_F(ProcessTool, HelpDocumentsEveryFlag) {
    const Outcome o = Run("--help");
    EXPECT_EQ(o.status, 0);
    // This is a substring check, so a flag also counts as found inside a longer flag's name.
    for (const char *flag : {"--map",          "--along",       "--across",
                             "--freq",         "--stations",    "--lines",
                             "--all",          "--units",       "--component",
                             "--format",       "--signal-type", "--phase-correction",
                             "--by-current",   "--by-freq",     "--subtract-zero",
                             "--log10",        "--volt-limits", "--app-limits",
                             "--filter",       "--scale-coefs", "--x-step",
                             "--y-step",       "--depth-scale", "--x-mirror",
                             "--y-mirror",     "--xy-change",   "--section-freqs",
                             "--coord-type",   "--coord-file",  "--log-file",
                             "--current-file", "--out",         "--calibration-dir"})
        EXPECT_NE(o.out.find(flag), std::string::npos) << flag;
}

} // namespace
