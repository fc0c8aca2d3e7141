// How the programs start from a terminal: --help answers, a missing display is
// said in words, and the toolkit's root-run warning does not reach the user.
#include "orvex/testing/run_tool.h"
#include "orvex/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using orvex::testing::RunTool;

// Each test gets its own scratch folder, and bin ends in a slash so a program name can be appended
// straight to it.
class Start : public ::testing::Test {
protected:
    orvex::testing::ScratchDir scratch;
    const std::string bin = std::string(ORVEX_BIN_DIR) + "/";
    // The path passed to RunTool with every command; it lies in the scratch folder, so each test
    // keeps its own file.
    std::string Err() const { return (scratch.path() / "err.txt").string(); }
};

TEST_F(Start, HelpPrintsUsageAndStartsNothing) {
    struct Case {
        std::string command;
        const char *usage;
    };
    // orvex runs with both display variables removed, so --help must answer before any display is
    // needed; orvex-make-demo runs inside the scratch folder, so a folder made from the flag would
    // show up in the check below.
    const Case cases[] = {
        {"env -u DISPLAY -u WAYLAND_DISPLAY " + bin + "orvex --help", "Usage: orvex"},
        {"cd " + scratch.path().string() + " && " + bin + "orvex-make-demo --help",
         "Usage: orvex-make-demo"},
        {bin + "orvex-render --help", "usage: orvex-render"},
    };
    for (const Case &c : cases) {
        const auto outcome = RunTool(c.command, Err());
        EXPECT_EQ(outcome.status, 0) << c.command << "\n" << outcome.err;
        // rfind with position 0 only matches at the start, so this checks that the output begins
        // with the usage line.
        EXPECT_EQ(outcome.out.rfind(c.usage, 0), 0u) << outcome.out;
    }
    // No folder named after the flag.
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "--help"));
    // An unknown flag ends with status 2, apart from the 0 that --help gives.
    EXPECT_EQ(RunTool(bin + "orvex-make-demo --bogus", Err()).status, 2);
}

TEST_F(Start, WithoutADisplayTheWorkbenchSaysSo) {
    // All three variables are removed, so the toolkit has no platform to pick.
    const auto outcome =
        RunTool("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + bin + "orvex", Err());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("orvex: no display to show the workbench on"), std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("orvex-process"), std::string::npos);
}

TEST_F(Start, TheRuntimeFolderWarningDoesNotReachTheUser) {
    const std::string picture = (scratch.path() / "main.png").string();
    // The runtime folder variable is removed while the offscreen platform still lets orvex start;
    // timeout stops the run after 60 seconds, and the screenshot goes into the scratch folder.
    const auto outcome = RunTool("env -u XDG_RUNTIME_DIR QT_QPA_PLATFORM=offscreen timeout 60 " +
                                     bin + "orvex --screenshot " + picture,
                                 Err());
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The toolkit's warning names the variable, so the name's absence from the error text shows
    // the warning was kept back.
    EXPECT_EQ(outcome.err.find("XDG_RUNTIME_DIR"), std::string::npos) << outcome.err;
}

} // namespace
