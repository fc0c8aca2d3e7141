// orvex-instrument and orvex-download end to end over real pseudo-terminal
// pairs, and their command lines: the saved survey holds the sent survey's
// values channel for channel for both instrument families; a stalled sender
// ends in the error after five ticks and a pulled cable at once, both leaving
// an earlier file as it was; captured blocks; exit statuses and messages.
#include "pty_relay.h"
#include "stored_survey.h"

#include "KavUtils.h"
#include "orvex/files.h"
#include "orvex/link/record_block.h"
#include "orvex/testing/run_tool.h"
#include "orvex/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <numeric>
#include <thread>

namespace orvex {
namespace {

using orvex::testing::ReadStoredSurvey;
using orvex::testing::RunTool;
using orvex::testing::StoredSurvey;
using orvex::testing::ToolOutcome;

// Stops at the first difference and names its record and channel, channels counted from 1. An
// ASSERT failure inside this void helper returns only from the helper.
void ExpectSameValues(const BlockValues &saved, const BlockValues &sent) {
    ASSERT_EQ(saved.Records(), sent.Records());
    for (size_t i = 0; i < sent.Value1.size(); ++i) {
        const auto record = i / kChannelCount, channel = i % kChannelCount + 1;
        ASSERT_EQ(saved.Value1[i], sent.Value1[i]) << "record " << record << " channel " << channel;
        ASSERT_EQ(saved.Value2[i], sent.Value2[i]) << "record " << record << " channel " << channel;
        ASSERT_EQ(saved.Value3[i], sent.Value3[i]) << "record " << record << " channel " << channel;
        ASSERT_EQ(saved.Value4[i], sent.Value4[i]) << "record " << record << " channel " << channel;
    }
}

// A survey of 4 x 3 stations that an instrument below device number 9 can carry.
void WriteOlderFamilySurvey(const std::string &file) {
    // Twelve records fill the 4 x 3 grid passed to the save below.
    BlockValues v;
    v.Reset(12);
    for (size_t i = 0; i < v.Value1.size(); ++i) {
        const auto n = static_cast<int32_t>(i);
        // Slots with i % 9 == 4 are skipped and keep what Reset put there.
        if (i % 9 == 4) continue; // a channel not measured
        v.Value1[i] = n * 12345 - 1000000;
        v.Value2[i] = 2097151 - n * 999;
        v.Value3[i] = (n * 37) % 1024;
    }
    // Value1 at index 5 is set to -2097152 (-2^21); Value2 starts at 2097151 (2^21 - 1).
    v.Value1[5] = -2097152;
    const uint16_t device = 7;
    const int32_t firstStation = 3, firstLine = 1, stations = 4, lines = 3;
    const double step = 5;
    // Only the device, grid origin, size and both steps are passed; the other header arguments are
    // null. The test expects 1 as the result.
    ASSERT_EQ(KavFileSaveRegular(file.c_str(), nullptr, nullptr, nullptr, &device, nullptr, nullptr,
                                 nullptr, &firstStation, &firstLine, &stations, &lines, &step,
                                 &step, v.Value1.data(), v.Value2.data(), v.Value3.data(),
                                 v.Value4.data(), nullptr),
              1);
}

// The tools run from ORVEX_BIN_DIR, each with its error output captured in a file of the scratch
// folder; cable is a pseudo-terminal pair whose two ends the tools open.
class LinkTools : public ::testing::Test {
protected:
    static std::string Bin(const char *tool) { return std::string(ORVEX_BIN_DIR) + "/" + tool; }
    ToolOutcome Instrument(const std::string &arguments) {
        return RunTool(Bin("orvex-instrument") + " " + arguments, dir / "instrument.err");
    }
    ToolOutcome Download(const std::string &arguments) {
        return RunTool(Bin("orvex-download") + " " + arguments, dir / "download.err");
    }
    // Starts orvex-download on the cable and waits until it has armed the port.
    std::future<ToolOutcome> ArmDownload(const std::string &arguments) {
        auto outcome = std::async(std::launch::async, [this, arguments] {
            return Download("--port " + cable.WorkbenchEnd() + " " + arguments);
        });
        // Up to a minute: on a loaded machine starting the tool can take seconds,
        // and an instrument that starts before the port is armed loses its bytes.
        for (int i = 0; i < 3000; ++i) {
            if (FileExists(dir / "download.err") &&
                ReadWholeFile(dir / "download.err").find("waiting for the instrument on ") !=
                    std::string::npos)
                break;
            // wait_for also serves as the 20 ms pause between polls.
            if (outcome.wait_for(std::chrono::milliseconds(20)) == std::future_status::ready) break;
        }
        return outcome;
    }

