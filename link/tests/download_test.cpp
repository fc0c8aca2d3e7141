// Receiving a block and saving it: the transfer from Ok to the saved file, the
// inactivity ticks on a fake clock, the record-count and record-range
// warnings, the held block and "Save", bytes after the block, a failing port,
// a save that fails, and the receive buffer's limit.
#include "link_fakes.h"
#include "stored_survey.h"

#include "KavUtils.h"
#include "orvex/errors.h"
#include "orvex/files.h"
#include "orvex/survey/load.h"
#include "orvex/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <numeric>

namespace orvex {
namespace {

using testing::FakeLine;
using testing::FakeTimer;

// Records x kChannelCount values per array, all different and partly negative, so a dropped or
// swapped channel changes the saved file; slots with i % 7 == 6 are skipped and keep what Reset
// put there.
BlockValues Survey(size_t records) {
    BlockValues values;
    values.Reset(records);
    for (size_t i = 0; i < records * kChannelCount; ++i) {
        if (i % 7 == 6) continue; // a channel the instrument did not measure
        const auto n = static_cast<int32_t>(i);
        values.Value1[i] = n * 1000 - 90000;
        values.Value2[i] = -n * 37;
        values.Value3[i] = 500 + n;
        values.Value4[i] = n % 3 - 1;
    }
    return values;
}

// All records are encoded in stored order 0..n-1 for the given device number.
std::string Block(const BlockValues &values, int32_t device) {
    std::vector<size_t> order(values.Records());
    std::iota(order.begin(), order.end(), 0);
    return EncodeBlock(values, device, order);
}

class Download : public ::testing::Test {
protected:
    Download() {
        controls.MinRecord.Text = "0";
        controls.MaxRecord.Text = "5";
        controls.MaxStation.Text = "12";
        controls.MinStation.Text = "10";
        controls.MinProfile.Text = "4";
        controls.MaxProfile.Text = "5";
        controls.XStep.Text = "2,5"; // the user's decimal separator
        controls.YStep.Text = "10";
        controls.OutputFile = dir / "area.kav";
        session.Changed = [this] { ++repaints; };
    }
    // Puts bytes on the wire and raises the event on received characters.
    void Arrive(const std::string &bytes) {
        line.wire += bytes;
        session.BytesReceived();
    }

