// The map flags of the headless tools (--levels, --columns, --rows,
// --rsquared, --major-interval, --show-scale, --color-map, --page,
// --landscape, --margins): read from the command line and set on the
// "SurfOpt" and "SurfPage" controls of the Process Options window the way a
// user would set them, so the window's rules apply.
#pragma once

#include "orvex/processing/option_rules.h"
#include "orvex/processing/process_windows.h"
#include "orvex/text.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvex::tools {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline std::vector<std::string> Split(const std::string &text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

inline int Choice(const std::string &flag, const std::string &value,
                  std::initializer_list<const char *> words) {
    int index = 0;
    for (const char *word : words) {
        if (value == word) return index;
        ++index;
    }
    std::string offered;
    for (const char *word : words)
        offered += std::string(offered.empty() ? "" : "|") + word;
    throw UsageError(flag + " takes " + offered + ", not '" + value + "'");
}

inline std::string Number(const std::string &flag, const std::string &text) {
    double ignored = 0;
    if (!TryParseReal(text, '.', ignored))
        throw UsageError(flag + ": '" + text + "' is not a number");
    return Trim(text);
}

inline long long Integer(const std::string &flag, const std::string &text) {
    long long value = 0;
    if (!TryParseInteger(text, value))
        throw UsageError(flag + ": '" + text + "' is not a whole number");
    return value;
}

// The map flags given; each value as the user would type it into its field.
struct MapFlags {
    std::optional<std::string> levels, columns, rows, rSquared, majorInterval;
    std::optional<int> colorMap, page;
    bool showScale = false, landscape = false;
    std::optional<std::vector<std::string>> margins;

    bool Any() const {
        return levels || columns || rows || rSquared || majorInterval || colorMap || page ||
               showScale || landscape || margins;
    }

    // Takes `flag` (and its value through `value`) when it is a map flag.
    template <typename Value> bool Take(const std::string &flag, Value value) {
        if (flag == "--levels" || flag == "--columns" || flag == "--rows") {
            (flag == "--levels"    ? levels
             : flag == "--columns" ? columns
                                   : rows) = std::to_string(Integer(flag, value()));
        } else if (flag == "--rsquared" || flag == "--major-interval") {
            (flag == "--rsquared" ? rSquared : majorInterval) = Number(flag, value());
        } else if (flag == "--color-map") {
            colorMap =
                Choice(flag, value(),
                       {"cyan-orange", "blue-red", "yellow-brown", "rainbow", "invert-rainbow"});
        } else if (flag == "--show-scale") {
            showScale = true;
        } else if (flag == "--page") {
            page = Choice(flag, value(), {"A3", "A4", "A5"});
        } else if (flag == "--landscape") {
            landscape = true;
        } else if (flag == "--margins") {
            margins = Split(value(), ',');
            if (margins->size() != 4) throw UsageError("--margins takes four values as L,R,T,B");
            for (std::string &margin : *margins)
                margin = Number(flag, margin);
        } else {
            return false;
        }
        return true;
    }

    // "SurfOpt" and "SurfPage": a value given clears its "D" box.
    void Apply(ProcessOptionsControls &c) const {
        const auto set = [](const std::optional<std::string> &value, EditState &edit,
                            CheckState &defaultBox) {
            if (!value) return;
            defaultBox.Checked = false;
            edit.Text = *value;
        };
        set(levels, c.NumLevels, c.NumLevelsDefault);
        set(columns, c.NumColumns, c.NumBreaksDefault);
        set(rows, c.NumRows, c.NumBreaksDefault);
        set(rSquared, c.RSquared, c.RSquaredDefault);
        set(majorInterval, c.MajorInterval, c.MajorIntervalDefault);
        UpdateDefaultBoxes(c);
        c.ShowScale.Checked = showScale;
        if (colorMap) c.ColorMap.ItemIndex = *colorMap;
        if (page) c.PageSize.ItemIndex = *page;
        c.Landscape = landscape;
        if (margins) {
            c.MarginLeft.Text = (*margins)[0];
            c.MarginRight.Text = (*margins)[1];
            c.MarginTop.Text = (*margins)[2];
            c.MarginBottom.Text = (*margins)[3];
        }
    }
};

} // namespace orvex::tools
