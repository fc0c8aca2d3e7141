// Command-line pieces the two serial-line tools share: usage errors, whole
// numbers within limits and "A:B" ranges.
#pragma once

#include "orvex/text.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace orvex::tools {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline long long WholeNumber(const std::string &flag, const std::string &text, long long min,
                             long long max) {
    long long value = 0;
    if (!TryParseInteger(text, value))
        throw UsageError(flag + ": '" + text + "' is not a whole number");
    if (value < min || value > max)
        throw UsageError(flag + " takes " + std::to_string(min) + " to " + std::to_string(max) +
                         ", not " + std::to_string(value));
    return value;
}

// Walks the command line flag by flag; Value() takes the current flag's value.
class FlagReader {
public:
    FlagReader(int argc, char **argv) : argc_(argc), argv_(argv) {}
    bool Next() {
        if (++at_ >= argc_) return false;
        flag_ = argv_[at_];
        return true;
    }
    const std::string &Flag() const { return flag_; }
    std::string Value() {
        if (at_ + 1 >= argc_) throw UsageError(flag_ + " needs a value");
        return argv_[++at_];
    }

private:
    int argc_;
    char **argv_;
    int at_ = 0;
    std::string flag_;
};

// Says what is wrong with the command line; the status of a usage error.
inline int ReportUsageError(const char *tool, const UsageError &error) {
    std::fprintf(stderr, "%s: %s\n(%s --help tells how to call it)\n", tool, error.what(), tool);
    return 2;
}

struct WholeRange {
    long long first = 0, last = 0;
};

// "A:B" with both ends within [min, max].
inline WholeRange WholeNumberRange(const std::string &flag, const std::string &text, long long min,
                                   long long max) {
    const size_t colon = text.find(':');
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos)
        throw UsageError(flag + " takes two whole numbers as A:B, not '" + text + "'");
    return {WholeNumber(flag, text.substr(0, colon), min, max),
            WholeNumber(flag, text.substr(colon + 1), min, max)};
}

} // namespace orvex::tools