    testing::ScratchDir dir;
    ConnectionControls controls;
    FakeLine line;
    FakeTimer timer;
    ScriptedPrompts prompts;
    // The last argument is the decimal separator the step fields are read with; it has to agree
    // with the "2,5" above.
    DownloadSession session{controls, line, timer, prompts, ','};
    int repaints = 0;
};

// The whole path: Ok opens the port and starts the timer, bytes arrive in 400-byte pieces, and
// once ExpectedBytes are in, the block is decoded and written to OutputFile and the session goes
// idle.
TEST_F(Download, ATransferFromOkToTheSavedSurvey) {
    const BlockValues sent = Survey(6);
    const std::string block = Block(sent, 9);
    session.PressOk();
    EXPECT_TRUE(session.State().Receiving);
    // Device 9 records are 176 bytes, so 6 x 176 = 1056.
    EXPECT_EQ(session.State().ExpectedBytes, 6 * 176);
    EXPECT_EQ(session.State().AnnouncedRecords, 6);
    EXPECT_FALSE(controls.OkEnabled);
    EXPECT_EQ(controls.Status, "waiting for the instrument");
    EXPECT_TRUE(timer.active && line.open);

    std::vector<int> progress;
    for (size_t at = 0; at < block.size(); at += 400) {
        Arrive(block.substr(at, 400));
        progress.push_back(controls.Progress);
    }
    // 400 / 1056 = 37.9% gives 38 and 800 / 1056 = 75.8% gives 76; the third piece completes the
    // block and the bar is reset.
    EXPECT_EQ(progress, (std::vector<int>{38, 76, 0})); // round(100 n / 1056); 0 once complete
    EXPECT_FALSE(session.State().Receiving);
    EXPECT_TRUE(controls.OkEnabled);
    EXPECT_FALSE(timer.active || line.open);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Data is Successfully Saved!"});
    EXPECT_TRUE(session.LastSaveSucceeded());

    // The header comes from the controls, not the block: origin 10 and 4, counts 12 - 10 + 1 = 3
    // and 5 - 4 + 1 = 2, xStep 2.5 read from "2,5".
    const testing::StoredSurvey saved = testing::ReadStoredSurvey(controls.OutputFile);
    EXPECT_EQ(saved.device, 9);
    EXPECT_EQ(saved.firstStation, 10);
    EXPECT_EQ(saved.firstLine, 4);
    EXPECT_EQ(saved.stations, 3);
    EXPECT_EQ(saved.lines, 2);
    EXPECT_DOUBLE_EQ(saved.xStep, 2.5);
    EXPECT_DOUBLE_EQ(saved.yStep, 10);
    EXPECT_EQ(saved.values.Value1, sent.Value1);
    EXPECT_EQ(saved.values.Value2, sent.Value2);
    EXPECT_EQ(saved.values.Value3, sent.Value3);
    EXPECT_EQ(saved.values.Value4, sent.Value4);
}

// Loading a survey file records its date, and the next download's file carries that date; the
// device number comes from KavNum.
TEST_F(Download, TheFileCarriesTheDateOfTheMostRecentSurveyLoad) {
    TKavSurveyData loaded;
    LoadSurveyFile(loaded, std::string(ORVEX_DATA_DIR) + "/demo/demo.kav");
    const SurveyDate date = MostRecentLoadDate();
    EXPECT_GT(date.Year, 0);
    controls.KavNum = 7;
    session.PressOk();
    // Six 112-byte records make a complete block for device 7, so the save runs at once.
    Arrive(std::string(6 * 112, '\0'));
    const testing::StoredSurvey saved = testing::ReadStoredSurvey(controls.OutputFile);
    EXPECT_EQ(saved.device, 7);
    EXPECT_EQ(saved.day, date.Day);
    EXPECT_EQ(saved.month, date.Month);
    EXPECT_EQ(saved.year, date.Year);
}

// Records 0..4 give five records but the 3 x 2 grid needs six: the block is decoded and held, Ok
// becomes Save, and no file is written.
TEST_F(Download, ThreeByTwoGridWithFiveRecordsIsHeldUntilSaved) {
    controls.MaxRecord.Text = "4";
    session.PressOk();
    Arrive(Block(Survey(5), 9));
    EXPECT_EQ(prompts.Texts(),
              std::vector<std::string>{
                  "Data is Successfully Loaded but is not Saved Because the Number of Records in "
                  "Your Settings = 6<> Number of loaded records = 5! Check Your Settings and "
                  "Press Save Button to Save Data."});
    EXPECT_EQ(controls.OkCaption, "Save");
    EXPECT_TRUE(session.State().SavePending);
    EXPECT_FALSE(FileExists(controls.OutputFile));

    // "Save" with the settings as they are then: five stations on one line.
    controls.MaxStation.Text = "14";
    controls.MaxProfile.Text = "4";
    session.PressOk();
    EXPECT_EQ(line.opens, 1); // no new transfer
    EXPECT_EQ(controls.OkCaption, "Ok");
    EXPECT_FALSE(session.State().SavePending);
    EXPECT_EQ(testing::ReadStoredSurvey(controls.OutputFile).values.Value1, Survey(5).Value1);

    // Changing the record range lets go of a held block.
    controls.MaxStation.Text = "12";
    controls.MaxProfile.Text = "5";
    session.PressOk(); // a second transfer, held again
    Arrive(Block(Survey(5), 9));
    EXPECT_TRUE(session.State().SavePending);
    // Any change to the record range drops the held block and puts back Ok.
    controls.MinRecord.Text = "1";
    session.RecordRangeChanged();
    EXPECT_EQ(controls.OkCaption, "Ok");
    EXPECT_FALSE(session.State().SavePending);
}

// The fake clock gives four ticks in 9999 ms and the fifth at 10000. The fifth tick shows the
// error box with Retry and Cancel; answering Cancel ends the transfer and clears the tick count,
// progress, port and timer.
TEST_F(Download, FiveInactivityTicksEndTheTransferWithTheErrorBox) {
    session.PressOk();
    prompts.answers = {ModalResult::Cancel};
    timer.Advance(9999, session);
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(session.State().TickCount, 4);
    timer.Advance(1, session);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].text, "Невозможно считать загрузить данные!");
    EXPECT_EQ(prompts.messages[0].buttons, unsigned{ButtonRetry | ButtonCancel});
    EXPECT_EQ(session.State().TickCount, 0);
    EXPECT_FALSE(session.State().Receiving);
    EXPECT_TRUE(controls.OkEnabled);
    EXPECT_EQ(controls.Progress, 0);
    EXPECT_FALSE(timer.active || line.open);
}

