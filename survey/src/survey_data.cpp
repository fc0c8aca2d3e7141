#include "orvex/survey/survey_data.h"

#include <cmath>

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
    data.MinStation = data.MaxStation = 0;
    data.MinLine = data.MaxLine = 0;
    data.LegacyKind = 0;
    data.XStep = data.YStep = 0;
    data.ChaoticGrid = 0;
    data.Loaded = false;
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

} // namespace orvex
