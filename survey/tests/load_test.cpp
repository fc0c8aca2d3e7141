/*
 * Exercises LoadSurveyFile on survey data files written with KavFileSaveRegular and
 * KavFileSaveScattered, and on legacy files written with WriteLegacySurvey, all under the
 * fixture's ScratchDir. The tests check that each load replaces the grid fields and per-channel
 * values of the previous one, and that failures raise InputOutputError or RangeError. Several
 * tests patch bytes at fixed offsets. The size checks show the legacy layout: an orthogonal file
 * has a 1062-byte header and a chaotic one a 1038-byte header, each followed by 112-byte records
 * (1062 + 3 × 112 = 1398).
 */
#include "KavUtils.h"
#include "orvex/errors.h"
#include "orvex/files.h"
#include "orvex/survey/legacy.h"
#include "orvex/survey/load.h"
#include "orvex/testing/scratch_dir.h"
#include "test_surveys.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utility>

#include <filesystem>

using namespace orvex;
namespace fs = std::filesystem;

namespace {

class LoadTest : public ::testing::Test {
protected:
    // Joins a name onto the scratch directory; the writers and LoadSurveyFile below all take the
    // resulting string.
    std::string Path(const std::string &name) const { return scratch / name; }

    // A regular survey data file; channel k of record i holds value 1 = 128 * (i + k),
    // value 2 = -256 * k, current components (3i, 4i); record 1 is all zero.
    std::string SaveRegular(const std::string &name, int32_t firstStation, int32_t firstLine,
                            int32_t stations, int32_t lines) {
        const size_t n = static_cast<size_t>(stations * lines);
        std::vector<int32_t> v1(n * 14), v2(n * 14), v3(n * 14), v4(n * 14);
        for (size_t i = 0; i < n; ++i)
            for (int k = 1; k <= 14; ++k) {
                // Skipping record 1 leaves its four values at the vectors' zeros, so the loader
                // must mark every channel of that record unused.
                if (i == 1) continue;
                // The layout is record-major with 14 channels per record: channel k of record i is
                // at i * 14 + k - 1, so record 5, channel 3 is at index 72.
                const size_t at = i * 14 + k - 1;
                // Multiples of 128 make the loaded RawComp1 exact: record 5, channel 3 holds 1024
                // and loads as 8.
                v1[at] = static_cast<int32_t>(128 * (i + k));
                // -256 * k loads as RawComp2 = -2k, and the current pair (3i, 4i) has a magnitude
                // of exactly 5i, e.g. 25 for record 5.
                v2[at] = -256 * k;
                v3[at] = static_cast<int32_t>(3 * i);
                v4[at] = static_cast<int32_t>(4 * i);
            }
        const uint16_t device = 9;
        const double xStep = 2.5, yStep = 10;
        // Only the device, first station and line, counts and steps are given; the remaining
        // pointers are null, and the call must return 1.
        EXPECT_EQ(KavFileSaveRegular(Path(name).c_str(), nullptr, nullptr, nullptr, &device,
                                     nullptr, nullptr, nullptr, &firstStation, &firstLine,
                                     &stations, &lines, &xStep, &yStep, v1.data(), v2.data(),
                                     v3.data(), v4.data(), nullptr),
                  1);
        return Path(name);
    }

    // A legacy orthogonal survey of 3 stations on 1 line with recognisable codes.
    TKavSurveyData LegacySample() {
        // The round-trip test confirms MinStation 4, MaxLine 2, YStep -3 and three records for
        // this grid.
        TKavSurveyData data = orvex::testing::NumberedSurvey(4, 6, 2, 2, 1.5, -3);
        // A Cyrillic site name checks that the legacy writer and reader carry the text through
        // unchanged.
        data.SiteName = "Участок 7";
        data.SiteComment = "comment";
        data.DeviceNumber = 8;
        data.Loaded = false;
        // Clearing one channel's flag gives the round trip a record with mixed used flags to
        // compare.
        data.Stations[1].ChannelUsed[2] = 0;
        return data;
    }

    orvex::testing::ScratchDir scratch;
};

} // namespace

