// Loading a survey into memory: through the data file library for survey data
// files, and by our own reader for the older legacy layout.
#pragma once

#include "orvex/survey/survey_data.h"

#include <cstdint>
#include <string>

namespace orvex {

// Fills the data part from a file. A survey data file is read by the library;
// a file the library refuses is read in the legacy layout, except one that
// carries the survey data file mark, which is damaged rather than legacy and
// raises InputOutputError with the library's reason, leaving `data` untouched.
// A name of 1000 characters or more raises RangeError before anything is read.
// A legacy read that fails clears the data part, leaves Loaded false and raises
// InputOutputError (file missing or too short) or RangeError (a header that
// describes no grid).
void LoadSurveyFile(TKavSurveyData &data, const std::string &fileName);

// The day, month and year the data file library returned for the most recent
// survey data file it read in this program (legacy files carry no date); all
// zero before any. The instrument download stamps its files with them.
struct SurveyDate {
    int32_t Day = 0, Month = 0, Year = 0;
};
SurveyDate MostRecentLoadDate();

} // namespace orvex
