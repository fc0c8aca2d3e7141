// A survey data file as the data file library reads it back: header, grid and
// the four value arrays, for comparing what was saved with what was sent.
#pragma once

#include "KavUtils.h"
#include "orvex/link/record_block.h"

#include <gtest/gtest.h>

#include <string>

namespace orvex::testing {

struct StoredSurvey {
    int32_t count = 0, device = 0, day = 0, month = 0, year = 0;
    int32_t firstStation = 0, firstLine = 0, stations = 0, lines = 0;
    double xStep = 0, yStep = 0;
    BlockValues values;
};

inline StoredSurvey ReadStoredSurvey(const std::string &file) {
    StoredSurvey s;
    EXPECT_EQ(KavFileLoad(file.c_str(), nullptr, nullptr, nullptr, &s.count, &s.device, &s.day,
                          &s.month, &s.year, &s.firstStation, &s.firstLine, &s.stations, &s.lines,
                          &s.xStep, &s.yStep),
              1)
        << file;
    s.values.Reset(static_cast<size_t>(s.count));
    KavFileLoadData(s.values.Value1.data(), s.values.Value2.data(), s.values.Value3.data(),
                    s.values.Value4.data(), nullptr, nullptr, nullptr);
    KavFileLoadClose();
    return s;
}

} // namespace orvex::testing