TEST_F(LoadTest, RegularSurveyDataFile) {
    TKavSurveyData data;
    // A site name set before loading must survive, because a load through the data file library
    // leaves these texts and SourceFile alone.
    data.SiteName = "kept";
    LoadSurveyFile(data, SaveRegular("grid.kav", 10, 3, 4, 2));
    ASSERT_TRUE(data.Loaded);
    EXPECT_EQ(data.ChaoticGrid, 0);
    EXPECT_EQ(data.MinStation, 10);
    EXPECT_EQ(data.MaxStation, 13);
    EXPECT_EQ(data.MinLine, 3);
    EXPECT_EQ(data.MaxLine, 4);
    EXPECT_EQ(data.XStep, 2.5);
    EXPECT_EQ(data.DeviceNumber, 9);
    EXPECT_EQ(data.SourceFile, "");
    EXPECT_EQ(data.SiteName, "kept"); // the library's texts are not taken over
    ASSERT_EQ(data.Stations.size(), 8u);
    const TStationRecord &r = data.Stations[5];
    // Record 5, channel 3: 1024 / 128 = 8, -768 / 128 = -6, and current (15, 20) has magnitude 25.
    EXPECT_EQ(r.RawComp1[3], 5 + 3);
    EXPECT_EQ(r.RawComp2[3], -6);
    EXPECT_EQ(r.CurrentComp1[3], 15);
    EXPECT_EQ(r.RawCurrent[3], 25);
    EXPECT_EQ(r.ChannelUsed[3], 1);
    EXPECT_TRUE(RecordUnused(data.Stations[1]));

    // A reload brings new records: the working values of the old ones go.
    StationWorkBlock(data)[5].Current[3] = 7;
    // The work block written above was sized by StationWorkBlock to all 8 records; this reload
    // must discard it.
    LoadSurveyFile(data, SaveRegular("grid.kav", 10, 3, 4, 2));
    EXPECT_TRUE(data.Work.empty());
    // std::as_const selects the const StationWork, which returns a shared default entry when the
    // index is past Work's end; the non-const overload would resize Work instead.
    EXPECT_EQ(StationWork(std::as_const(data), 5).Current[3], 0);
}

