/*
 * Tests the survey data helpers. RecordIndex should number a grid's records in serpentine order.
 * FillChannel should scale the stored values into codes and set the channel-used flag, and
 * FillRecord should give the same record as filling each channel in turn. RecordUnused should
 * report a record with no used channel, and ClearDataPart should reset the grid part of a survey
 * while leaving its device and site fields alone.
 */
#include "orvex/survey/survey_data.h"

#include <gtest/gtest.h>

using namespace orvex;

TEST(RecordIndex, SerpentineOrder) {
    TKavSurveyData data;
    data.MinStation = 5;
    data.MaxStation = 10;
    data.MinLine = 0;
    data.MaxLine = 2;
    const struct {
        int station, line;
        int64_t index;
    } cases[] = {{5, 0, 0}, {10, 0, 5}, {10, 1, 6}, {5, 1, 11}, {5, 2, 12}, {10, 2, 17}};
    for (const auto &c : cases)
        EXPECT_EQ(RecordIndex(data, c.station, c.line), c.index) << c.station << "," << c.line;

    TKavSurveyData single;
    single.MinStation = single.MaxStation = 7;
    single.MinLine = single.MaxLine = 3;
    // A one-station, one-line grid has only record 0.
    EXPECT_EQ(RecordIndex(single, 7, 3), 0);
}

TEST(FillChannel, ScalingRoundingAndUsedTest) {
    const struct {
        int32_t v1, v2, v3, v4;
        int32_t raw1, raw2, current;
        uint8_t used;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {100, 0, 0, 0, 0, 0, 0, 0}, // below one code after scaling: unused
        {128, 0, 0, 0, 1, 0, 0, 1},
        {-200, 0, 0, 0, -1, 0, 0, 1}, // toward zero, not down
        {-255, 383, 0, 0, -1, 2, 0, 1},
        {0, 0, 3, 4, 0, 0, 5, 1},
        {0, 0, 1, 1, 0, 0, 1, 1}, // sqrt 2 rounds to 1
        {0, 0, -8388608, 8388607, 0, 0, 11863282, 1},
    };
    for (const auto &c : cases) {
        TStationRecord record;
        // Channel positions are 1-based, as the loop at 70 uses them, so position 3 is checked in
        // every array.
        FillChannel(record, 3, c.v1, c.v2, c.v3, c.v4);
        EXPECT_EQ(record.RawComp1[3], c.raw1) << c.v1;
        EXPECT_EQ(record.RawComp2[3], c.raw2) << c.v2;
        EXPECT_EQ(record.CurrentComp1[3], c.v3);
        EXPECT_EQ(record.CurrentComp2[3], c.v4);
        EXPECT_EQ(record.RawCurrent[3], c.current) << c.v3 << "," << c.v4;
        EXPECT_EQ(record.ChannelUsed[3], c.used) << c.v1 << "," << c.v3;
    }
}

// A record filled at once equals one filled channel by channel, for every channel
// position: signs, the 24-bit extremes, values just below a code, zero channels.
TEST(FillChannel, WholeRecordAsChannelByChannel) {
    const int32_t edges[] = {0,   1,    -1,      127,      -127, 128, -128,     129,    -129,
                             255, -255, 8388607, -8388608, 3,    4,   -4000000, 1234567};
    constexpr size_t kEdges = sizeof edges / sizeof edges[0];
    for (size_t shift = 0; shift < kEdges * 4; ++shift) {
        int32_t values[4][kChannelCount];
        for (int j = 0; j < 4; ++j)
            for (int c = 0; c < kChannelCount; ++c)
                values[j][c] = edges[(shift + size_t(c) * 3 + size_t(j) * 7) % kEdges];
        // Every fifth shift zeroes all four values of one channel, cycling through the channels,
        // so the unused case is compared too.
        if (shift % 5 == 0)
            for (int j = 0; j < 4; ++j)
                values[j][(shift / 5) % kChannelCount] = 0;
        TStationRecord whole, byChannel;
        FillRecord(whole, values[0], values[1], values[2], values[3]);
        for (int k = 1; k <= kChannelCount; ++k)
            FillChannel(byChannel, k, values[0][k - 1], values[1][k - 1], values[2][k - 1],
                        values[3][k - 1]);
        EXPECT_EQ(whole.RawComp1, byChannel.RawComp1) << shift;
        EXPECT_EQ(whole.RawComp2, byChannel.RawComp2) << shift;
        EXPECT_EQ(whole.RawCurrent, byChannel.RawCurrent) << shift;
        EXPECT_EQ(whole.CurrentComp1, byChannel.CurrentComp1) << shift;
        EXPECT_EQ(whole.CurrentComp2, byChannel.CurrentComp2) << shift;
        EXPECT_EQ(whole.ChannelUsed, byChannel.ChannelUsed) << shift;
    }
}

TEST(SurveyData, UnusedRecordsAndClearing) {
    TStationRecord record;
    EXPECT_TRUE(RecordUnused(record));
    // One used flag, here at position 14, is enough to make the record count as used.
    record.ChannelUsed[14] = 1;
    EXPECT_FALSE(RecordUnused(record));

    TKavSurveyData data;
    data.Stations.resize(3);
    data.MinStation = 1;
    data.MaxStation = 3;
    data.MinLine = data.MaxLine = 4;
    data.XStep = 2;
    data.ChaoticGrid = 1;
    data.LegacyKind = 1;
    data.Loaded = true;
    data.DeviceNumber = 9;
    data.SiteName = "site";
    data.SourceFile = "/x";
    // The grid ranges, steps, chaotic and legacy flags, the stations and Loaded are reset;
    // DeviceNumber, SiteName and SourceFile must survive.
    ClearDataPart(data);
    EXPECT_TRUE(data.Stations.empty());
    EXPECT_EQ(data.MaxStation, 0);
    EXPECT_EQ(data.MinLine, 0);
    EXPECT_EQ(data.XStep, 0);
    EXPECT_EQ(data.ChaoticGrid, 0);
    EXPECT_EQ(data.LegacyKind, 0);
    EXPECT_FALSE(data.Loaded);
    EXPECT_EQ(data.DeviceNumber, 9); // kept
    EXPECT_EQ(data.SiteName, "site");
    EXPECT_EQ(data.SourceFile, "/x");
}
