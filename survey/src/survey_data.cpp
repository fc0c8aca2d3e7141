#include "orvex/survey/survey_data.h"

#include <cmath>
#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace orvex {

const std::array<double, kChannelCount> kNominalFrequenciesKHz = {
    2.510,  3.088,  3.908,  5.079,  6.937,  10.105,  12.351,
    15.630, 20.499, 27.903, 40.254, 62.558, 111.146, 198.041};

int64_t RecordIndex(const TKavSurveyData &data, int32_t station, int32_t line) {
    const int64_t offset = int64_t{line} - data.MinLine;
    const int64_t stations = StationCount(data);
    if (offset % 2 == 0) return offset * stations + (int64_t{station} - data.MinStation);
    return offset * stations + (int64_t{data.MaxStation} - station);
}

void ClearDataPart(TKavSurveyData &data) {
    data.Stations.clear();
    data.Stations.shrink_to_fit();
    data.Work.clear();
    data.Work.shrink_to_fit();
    data.MinStation = data.MaxStation = 0;
    data.MinLine = data.MaxLine = 0;
    data.LegacyKind = 0;
    data.XStep = data.YStep = 0;
    data.ChaoticGrid = 0;
    data.Loaded = false;
}

const TStationWork &StationWork(const TKavSurveyData &data, size_t m) {
    static const TStationWork kNoneSet{};
    return m < data.Work.size() ? data.Work[m] : kNoneSet;
}

TStationWork &StationWork(TKavSurveyData &data, size_t m) {
    assert(m < data.Stations.size());
    return StationWorkBlock(data)[m];
}

SurveyArray<TStationWork> &StationWorkBlock(TKavSurveyData &data) {
    if (data.Work.size() != data.Stations.size()) data.Work.resize(data.Stations.size());
    return data.Work;
}

bool RecordUnused(const TStationRecord &record) {
    for (uint8_t used : record.ChannelUsed)
        if (used != 0) return false;
    return true;
}

void MarkRecordUnused(TStationRecord &record) {
    for (uint8_t &used : record.ChannelUsed)
        used = 0;
}

namespace {

// The magnitude of the two current components rounded to the nearest integer,
// halves to even: the conversion rounds by the current mode as lrint does, but
// inline, so the fourteen channels of a record overlap their square roots.
int32_t RoundedMagnitude(int32_t value3, int32_t value4) {
    const double magnitude =
        std::sqrt(double(value3) * double(value3) + double(value4) * double(value4));
#if defined(__x86_64__)
    return static_cast<int32_t>(_mm_cvtsd_si64(_mm_set_sd(magnitude)));
#else
    return static_cast<int32_t>(std::lrint(magnitude));
#endif
}

// FillChannel's body, inlined into FillRecord's loop as well.
[[gnu::always_inline]] inline void FillChannelInline(TStationRecord &record, int channel,
                                                     int32_t value1, int32_t value2, int32_t value3,
                                                     int32_t value4) {
    // Integer division truncates toward zero, as the real quotient does.
    record.RawComp1[channel] = value1 / 128;
    record.RawComp2[channel] = value2 / 128;
    record.CurrentComp1[channel] = value3;
    record.CurrentComp2[channel] = value4;
    record.RawCurrent[channel] = RoundedMagnitude(value3, value4);
    // All four are whole numbers: within 1e-10 of zero means zero.
    record.ChannelUsed[channel] =
        (record.RawComp1[channel] | record.RawComp2[channel] | value3 | value4) != 0 ? 1 : 0;
}

} // namespace

void FillChannel(TStationRecord &record, int channel, int32_t value1, int32_t value2,
                 int32_t value3, int32_t value4) {
    FillChannelInline(record, channel, value1, value2, value3, value4);
}

void FillRecord(TStationRecord &record, const int32_t *value1, const int32_t *value2,
                const int32_t *value3, const int32_t *value4) {
    for (int k = 1; k <= kChannelCount; ++k)
        FillChannelInline(record, k, value1[k - 1], value2[k - 1], value3[k - 1], value4[k - 1]);
}

} // namespace orvex