// A survey that comes over in many pieces, the last one partial: every record still
// gets its own values.
TEST_F(LoadTest, LargeSurveyKeepsEveryRecordsValues) {
    // 80,000 = 78 × 1024 + 128, which is the split the trailing comment counts.
    const int32_t stations = 400, lines = 200, first = 0; // 80,000 records, 78 pieces and 128
    const size_t n = size_t(stations) * size_t(lines);
    std::vector<int32_t> v1(n * 14), v2(n * 14), v3(n * 14), v4(n * 14);
    // code mixes the record and channel into values below 50,000 that differ between neighbouring
    // records, so value 1 = 128 × code must load as RawComp1 == code exactly.
    auto code = [](size_t i, int k) { return int32_t((i * 7 + size_t(k)) % 50000); };
    for (size_t i = 0; i < n; ++i)
        for (int k = 1; k <= 14; ++k) {
            const size_t at = i * 14 + size_t(k) - 1;
            v1[at] = 128 * code(i, k);
            v2[at] = -128 * k;
            v3[at] = code(i, k);
            v4[at] = k;
        }
    const double step = 5;
    ASSERT_EQ(KavFileSaveRegular(Path("large.kav").c_str(), nullptr, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr, &first, &first, &stations, &lines,
                                 &step, &step, v1.data(), v2.data(), v3.data(), v4.data(), nullptr),
              1);
    TKavSurveyData data;
    LoadSurveyFile(data, Path("large.kav"));
    ASSERT_EQ(data.Stations.size(), n);
    // Mismatches are counted rather than asserted one by one, so a broken load reports one failure
    // instead of up to 1,120,000.
    size_t wrong = 0;
    for (size_t i = 0; i < n; ++i)
        for (int k = 1; k <= 14; ++k) {
            const TStationRecord &r = data.Stations[i];
            wrong += r.RawComp1[k] != code(i, k) || r.RawComp2[k] != -k ||
                     r.CurrentComp1[k] != code(i, k) || r.CurrentComp2[k] != k;
        }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(LoadTest, ScatteredFileReplacesAnOrthogonalSurvey) {
    const int32_t count = 2500; // the records come over in more than one piece
    // Every value 1 starts at 128, so channel 13 loads as 1; channel 14 (index 13) is overwritten
    // with 128 × (i % 7 + 1) to tell records apart.
    std::vector<int32_t> v1(count * 14, 128);
    std::vector<double> c1(count), c2(count);
    for (int32_t i = 0; i < count; ++i) {
        c1[size_t(i)] = 50.1 + 0.1 * i;
        c2[size_t(i)] = 30 + i;
        v1[size_t(i) * 14 + 13] = 128 * (i % 7 + 1);
    }
    ASSERT_EQ(KavFileSaveScattered(Path("points.kav").c_str(), nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr, &count, v1.data(), nullptr, nullptr,
                                   nullptr, nullptr, c1.data(), c2.data()),
              1);
    TKavSurveyData data;
    LoadSurveyFile(data, SaveRegular("grid.kav", 0, 2, 2, 8));
    ASSERT_EQ(data.MaxLine, 9);
    LoadSurveyFile(data, Path("points.kav"));
    EXPECT_EQ(data.ChaoticGrid, 1);
    EXPECT_EQ(data.MinStation, 0);
    EXPECT_EQ(data.MaxStation, count - 1);
    EXPECT_EQ(data.MinLine, 0);
    EXPECT_EQ(data.MaxLine, 0);
    EXPECT_EQ(data.XStep, 0);
    ASSERT_EQ(data.Stations.size(), size_t(count));
    // Indices 1023 and 1024 lie on either side of a multiple of 1024, and 2499 is the last record.
    for (const size_t i : {size_t(4), size_t(1023), size_t(1024), size_t(2499)}) {
        EXPECT_EQ(data.Stations[i].CoordX, c1[i]) << i;
        EXPECT_EQ(data.Stations[i].CoordY, c2[i]) << i;
        EXPECT_EQ(data.Stations[i].RawComp1[14], int32_t(i % 7 + 1)) << i;
        EXPECT_EQ(data.Stations[i].RawComp1[13], 1) << i;
    }
}

TEST_F(LoadTest, LegacyFileRoundTripAndExactSize) {
    const TKavSurveyData written = LegacySample();
    // Any extension: the layout decides, not the name.
    WriteLegacySurvey(written, Path("old.prf"));
    // 1398 is the 1062-byte orthogonal header plus 3 records of 112 bytes.
    ASSERT_EQ(fs::file_size(Path("old.prf")), 1398u);
    TKavSurveyData data;
    LoadSurveyFile(data, Path("old.prf"));
    ASSERT_TRUE(data.Loaded);
    // A legacy load records the file it came from in SourceFile, unlike the data file library
    // path.
    EXPECT_EQ(data.SourceFile, Path("old.prf"));
    EXPECT_EQ(data.SiteName, "Участок 7");
    EXPECT_EQ(data.SiteComment, "comment");
    EXPECT_EQ(data.MinStation, 4);
    EXPECT_EQ(data.MaxLine, 2);
    EXPECT_EQ(data.YStep, -3);
    EXPECT_EQ(data.DeviceNumber, 8);
    EXPECT_EQ(data.LegacyKind, 1);
    ASSERT_EQ(data.Stations.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(data.Stations[i].RawComp1, written.Stations[i].RawComp1);
        EXPECT_EQ(data.Stations[i].RawComp2, written.Stations[i].RawComp2);
        EXPECT_EQ(data.Stations[i].RawCurrent, written.Stations[i].RawCurrent);
        EXPECT_EQ(data.Stations[i].ChannelUsed, written.Stations[i].ChannelUsed);
        // CurrentComp1 does not come back from the legacy file and loads as 0, while RawCurrent
        // does come back.
        EXPECT_EQ(data.Stations[i].CurrentComp1[1], 0);
    }

    TKavSurveyData chaotic = LegacySample();
    chaotic.ChaoticGrid = 1;
    chaotic.MinStation = 0;
    chaotic.MaxStation = 2;
    chaotic.DeviceNumber = 7;
    WriteLegacySurvey(chaotic, Path("old.cpr"));
    // The chaotic layout has the shorter 1038-byte header, so three records give 1374 bytes.
    ASSERT_EQ(fs::file_size(Path("old.cpr")), 1038u + 3 * 112);
    LoadSurveyFile(data, Path("old.cpr"));
    EXPECT_EQ(data.ChaoticGrid, 1);
    EXPECT_EQ(data.MaxStation, 2);
    EXPECT_EQ(data.MaxLine, 0);
    EXPECT_EQ(data.XStep, 0);
    EXPECT_EQ(data.DeviceNumber, 7);
}

TEST_F(LoadTest, LegacySignalAndCurrentWords) {
    // Each case is a little-endian 3-byte word. The 0x80 bit of the third byte is the unused mark,
    // and the first two cases differ only there; 0x40 in that byte yields 9999999.
    const struct {
        unsigned char bytes[3];
        int32_t value;
        bool unused;
    } cases[] = {
        {{0x64, 0x00, 0x00}, 3, false},
        {{0x64, 0x00, 0x80}, 3, true},
        {{0x00, 0x00, 0x40}, 9999999, false},
        {{0x9C, 0xFF, 0x3F}, -3, false}, // -100 in 22 bits
        {{0x1F, 0x00, 0x00}, 0, false},
        {{0x00, 0x00, 0x20}, -65536, false}, // bit 21 alone: the most negative value
    };
    for (const auto &c : cases) {
        // unused starts as the opposite of the expected flag, so each case proves that
        // DecodeLegacyWord writes the flag whether it is set or clear.
        bool unused = !c.unused;
        EXPECT_EQ(DecodeLegacyWord(c.bytes, &unused), c.value);
        EXPECT_EQ(unused, c.unused);
    }
    unsigned char word[3];
    // Encoding keeps 100 in the low bits and puts the unused mark at bit 23, giving 0x800064.
    EncodeLegacyWord(100, true, word);
    EXPECT_EQ(word[0] | word[1] << 8 | word[2] << 16, 0x800064);
    // 9999999 is 0x98967F; its low 22 bits 0x18967F are stored under both top bits, 22 and 23.
    EncodeLegacyWord(9999999, true, word);
    EXPECT_EQ(word[0] | word[1] << 8 | word[2] << 16, 0xC00000 | 0x18967F);
    EncodeLegacyWord(-100, false, word);
    // LegacyWordValue reads the stored signed 22-bit number back unchanged.
    EXPECT_EQ(LegacyWordValue(word), -100);

    TKavSurveyData sample = LegacySample();
    WriteLegacySurvey(sample, Path("cur.prf"));
    std::string bytes = ReadWholeFile(Path("cur.prf"));
    // Bytes 6 and 7 of the first record's first 8-byte channel group become 0xFF; RawCurrent[1] is
    // taken from them and loads as 1023, not 65535.
    bytes[1062 + 6] = bytes[1062 + 7] = '\xFF';
    WriteWholeFile(Path("cur.prf"), bytes);
    TKavSurveyData data;
    LoadSurveyFile(data, Path("cur.prf"));
    EXPECT_EQ(data.Stations[0].RawCurrent[1], 1023);
}

TEST_F(LoadTest, FailuresClearTheDataAndSayWhy) {
    WriteLegacySurvey(LegacySample(), Path("short.prf"));
    std::string bytes = ReadWholeFile(Path("short.prf"));
    // Dropping the last byte cuts the final record short.
    WriteWholeFile(Path("short.prf"), bytes.substr(0, bytes.size() - 1));

    TKavSurveyData data;
    // A good grid is loaded first, so the failed load below has records to clear.
    LoadSurveyFile(data, SaveRegular("grid.kav", 0, 0, 2, 2));
    EXPECT_THROW(LoadSurveyFile(data, Path("short.prf")), InputOutputError);
    EXPECT_FALSE(data.Loaded);
    EXPECT_TRUE(data.Stations.empty());
    // Even a failed load records the attempted path in SourceFile.
    EXPECT_EQ(data.SourceFile, Path("short.prf"));

    EXPECT_THROW(LoadSurveyFile(data, Path("missing.kav")), InputOutputError);
    EXPECT_FALSE(data.Loaded);
    // A named pipe (no writer: reading it would wait for ever) and a device are
    // refused at once, saying what they are.
    ASSERT_EQ(::mkfifo(Path("pipe.kav").c_str(), 0600), 0);
    // Each special file is tried right after a fresh good load, so Loaded being false shows that
    // this failure cleared it.
    for (const std::string &special : {Path("pipe.kav"), std::string("/dev/zero")}) {
        LoadSurveyFile(data, SaveRegular("grid.kav", 0, 0, 2, 2));
        try {
            LoadSurveyFile(data, special);
            ADD_FAILURE() << special;
        } catch (const InputOutputError &e) {
            // The message must quote the path and then say what kind of file it is.
            EXPECT_NE(std::string(e.what()).find("\"" + special + "\": it is a"), std::string::npos)
                << e.what();
        }
        EXPECT_FALSE(data.Loaded);
    }

    // A legacy header describing an absurd grid is refused before any allocation.
    std::string absurd = bytes;
    const int32_t huge = 2000000000;
    std::memcpy(&absurd[1024 + 2 + 4], &huge, 4);  // MaxStation
    std::memcpy(&absurd[1024 + 2 + 12], &huge, 4); // MaxLine
    WriteWholeFile(Path("absurd.prf"), absurd);
    EXPECT_THROW(LoadSurveyFile(data, Path("absurd.prf")), InputOutputError);
    std::string reversed = bytes;
    const int32_t below = -5;
    std::memcpy(&reversed[1024 + 2 + 4], &below, 4);
    WriteWholeFile(Path("reversed.prf"), reversed);
    // MaxStation -5 lies below MinStation 4, and that is reported as a RangeError rather than an
    // I/O error.
    EXPECT_THROW(LoadSurveyFile(data, Path("reversed.prf")), RangeError);

    // A survey data file with a damaged header is not mistaken for a legacy file.
    std::string kav = ReadWholeFile(SaveRegular("damaged.kav", 0, 0, 2, 2));
    const int32_t many = 1 << 30;
    std::memcpy(&kav[788 + 8], &many, 4);
    WriteWholeFile(Path("damaged.kav"), kav);
    TKavSurveyData kept;
    LoadSurveyFile(kept, SaveRegular("good.kav", 0, 0, 2, 2));
    try {
        LoadSurveyFile(kept, Path("damaged.kav"));
        FAIL();
    } catch (const InputOutputError &e) {
        // The message must contain "damaged", which the file's own name supplies.
        EXPECT_NE(std::string(e.what()).find("damaged"), std::string::npos) << e.what();
    }
    // Unlike the truncated legacy file above, this failure leaves the previously loaded 2 × 2 grid
    // in place.
    EXPECT_TRUE(kept.Loaded);
    EXPECT_EQ(kept.Stations.size(), 4u);

    // A 1000-character path is refused with RangeError, again without touching the loaded data.
    EXPECT_THROW(LoadSurveyFile(kept, std::string(1000, 'a')), RangeError);
    EXPECT_TRUE(kept.Loaded);
}

// Every header byte of a small survey data file and of a small legacy file is
// overwritten in turn with a few telling values: each load must either succeed
// with a consistent grid or fail with one of the workbench's errors.
TEST_F(LoadTest, CorruptedHeadersLoadConsistentlyOrFailCleanly) {
    const std::string kav = ReadWholeFile(SaveRegular("sweep.kav", 3, 1, 3, 2));
    WriteLegacySurvey(LegacySample(), Path("sweep.prf"));
    const std::string legacy = ReadWholeFile(Path("sweep.prf"));
    const struct {
        const std::string &bytes;
        size_t headerEnd;
    } files[] = {{kav, 828 + 8}, {legacy, 1062 + 8}};
    int loaded = 0, refused = 0;
    for (const auto &file : files) {
        for (size_t at = 0; at < file.headerEnd; ++at) {
            // Four byte values are tried: zero, the largest and smallest signed byte, and all
            // ones.
            for (unsigned char value : {0x00, 0x7F, 0x80, 0xFF}) {
                std::string bytes = file.bytes;
                bytes[at] = static_cast<char>(value);
                WriteWholeFile(Path("corrupt.bin"), bytes);
                TKavSurveyData data;
                try {
                    LoadSurveyFile(data, Path("corrupt.bin"));
                } catch (const Error &) {
                    ++refused;
                    // A failed load must not leave a state that claims an orthogonal grid is
                    // loaded with no records.
                    EXPECT_FALSE(data.Loaded && data.Stations.empty() && data.ChaoticGrid == 0);
                    continue;
                }
                // Loads that return without an error but with Loaded false count as neither
                // outcome.
                if (!data.Loaded) continue;
                ++loaded;
                // A consistent chaotic grid has one record per station from 0 to MaxStation; an
                // orthogonal one has stations × lines records, with both counts at least 1.
                if (data.ChaoticGrid == 1) {
                    EXPECT_EQ(data.MaxStation + 1, static_cast<int64_t>(data.Stations.size()));
                } else {
                    // ASSERT ends the whole test at the first empty grid and reports the corrupted
                    // offset.
                    ASSERT_GE(StationCount(data), 1) << at;
                    ASSERT_GE(LineCount(data), 1) << at;
                    EXPECT_EQ(StationCount(data) * LineCount(data),
                              static_cast<int64_t>(data.Stations.size()))
                        << at;
                }
            }
        }
    }
    // Both outcomes must occur, so the sweep really exercised loading as well as refusal.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}
