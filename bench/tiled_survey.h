// A survey of stations x lines whose records repeat the demo survey's, for
// benchmarks of processing on surveys larger than the demo.
#pragma once

#include "orvex/survey/load.h"
#include "orvex/survey/survey_data.h"

#include <string>

namespace orvex::bench {

inline void TileDemoSurvey(TKavSurveyData &data, int32_t stations, int32_t lines) {
    TKavSurveyData demo;
    LoadSurveyFile(demo, std::string(ORVEX_DATA_DIR) + "/demo/demo.kav");
    data = demo;
    data.MaxStation = stations - 1;
    data.MaxLine = lines - 1;
    data.Stations.assign(size_t(stations) * size_t(lines), TStationRecord{});
    for (int32_t l = 0; l < lines; ++l)
        for (int32_t s = 0; s < stations; ++s)
            data.Stations[size_t(RecordIndex(data, s, l))] = demo.Stations[size_t(
                RecordIndex(demo, s % (demo.MaxStation + 1), l % (demo.MaxLine + 1)))];
}

} // namespace orvex::bench