// Each arrival restarts the timer (Start sets due = now + period), yet TickCount is not cleared,
// so ticks add up over the transfer.
TEST_F(Download, ArrivingDataRestartThePeriodButTicksAddUp) {
    session.PressOk();
    const std::string block = Block(Survey(6), 9);
    timer.Advance(1999, session);
    Arrive(block.substr(0, 100));
    // The arrival at 1999 ms moved the next tick to 3999; 1999 + 1998 = 3997 is short of it.
    timer.Advance(1998, session); // the period restarted: still no tick
    EXPECT_EQ(session.State().TickCount, 0);
    // The clock ends at 9998: ticks at 3999, 5999 and 7999.
    timer.Advance(6001, session); // three ticks
    Arrive(block.substr(100, 100));
    EXPECT_EQ(session.State().TickCount, 3);
    // 200 of 1056 bytes is 18.9%, shown as 19.
    EXPECT_EQ(controls.Progress, 19);
    prompts.answers = {ModalResult::Retry};
    // Two more ticks make five; the scripted answer is Retry.
    timer.Advance(4000, session);
    // Retry arms a new transfer: the port is opened afresh, stale bytes discarded.
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Невозможно считать загрузить данные!"});
    EXPECT_TRUE(session.State().Receiving);
    EXPECT_EQ(line.opens, 2);
    EXPECT_TRUE(line.wire.empty());
    Arrive(block);
    EXPECT_TRUE(session.LastSaveSucceeded());
}

// Bytes past ExpectedBytes are counted in a message and dropped; the block itself still saves.
TEST_F(Download, BytesAfterTheBlockAreDiscardedAndTheBlockIsSaved) {
    session.PressOk();
    Arrive(Block(Survey(6), 9) + std::string(10, '\x55'));
    EXPECT_EQ(prompts.Texts(),
              (std::vector<std::string>{"10 bytes received after the block were discarded.",
                                        "Data is Successfully Saved!"}));
    EXPECT_EQ(testing::ReadStoredSurvey(controls.OutputFile).values.Value2, Survey(6).Value2);
}

// A port error in mid-transfer closes the port and timer and names the port and reason; the file
// is written only after a whole block, so the earlier content stays.
TEST_F(Download, AFailingPortEndsTheTransferAndLeavesTheOldFile) {
    WriteWholeFile(controls.OutputFile, "an earlier survey");
    session.PressOk();
    Arrive(Block(Survey(6), 9).substr(0, 500));
    session.PortFailed("Input/output error");
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{
                                   "The port /dev/ttyS0 failed during the transfer: Input/output "
                                   "error. The record block was not received; nothing was saved."});
    EXPECT_FALSE(session.State().Receiving);
    EXPECT_TRUE(controls.OkEnabled);
    EXPECT_FALSE(timer.active || line.open);
    EXPECT_EQ(ReadWholeFile(controls.OutputFile), "an earlier survey");
    // Once idle, a port failure shows no further message.
    session.PortFailed("again"); // nothing more once idle
    EXPECT_EQ(prompts.messages.size(), 1u);
}

// A write failure shows an Error naming the path and reason, and the block stays held under Save;
// the next Save writes it without opening the port again.
TEST_F(Download, ASaveThatFailsSaysWhyAndKeepsTheBlock) {
    controls.OutputFile = dir / "missing-folder/area.kav";
    session.PressOk();
    Arrive(Block(Survey(6), 9));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].type, MessageType::Error);
    EXPECT_NE(prompts.messages[0].text.find("missing-folder/area.kav\" could not be written: "),
              std::string::npos)
        << prompts.messages[0].text;
    EXPECT_EQ(controls.OkCaption, "Save");
    EXPECT_FALSE(session.LastSaveSucceeded());

    controls.OutputFile = dir / "area.kav";
    session.PressOk();
    EXPECT_EQ(line.opens, 1);
    EXPECT_EQ(prompts.Texts().back(), "Data is Successfully Saved!");
    EXPECT_EQ(testing::ReadStoredSurvey(controls.OutputFile).values.Value3, Survey(6).Value3);

    // A held block read with the record size of another device number: a
    // range error, and the block is still held for the right one.
    controls.KavNum = 8;
    controls.MaxStation.Text = "13"; // 8 records: held
    session.PressOk();
    Arrive(std::string(6 * 112, '\x01'));
    EXPECT_EQ(controls.OkCaption, "Save");
    controls.MaxStation.Text = "12";
    controls.KavNum = 9; // six 176-byte records do not fit in 672 bytes
    // Save decodes the held bytes with the current KavNum; for device 9 that is 176-byte records,
    // so it throws RangeError and the block stays held.
    EXPECT_THROW(session.PressOk(), RangeError);
    EXPECT_EQ(controls.OkCaption, "Save");
    controls.KavNum = 8;
    session.PressOk();
    EXPECT_EQ(prompts.Texts().back(), "Data is Successfully Saved!");
    EXPECT_EQ(controls.OkCaption, "Ok");
}