    orvex::testing::ScratchDir dir;
    orvex::testing::PtyCable cable;
    const std::string demo = std::string(ORVEX_DATA_DIR) + "/demo/demo.kav";
};

// The demo survey goes from the instrument tool on one end to the download on the other; records
// 0..count - 1 and the grid follow the demo's header, and the steps are 10 and 25.
TEST_F(LinkTools, TheDemoSurveyThroughTheCableWithTheNewerFamily) {
    ASSERT_TRUE(cable.Ok());
    const StoredSurvey sent = ReadStoredSurvey(demo);
    ASSERT_EQ(sent.device, 9);
    const std::string out = dir / "received.kav";
    auto download = ArmDownload("--device 9 --records 0:" + std::to_string(sent.count - 1) +
                                " --stations " + std::to_string(sent.firstStation) + ":" +
                                std::to_string(sent.firstStation + sent.stations - 1) +
                                " --lines " + std::to_string(sent.firstLine) + ":" +
                                std::to_string(sent.firstLine + sent.lines - 1) +
                                " --steps 10,25 --out " + out);
    const ToolOutcome instrument =
        Instrument("--port " + cable.InstrumentEnd() + " --survey " + demo);
    EXPECT_EQ(instrument.status, 0) << instrument.err;
    const ToolOutcome received = download.get();
    ASSERT_EQ(received.status, 0) << received.err;
    // On success standard output holds only the saved path and a newline.
    EXPECT_EQ(received.out, out + "\n");
    EXPECT_NE(received.err.find("waiting for the instrument on " + cable.WorkbenchEnd() + "\n"),
              std::string::npos);
    EXPECT_NE(received.err.find("(100%)"), std::string::npos) << received.err;
    EXPECT_NE(received.err.find("Data is Successfully Saved!"), std::string::npos);

    const StoredSurvey saved = ReadStoredSurvey(out);
    EXPECT_EQ(saved.device, 9);
    // The download tool loads no survey, so the date fields are zero.
    EXPECT_EQ(saved.day, 0); // no survey was loaded in the program
    EXPECT_EQ(saved.month, 0);
    EXPECT_EQ(saved.year, 0);
    EXPECT_EQ(saved.firstStation, sent.firstStation);
    EXPECT_EQ(saved.stations, sent.stations);
    EXPECT_EQ(saved.lines, sent.lines);
    EXPECT_EQ(saved.yStep, 25);
    ExpectSameValues(saved.values, sent.values);
}

TEST_F(LinkTools, AnOlderFamilySurveyInSmallSlowChunks) {
    ASSERT_TRUE(cable.Ok());
    const std::string survey = dir / "older.kav", out = dir / "received.kav";
    WriteOlderFamilySurvey(survey);
    auto download =
        ArmDownload("--device 7 --records 1:12 --stations 3:6 --lines 1:3 --out " + out);
    const ToolOutcome instrument = Instrument("--port " + cable.InstrumentEnd() + " --survey " +
                                              survey + " --chunk 100 --delay 20");
    EXPECT_EQ(instrument.status, 0) << instrument.err;
    const ToolOutcome received = download.get();
    ASSERT_EQ(received.status, 0) << received.err;
    const StoredSurvey saved = ReadStoredSurvey(out);
    EXPECT_EQ(saved.device, 7);
    EXPECT_EQ(saved.firstStation, 3);
    ExpectSameValues(saved.values, ReadStoredSurvey(survey).values);
}

// The sender stops at 10000 of the 220000 bytes (1250 records x 176). With no more data the
// download ends after five inactivity ticks with status 1, nothing on standard output, and the
// earlier file unchanged.
TEST_F(LinkTools, AStalledSenderEndsAfterFiveTicksAndLeavesTheEarlierFile) {
    ASSERT_TRUE(cable.Ok());
    const std::string out = dir / "area.kav";
    WriteWholeFile(out, "an earlier survey");
    const auto start = std::chrono::steady_clock::now();
    auto download =
        ArmDownload("--device 9 --records 0:1249 --stations 1:50 --lines 1:25 --out " + out);
    const ToolOutcome instrument =
        Instrument("--port " + cable.InstrumentEnd() + " --survey " + demo + " --stop-after 10000");
    EXPECT_EQ(instrument.status, 0) << instrument.err;
    EXPECT_NE(instrument.err.find("sent 10000 of 220000 bytes"), std::string::npos);
    const ToolOutcome received = download.get();
    EXPECT_EQ(received.status, 1);
    EXPECT_EQ(received.out, "");
    EXPECT_NE(received.err.find(" of 220000 bytes (4%)\nError: Невозможно считать "
                                "загрузить данные!\n"),
              std::string::npos)
        << received.err;
    // Ten seconds at least, the time the five ticks take.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(ReadWholeFile(out), "an earlier survey");
}

// Once the relay has carried the sender's 3000 bytes, plus 100 ms for the download to read them,
// pulling the cable must end the download within two seconds with the port error; no file existed
// before, so none is left.
TEST_F(LinkTools, APulledCableEndsTheTransferAtOnce) {
    ASSERT_TRUE(cable.Ok());
    const std::string out = dir / "area.kav";
    auto download =
        ArmDownload("--device 9 --records 0:1249 --stations 1:50 --lines 1:25 --out " + out);
    const ToolOutcome instrument =
        Instrument("--port " + cable.InstrumentEnd() + " --survey " + demo + " --stop-after 3000");
    EXPECT_EQ(instrument.status, 0);
    // Relayed counts the bytes that have crossed the cable so far.
    while (cable.Relayed() < 3000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cable.Pull();
    const auto pulled = std::chrono::steady_clock::now();
    const ToolOutcome received = download.get();
    EXPECT_EQ(received.status, 1);
    EXPECT_NE(received.err.find("Error: The port " + cable.WorkbenchEnd() +
                                " failed during the transfer: "),
              std::string::npos)
        << received.err;
    EXPECT_LT(std::chrono::steady_clock::now() - pulled, std::chrono::seconds(2));
    EXPECT_FALSE(FileExists(out));
}

// The download tool's statuses: 0 when a block is saved, 1 for what the window would warn or fail
// on, and 2 for a wrong command line. Standard output holds the saved path only on status 0.
TEST_F(LinkTools, CapturedBlocksAndWhatTheWindowWouldSay) {
    const StoredSurvey demoSurvey = ReadStoredSurvey(demo);
    std::vector<size_t> first6(6);
    std::iota(first6.begin(), first6.end(), 0);
    WriteWholeFile(dir / "six.blk", EncodeBlock(demoSurvey.values, 9, first6));
    // 6 x 176 + 5 = 1061 bytes, not whole records.
    WriteWholeFile(dir / "odd.blk", std::string(6 * 176 + 5, '\0'));
    // 5682 x 176 = 1000032 bytes, just over the 1000001-byte buffer.
    WriteWholeFile(dir / "large.blk", std::string(5682 * 176, '\0'));
    const std::string grid = " --stations 10:12 --lines 4:5 --out ";
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    const Case cases[] = {
        {"--block " + dir / "six.blk" + " --device 9" + grid + dir / "six.kav", 0,
         "Information: Data is Successfully Saved!\n"},
        {"--block " + dir / "six.blk" + " --device 9 --stations 1:5 --lines 0:0 --out " +
             dir / "five.kav",
         1,
         "Warning: Data is Successfully Loaded but is not Saved Because the Number of Records in "
         "Your Settings = 5<> Number of loaded records = 6! Check Your Settings and Press Save "
         "Button to Save Data.\n"},
        {"--block " + dir / "odd.blk" + " --device 9" + grid + dir / "x.kav", 1,
         "Warning: A block of 1061 bytes is not a whole number of 176-byte records of device 9.\n"},
        {"--block " + dir / "large.blk" + " --device 9 --stations 0:5681 --lines 0:0 --out " +
             dir / "x.kav",
         1, "is more than the 1000001 bytes the receive buffer holds.\n"},
        {"--block " + dir / "six.blk" + " --device 9" + grid + dir / "no/such/folder.kav", 1,
         "folder.kav\" could not be written: "},
        {"--block " + dir / "missing.blk" + " --device 9" + grid + dir / "x.kav", 1, "missing.blk"},
        {"--port /dev/orvex-no-such-port --device 9 --records 0:5" + grid + dir / "x.kav", 1,
         "Error: The port /dev/orvex-no-such-port cannot be opened: "},
        {"--port /dev/null --device 9 --records 5:3" + grid + dir / "x.kav", 1,
         "Warning: Max Record Number Must Be >= Min Record Number!\n"},
        {"--port /dev/null --device 9 --records 0:5681" + grid + dir / "x.kav", 1,
         "more than the 1000001 bytes the receive buffer holds"},
        {"--block " + dir / "six.blk" + " --device 9 --records 0:5" + grid + dir / "x.kav", 2,
         "--records does not go with --block"},
        {"--port /dev/null --device 4 --records 0:5" + grid + dir / "x.kav", 2,
         "--device takes 5 to 255, not 4"},
        {"--port /dev/null --device 256 --records 0:5" + grid + dir / "x.kav", 2,
         "--device takes 5 to 255"},
        {"--port /dev/null --device 9 --records 0:5 --steps 0.05,1" + grid + dir / "x.kav", 2,
         "at least 0.1"},
        {"--port /dev/null --device 9 --records 0:5 --stations 1:2 --lines 1:3", 2,
         "--out FILE.kav is missing"},
        {"--port /dev/null --device 9 --records 0:5 --chaotic" + grid + dir / "x.kav", 2,
         "--lines does not go with --chaotic"},
        {"--device 9" + grid + dir / "x.kav", 2, "either --port DEVICE or --block FILE"},
        {"--port /dev/null --device 9 --records 0:10000" + grid + dir / "x.kav", 2,
         "--records takes 0 to 9999"},
    };
    for (const Case &c : cases) {
        const ToolOutcome o = Download(c.arguments);
        EXPECT_EQ(o.status, c.status) << c.arguments << "\n" << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.arguments << "\n" << o.err;
        EXPECT_EQ(o.out, c.status == 0 ? dir / "six.kav" + "\n" : "") << c.arguments;
    }
    // six.kav must hold the first six demo records, decoded here from six.blk as device 9 with six
    // records.
    ExpectSameValues(ReadStoredSurvey(dir / "six.kav").values, [&] {
        BlockValues v;
        DecodeBlock(
            {reinterpret_cast<const uint8_t *>(ReadWholeFile(dir / "six.blk").data()), 6 * 176}, 9,
            6, v);
        return v;
    }());
}

// The instrument tool exits 1 when it cannot send, naming the record and channel, the record count
// or the port, and exits 2 for usage errors. The demo's 1250 records are 0..1249, so 0:1250 is
// refused.
TEST_F(LinkTools, TheInstrumentRefusesWhatItsFamilyCannotCarry) {
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    // The demo survey's values need 24 bits: the older family cannot send them.
    const Case cases[] = {
        {"--port /dev/null --survey " + demo + " --device 8", 1, "Record 0, channel "},
        {"--port /dev/null --survey " + demo + " --records 0:1250", 1,
         "the survey has 1250 records"},
        {"--port /dev/orvex-no-such-port --survey " + demo, 1,
         "The port /dev/orvex-no-such-port cannot be opened"},
        {"--port /dev/null --survey " + dir / "missing.kav", 1, "missing.kav"},
        {"--survey " + demo, 2, "--port DEVICE is missing"},
        {"--port /dev/null --survey " + demo + " --records 5:3", 2, "LAST must not be below FIRST"},
        {"--port /dev/null --survey " + demo + " --chunk 0", 2, "--chunk takes 1 to"},
    };
    for (const Case &c : cases) {
        const ToolOutcome o = Instrument(c.arguments);
        EXPECT_EQ(o.status, c.status) << c.arguments << "\n" << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << c.arguments << "\n" << o.err;
    }
}

} // namespace
} // namespace orvex