// PressOk checks the range before opening the port: max below min is refused, and (max - min + 1)
// x record size must not exceed 1000001 bytes. 5681 x 176 = 999856 fits, 5682 x 176 = 1000032 does
// not, and for device 8, 8928 x 112 = 999936 fits.
TEST_F(Download, RecordRangeCheckAndTheReceiveBufferLimit) {
    struct Case {
        const char *min, *max;
        int32_t device;
        bool armed;
        const char *message;
    };
    const Case cases[] = {
        {"7", "3", 9, false, "Max Record Number Must Be >= Min Record Number!"},
        {"7", "7", 9, true, ""},
        {"0", "5680", 9, true, ""}, // 999,856 bytes
        {"0", "5681", 9, false,
         "Records 0 to 5681 of device 9 make a block of 1000032 bytes (5682 x 176), more than "
         "the 1000001 bytes the receive buffer holds. Download fewer records at a time."},
        {"0", "8927", 8, true, ""}, // 999,936 bytes
        {"1", "8929", 5, false, ""},
    };
    for (const Case &c : cases) {
        FakeLine caseLine;
        FakeTimer caseTimer;
        ScriptedPrompts casePrompts;
        ConnectionControls caseControls;
        caseControls.MinRecord.Text = c.min;
        caseControls.MaxRecord.Text = c.max;
        caseControls.KavNum = c.device;
        // This session is built without a separator argument.
        DownloadSession s(caseControls, caseLine, caseTimer, casePrompts);
        s.PressOk();
        EXPECT_EQ(s.State().Receiving, c.armed) << c.min << ".." << c.max;
        EXPECT_EQ(caseLine.open, c.armed);
        EXPECT_EQ(caseControls.OkEnabled, !c.armed);
        if (!c.armed) {
            ASSERT_EQ(casePrompts.messages.size(), 1u);
            EXPECT_EQ(casePrompts.messages[0].type, MessageType::Warning);
            // An empty expected text means only the message type is checked.
            if (*c.message) {
                EXPECT_EQ(casePrompts.messages[0].text, c.message);
            }
        } else {
            EXPECT_TRUE(casePrompts.messages.empty());
        }
    }
}

// An open failure names the port and reason and leaves the session idle with Ok enabled.
TEST_F(Download, APortThatCannotBeOpenedIsNamed) {
    line.openError = "No such file or directory";
    session.PressOk();
    EXPECT_EQ(prompts.Texts(),
              std::vector<std::string>{
                  "The port /dev/ttyS0 cannot be opened: No such file or directory"});
    EXPECT_FALSE(session.State().Receiving);
    EXPECT_TRUE(controls.OkEnabled);
}

TEST_F(Download, AChaoticDownloadIsSavedOnLineZero) {
    SetChaoticGrid(controls, true);
    controls.MinStation.Text = "0";
    controls.MaxStation.Text = "5";
    session.PressOk();
    Arrive(Block(Survey(6), 9));
    const testing::StoredSurvey saved = testing::ReadStoredSurvey(controls.OutputFile);
    EXPECT_EQ(saved.stations, 6);
    EXPECT_EQ(saved.lines, 1);
    EXPECT_EQ(saved.firstLine, 0);
    EXPECT_DOUBLE_EQ(saved.yStep, 10); // the value the disabled field holds
}

// TakeBlock checks a captured block without the port: 1056 + 3 = 1059 bytes is not whole 176-byte
// records, 5690 x 176 bytes exceeds the buffer, and a good block saves. Device 9 here is the
// controls' KavNum when left unset.
TEST_F(Download, ACapturedBlockMustBeWholeRecordsThatFitTheBuffer) {
    session.TakeBlock(std::vector<uint8_t>(6 * 176 + 3));
    EXPECT_EQ(prompts.Texts(),
              std::vector<std::string>{
                  "A block of 1059 bytes is not a whole number of 176-byte records of device 9."});
    session.TakeBlock(std::vector<uint8_t>(5690 * 176));
    EXPECT_NE(prompts.Texts().back().find("more than the 1000001 bytes"), std::string::npos);
    const std::string block = Block(Survey(6), 9);
    session.TakeBlock(std::vector<uint8_t>(block.begin(), block.end()));
    EXPECT_EQ(prompts.Texts().back(), "Data is Successfully Saved!");
    EXPECT_EQ(testing::ReadStoredSurvey(controls.OutputFile).values.Value4, Survey(6).Value4);
}

} // namespace
} // namespace orvex
