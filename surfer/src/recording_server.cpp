#include "orvex/surfer/recording_server.h"

#include "orvex/errors.h"
#include "orvex/files.h"
#include "orvex/format.h"
#include "orvex/text.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>

namespace orvex {

namespace {

// These overloads render one argument the way it appears in a recorded call. A string is wrapped
// in double quotes without escaping, a double goes through FormatGeneral, a bool becomes true or
// false, and an int is printed in decimal.
std::string Text(const std::string &text) {
    return "\"" + text + "\"";
}
std::string Text(double value) {
    return FormatGeneral(value);
}
std::string Text(int value) {
    return std::to_string(value);
}
std::string Text(bool value) {
    return value ? "true" : "false";
}
// An empty optional prints as null, so unset SetScale arguments show as "null" in the log.
template <typename T> std::string Text(const std::optional<T> &value) {
    return value ? Text(*value) : "null";
}
std::string Text(const ServerArgument &argument) {
    return std::visit(
        [](const auto &value) -> std::string {
            // A monostate alternative is an argument with no value and prints as null; every other
            // alternative goes to the matching overload above.
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>)
                return "null";
            else
                return Text(value);
        },
        argument);
}

// Builds "name(a, b, ...)" from the arguments. Call("Levels.Item", 3) gives "Levels.Item(3)", and
// Call("Grid.ZMin") with no arguments gives "Grid.ZMin()".
template <typename... Arguments>
std::string Call(const std::string &name, const Arguments &...arguments) {
    std::string text = name + "(";
    // The separator is empty before the first argument and ", " after it, so the list never starts
    // with a comma. With no arguments the fold expands to nothing, which is why the variable is
    // marked maybe_unused.
    [[maybe_unused]] const char *separator = "";
    ((text += separator + Text(arguments), separator = ", "), ...);
    return text + ")";
}

// Holds one colour per level, with level k stored at index k-1. The same object is shared by
// FakeLevels, every FakeLevel made from it and State::lastLevels, so a colour set through any of
// them shows in LevelColors.
struct LevelFills {
    std::vector<int> colors;
    void Assign(int count) {
        // Replaces every level with kServerColor, the colour a level has until something sets it.
        colors.assign(static_cast<size_t>(count), RecordingSurfer::kServerColor);
    }
};

// Multi-map pages: a map's rectangle and where its box's top left corner is.
struct FrameShape {
    // index is the frame's 1-based position on its page. Lengths are in centimetres. top is the
    // upper edge, and the box reaches down to top minus its height (see FakeSelection::Box).
    int index = 0;
    double left = 0, top = 0, xLength = 0, yLength = 0;
    bool selected = false, view = false;
};

// The shapes of one document.
struct Page {
    std::vector<std::shared_ptr<FrameShape>> frames;
};

} // namespace

// The state that all fakes share and that RecordingSurfer's accessors read.
struct RecordingSurfer::State {
    Script script;
    std::vector<std::string> calls;
    std::vector<std::vector<ServerArgument>> grids;
    // Starts at script.openDocuments. Documents.Add and Documents.Open add one, PlotDocument.Close
    // subtracts one, and Documents.CloseAll sets it to zero.
    int openDocuments = 0;
    bool visible = false;
    // Replaced by each AddContourMap and each RecordingSurfer::Levels call, so LevelColors always
    // shows the newest set.
    std::shared_ptr<LevelFills> lastLevels;
    // Set by every new FakePlotDocument, so PageShapes shows only the most recently added or
    // opened document.
    std::shared_ptr<Page> lastPage;

    // The box a map draws: its rectangle (enlarged in a 3D view) and its labels.
    double BoxWidth(const FrameShape &f) const {
        // With xLength 10, viewScale 1.5 and labelWidth 2, the box is 10 × 1.5 + 2 = 17 wide once
        // a view is set, and 12 wide without one.
        return f.xLength * (f.view ? script.viewScale : 1) + script.labelWidth;
    }
    double BoxHeight(const FrameShape &f) const {
        return f.yLength * (f.view ? script.viewScale : 1) + script.labelHeight;
    }

    void Record(const std::string &call) {
        // The call is stored before the failure check, so a failing call is still the last entry
        // in Calls.
        calls.push_back(call);
        // The match is by prefix, so failOn "Documents.CloseAll" fails CloseAll with any mode. An
        // empty failOn fails nothing.
        if (!script.failOn.empty() && StartsWith(call, script.failOn))
            throw MapServerError(call + " failed");
    }
};

namespace {

using State = std::shared_ptr<RecordingSurfer::State>;

// Records a call that only answers, and gives its answer.
template <typename T> T Answer(const State &state, const char *call, T answer) {
    // Getters record their name with empty parentheses and return the answer unchanged.
    state->Record(Call(call));
    return answer;
}

// Every query returns the fixed value from the script and records the query.
class FakeGrid : public IGrid {
public:
    explicit FakeGrid(State state) : state_(std::move(state)) {}
    double ZMin() override { return Answer(state_, "Grid.ZMin", state_->script.zMin); }
    double ZMax() override { return Answer(state_, "Grid.ZMax", state_->script.zMax); }

    // Relief sections.
    int Columns() override { return Answer(state_, "Grid.Columns", state_->script.columns); }
    double XMin() override { return Answer(state_, "Grid.XMin", state_->script.xMin); }
    double XMax() override { return Answer(state_, "Grid.XMax", state_->script.xMax); }
    double YMin() override { return Answer(state_, "Grid.YMin", state_->script.yMin); }
    double YMax() override { return Answer(state_, "Grid.YMax", state_->script.yMax); }

private:
    State state_;
};

class FakeLevel : public ILevel {
public:
    // k is 1-based; Levels.Item rejects any k outside 1 to Count before building one.
    FakeLevel(State state, std::shared_ptr<LevelFills> fills, int k)
        : state_(std::move(state)), fills_(std::move(fills)), k_(k) {}
    void SetFillColor(int rgb) override {
        state_->Record(Call("Level(" + std::to_string(k_) + ").SetFillColor", rgb));
        // The size is checked when the colour is set, not when the level was fetched. A level
        // handed out before Regenerate or Reset shrank the list therefore fails here instead of
        // writing past the end.
        if (k_ > static_cast<int>(fills_->colors.size()))
            throw MapServerError("Level " + std::to_string(k_) + " is gone");
        fills_->colors[static_cast<size_t>(k_ - 1)] = rgb;
    }

private:
    State state_;
    std::shared_ptr<LevelFills> fills_;
    int k_;
};

class FakeLevels : public ILevels {
public:
    FakeLevels(State state, std::shared_ptr<LevelFills> fills)
        : state_(std::move(state)), fills_(std::move(fills)) {}
    int Count() override {
        // The count is the current size of the shared fills, so it follows every Regenerate and
        // Reset.
        return Answer(state_, "Levels.Count", static_cast<int>(fills_->colors.size()));
    }
    std::shared_ptr<ILevel> Item(int k) override {
        state_->Record(Call("Levels.Item", k));
        // Both the level-number check here and the SetFillColor failure are thrown after the call
        // is recorded.
        if (k < 1 || k > static_cast<int>(fills_->colors.size()))
            throw MapServerError("There is no level " + std::to_string(k));
        return std::make_shared<FakeLevel>(state_, fills_, k);
    }
    void Regenerate(double first, double last, double step) override {
        state_->Record(Call("Levels.Regenerate", first, last, step));
        // Equal bounds give one level. The early return hands back Assign's void result.
        if (first == last) return fills_->Assign(1);
        // The comparisons are negated so that NaN bounds or a NaN step fail as well as reversed
        // bounds and a step of zero or less.
        if (!(last > first) || !(step > 0)) throw MapServerError("Bad levels");
        // The count is floor((last − first) / step) + 1. For example, Regenerate(10, 90, 20) gives
        // 80 / 20 = 4, so 5 levels. The small relative and absolute margins let a quotient that
        // falls just below a whole number through rounding count as that number.
        fills_->Assign(static_cast<int>(std::floor((last - first) / step * (1 + 1e-12) + 1e-9)) +
                       1);
    }
    void Reset(int lineEvery, int labelEvery, int restoreDefaults) override {
        state_->Record(Call("Levels.Reset", lineEvery, labelEvery, restoreDefaults));
        // Only a nonzero restoreDefaults changes the levels, resetting them to
        // script.serverLevels; the line and label steps are only recorded.
        if (restoreDefaults != 0) fills_->Assign(state_->script.serverLevels);
    }

private:
    State state_;
    std::shared_ptr<LevelFills> fills_;
};

class FakeLayer : public ILayer {
public:
    FakeLayer(State state, std::shared_ptr<LevelFills> fills)
        : state_(std::move(state)), fills_(std::move(fills)) {}
    void SetFilled(bool on) override { state_->Record(Call("Layer.SetFilled", on)); }
    void SetShowColorScale(bool on) override {
        state_->Record(Call("Layer.SetShowColorScale", on));
    }
    std::shared_ptr<ILevels> Levels() override {
        // Each call makes a new levels object over the same fills, so colours set through one are
        // seen through all of them.
        return Answer(state_, "Layer.Levels", std::make_shared<FakeLevels>(state_, fills_));
    }
    std::shared_ptr<IGrid> Grid() override {
        return Answer(state_, "Layer.Grid", std::make_shared<FakeGrid>(state_));
    }

private:
    State state_;
    std::shared_ptr<LevelFills> fills_;
};

class FakeLayers : public ILayers {
public:
    FakeLayers(State state, std::shared_ptr<LevelFills> fills)
        : state_(std::move(state)), fills_(std::move(fills)) {}
    std::shared_ptr<ILayer> Item(int index) override {
        state_->Record(Call("Layers.Item", index));
        // Only layer 1 exists; any other index is recorded and then rejected.
        if (index != 1) throw MapServerError("A new map has one layer");
        return std::make_shared<FakeLayer>(state_, fills_);
    }

private:
    State state_;
    std::shared_ptr<LevelFills> fills_;
};

class FakeAxis : public IAxis {
public:
    FakeAxis(State state, int index)
        : state_(std::move(state)), name_("Axis(" + std::to_string(index) + ")") {}
    double FirstMajorTick() override {
        state_->Record(Call(name_ + ".FirstMajorTick"));
        // Every axis answers the same scripted first and last tick.
        return state_->script.firstTick;
    }
    double LastMajorTick() override {
        state_->Record(Call(name_ + ".LastMajorTick"));
        return state_->script.lastTick;
    }
    void SetScale(std::optional<double> minimum, std::optional<double> maximum,
                  std::optional<double> majorInterval, std::optional<double> firstMajorTick,
                  std::optional<double> lastMajorTick, std::optional<double> crossAt,
                  std::optional<int> labelEvery) override {
        // Unset optionals are logged as null, so the log shows exactly which scale values the
        // caller supplied.
        state_->Record(Call(name_ + ".SetScale", minimum, maximum, majorInterval, firstMajorTick,
                            lastMajorTick, crossAt, labelEvery));
    }

    // Relief sections.
    void SetMinorTicks(int count) override {
        state_->Record(Call(name_ + ".SetMinorTicks", count));
    }
    void SetShowMajorTicks(bool on) override {
        state_->Record(Call(name_ + ".SetShowMajorTicks", on));
    }
    void SetShowLabels(bool on) override { state_->Record(Call(name_ + ".SetShowLabels", on)); }

private:
    State state_;
    std::string name_;
};

class FakeMapFrame : public IMapFrame {
public:
    // fills is the level set of the map this frame belongs to. shape is the frame on the page,
    // shared so that changes to length or view show up in Selection and PageShapes.
    FakeMapFrame(State state, std::shared_ptr<LevelFills> fills, std::shared_ptr<FrameShape> shape)
        : state_(std::move(state)), fills_(std::move(fills)), shape_(std::move(shape)),
          name_("MapFrame(" + std::to_string(shape_->index) + ")") {}
    std::shared_ptr<IAxis> Axis(int index) override {
        state_->Record(Call("MapFrame.Axis", index));
        // Only axes 1 to 4 exist; other indexes are recorded and then rejected.
        if (index < 1 || index > 4) throw MapServerError("A map has axes 1 to 4");
        return std::make_shared<FakeAxis>(state_, index);
    }
    std::shared_ptr<ILayers> Layers() override {
        return Answer(state_, "MapFrame.Layers", std::make_shared<FakeLayers>(state_, fills_));
    }

    // Multi-map pages; a new length keeps the box's top left corner.
    double XLength() override {
        state_->Record(Call(name_ + ".XLength"));
        return shape_->xLength;
    }
    void SetXLength(double centimetres) override {
        state_->Record(Call(name_ + ".SetXLength", centimetres));
        // Written as a negated comparison so that zero, negative and NaN lengths are all rejected,
        // and the stored length stays unchanged.
        if (!(centimetres > 0)) throw MapServerError("A map's length must be above 0");
        shape_->xLength = centimetres;
    }
    double YLength() override {
        state_->Record(Call(name_ + ".YLength"));
        return shape_->yLength;
    }
    void SetYLength(double centimetres) override {
        state_->Record(Call(name_ + ".SetYLength", centimetres));
        if (!(centimetres > 0)) throw MapServerError("A map's length must be above 0");
        shape_->yLength = centimetres;
    }
    void SetViewRotation(double degrees) override {
        state_->Record(Call(name_ + ".SetViewRotation", degrees));
        // Setting either rotation or tilt marks the frame as a 3D view, which scales its box by
        // script.viewScale. Eye distance and projection only record.
        shape_->view = true;
    }
    void SetViewTilt(double degrees) override {
        state_->Record(Call(name_ + ".SetViewTilt", degrees));
        shape_->view = true;
    }
    void SetEyeDistance(double distance) override {
        state_->Record(Call(name_ + ".SetEyeDistance", distance));
    }
    void SetProjection(int code) override { state_->Record(Call(name_ + ".SetProjection", code)); }

private:
    State state_;
    std::shared_ptr<LevelFills> fills_;
    std::shared_ptr<FrameShape> shape_;
    std::string name_;
};

class FakeShape : public IShape {
public:
    FakeShape(State state, std::shared_ptr<FrameShape> shape)
        : state_(std::move(state)), shape_(std::move(shape)) {}
    void SetSelected(bool on) override {
        state_->Record(Call("Shape(" + std::to_string(shape_->index) + ").SetSelected", on));
        // The selected flag decides which frames FakeSelection measures and moves.
        shape_->selected = on;
    }

private:
    State state_;
    std::shared_ptr<FrameShape> shape_;
};

// Treats the selected frames of one page as a group. Width, Height, SetLeft and SetTop work on the
// group's bounding box as computed by Box.
class FakeSelection : public ISelection {
public:
    FakeSelection(State state, std::shared_ptr<Page> page)
        : state_(std::move(state)), page_(std::move(page)) {}
    void SetLeft(double centimetres) override {
        state_->Record(Call("Selection.SetLeft", centimetres));
        // All selected frames move by the same amount, so the group keeps its layout. For example,
        // with selected frames at left 2 and 5, SetLeft(1) gives dx = −1 and moves them to 1 and
        // 4.
        const double dx = centimetres - Box().left;
        for (const auto &f : page_->frames)
            if (f->selected) f->left += dx;
    }
    void SetTop(double centimetres) override {
        state_->Record(Call("Selection.SetTop", centimetres));
        const double dy = centimetres - Box().top;
        for (const auto &f : page_->frames)
            if (f->selected) f->top += dy;
    }
    double Width() override {
        state_->Record(Call("Selection.Width"));
        const Bounds b = Box();
        return b.right - b.left;
    }
    double Height() override {
        state_->Record(Call("Selection.Height"));
        const Bounds b = Box();
        // y grows upward here, so the box's top lies above its bottom and the height is top −
        // bottom.
        return b.top - b.bottom;
    }

private:
    struct Bounds {
        // The bounds start inverted so that the first selected frame sets them. If no frame is
        // selected, left stays above right.
        double left = HUGE_VAL, top = -HUGE_VAL, right = -HUGE_VAL, bottom = HUGE_VAL;
    };
    Bounds Box() const {
        Bounds b;
        for (const auto &f : page_->frames) {
            if (!f->selected) continue;
            b.left = std::min(b.left, f->left);
            b.top = std::max(b.top, f->top);
            b.right = std::max(b.right, f->left + state_->BoxWidth(*f));
            b.bottom = std::min(b.bottom, f->top - state_->BoxHeight(*f));
        }
        // Raised before any frame moves, so SetLeft and SetTop on an empty selection change
        // nothing but the log.
        if (b.left > b.right) throw MapServerError("No shape of the document is selected");
        return b;
    }
    State state_;
    std::shared_ptr<Page> page_;
};

class FakeShapes : public IShapes {
public:
    FakeShapes(State state, std::shared_ptr<Page> page)
        : state_(std::move(state)), page_(std::move(page)) {}
    std::shared_ptr<IMapFrame> AddContourMap(const std::string &gridFile) override {
        state_->Record(Call("Shapes.AddContourMap", gridFile));
        // Every contour map gets fresh levels, script.serverLevels of them, in the server's
        // colour. They replace lastLevels, so LevelColors shows only the newest map.
        state_->lastLevels = std::make_shared<LevelFills>();
        state_->lastLevels->Assign(state_->script.serverLevels);
        return std::make_shared<FakeMapFrame>(state_, state_->lastLevels, NewShape());
    }
    std::shared_ptr<IShape> Item(int index) override {
        state_->Record(Call("Shapes.Item", index));
        if (index < 1 || index > static_cast<int>(page_->frames.size()))
            throw MapServerError("There is no shape " + std::to_string(index));
        // Shapes are numbered from 1 in the order they were added to this page.
        return std::make_shared<FakeShape>(state_, page_->frames[size_t(index - 1)]);
    }

    // Relief sections: a base map drawn over the last map (mode 0) or as a new map.
    std::shared_ptr<IMapFrame> AddBaseMap(const std::string &blnFile, int mode) override {
        state_->Record(Call("Shapes.AddBaseMap", blnFile, mode));
        // A base map uses the newest levels, creating an empty set if no map or level set has been
        // made yet.
        if (!state_->lastLevels) state_->lastLevels = std::make_shared<LevelFills>();
        // In mode 0 on a page that already has frames, the returned frame shares the last frame's
        // shape. Lengths and views set on it then resize that map's box instead of adding a new
        // box.
        const bool overLastMap = mode == 0 && !page_->frames.empty();
        return std::make_shared<FakeMapFrame>(state_, state_->lastLevels,
                                              overLastMap ? page_->frames.back() : NewShape());
    }

private:
    std::shared_ptr<FrameShape> NewShape() {
        auto shape = std::make_shared<FrameShape>();
        // Indexes match Shapes.Item numbering: the n-th frame added gets n.
        shape->index = static_cast<int>(page_->frames.size()) + 1;
        shape->xLength = state_->script.mapXLength;
        shape->yLength = state_->script.mapYLength;
        page_->frames.push_back(shape);
        return shape;
    }

    State state_;
    std::shared_ptr<Page> page_;
};

class FakePageSetup : public IPageSetup {
public:
    explicit FakePageSetup(State state) : state_(std::move(state)) {}
    void SetOrientation(int code) override {
        state_->Record(Call("PageSetup.SetOrientation", code));
    }
    void SetWidth(double width) override { state_->Record(Call("PageSetup.SetWidth", width)); }
    void SetHeight(double height) override { state_->Record(Call("PageSetup.SetHeight", height)); }
    void SetLeftMargin(double margin) override {
        state_->Record(Call("PageSetup.SetLeftMargin", margin));
    }
    void SetTopMargin(double margin) override {
        state_->Record(Call("PageSetup.SetTopMargin", margin));
    }
    void SetRightMargin(double margin) override {
        state_->Record(Call("PageSetup.SetRightMargin", margin));
    }
    void SetBottomMargin(double margin) override {
        state_->Record(Call("PageSetup.SetBottomMargin", margin));
    }

private:
    State state_;
};

class FakePlotDocument : public IPlotDocument {
public:
    // Each document, whether added or opened, starts with an empty page. That page becomes the one
    // PageShapes reports.
    explicit FakePlotDocument(State state)
        : state_(std::move(state)), page_(std::make_shared<Page>()) {
        state_->lastPage = page_;
    }
    std::shared_ptr<IShapes> Shapes() override {
        return Answer(state_, "PlotDocument.Shapes", std::make_shared<FakeShapes>(state_, page_));
    }
    std::shared_ptr<ISelection> Selection() override {
        return Answer(state_, "PlotDocument.Selection",
                      std::make_shared<FakeSelection>(state_, page_));
    }
    void SaveAs(const std::string &file, int options, int format) override {
        state_->Record(Call("PlotDocument.SaveAs", file, options, format));
    }
    std::shared_ptr<IPageSetup> PageSetup() override {
        return Answer(state_, "PlotDocument.PageSetup", std::make_shared<FakePageSetup>(state_));
    }
    void Close(int mode, const std::string &file) override {
        state_->Record(Call("PlotDocument.Close", mode, file));
        // Closing a document only lowers the count; the document's page stays as lastPage.
        --state_->openDocuments;
    }

private:
    State state_;
    std::shared_ptr<Page> page_;
};

class FakeDocuments : public IDocuments {
public:
    explicit FakeDocuments(State state) : state_(std::move(state)) {}
    int Count() override { return Answer(state_, "Documents.Count", state_->openDocuments); }
    void CloseAll(int mode) override {
        state_->Record(Call("Documents.CloseAll", mode));
        // Sets the count to zero whatever it was, which is why the builder tests expect 1 after
        // closing, adding, closing and reopening.
        state_->openDocuments = 0;
    }
    std::shared_ptr<IPlotDocument> Add(int kind) override {
        state_->Record(Call("Documents.Add", kind));
        ++state_->openDocuments;
        return std::make_shared<FakePlotDocument>(state_);
    }
    std::shared_ptr<IPlotDocument> Open(const std::string &file, int options) override {
        state_->Record(Call("Documents.Open", file, options));
        ++state_->openDocuments;
        return std::make_shared<FakePlotDocument>(state_);
    }

private:
    State state_;
};

class FakeApplication : public IApplication {
public:
    explicit FakeApplication(State state) : state_(std::move(state)) {}
    void SetVisible(bool visible) override {
        state_->Record(Call("Application.SetVisible", visible));
        state_->visible = visible;
    }
    std::shared_ptr<IDocuments> Documents() override {
        return Answer(state_, "Application.Documents", std::make_shared<FakeDocuments>(state_));
    }
    void GridData(std::span<const ServerArgument> arguments) override {
        // All arguments are stored before Record can throw, so a failing call still shows in
        // GridDataCalls. The text log keeps only the first argument.
        state_->grids.emplace_back(arguments.begin(), arguments.end());
        state_->Record("Application.GridData(" +
                       (arguments.empty() ? std::string() : Text(arguments[0])) + ")");
    }

    // Relief sections.
    void ConvertGrid(const std::string &inGrid, const std::string &outFile,
                     int outFormat) override {
        state_->Record(Call("Application.ConvertGrid", inGrid, outFile, outFormat));
        // The converted file is written only when the script supplies text for it; otherwise no
        // file is created.
        if (!state_->script.convertedText.empty())
            WriteWholeFile(outFile, state_->script.convertedText);
    }
    void FilterGrid(const std::string &inGrid, int filterCode, int passes, int edgeCode,
                    const std::string &outGrid, int outFormat) override {
        state_->Record(Call("Application.FilterGrid", inGrid, filterCode, passes, edgeCode, outGrid,
                            outFormat));
    }
    void BlankGrid(const std::string &inGrid, const std::string &blnFile,
                   const std::string &outGrid, int outFormat) override {
        state_->Record(Call("Application.BlankGrid", inGrid, blnFile, outGrid, outFormat));
    }
    void ReleaseResources() override { state_->Record(Call("Application.ReleaseResources")); }

private:
    State state_;
};

} // namespace

RecordingSurfer::RecordingSurfer() : RecordingSurfer(Script{}) {}

RecordingSurfer::RecordingSurfer(Script script) : state_(std::make_shared<State>()) {
    // Copied out before the script is moved into the state.
    state_->openDocuments = script.openDocuments;
    state_->script = std::move(script);
}

RecordingSurfer::~RecordingSurfer() = default;

std::shared_ptr<IApplication> RecordingSurfer::Application() const {
    // Each call makes a new application object over the same state, so all of them share one log
    // and one model.
    return std::make_shared<FakeApplication>(state_);
}

std::shared_ptr<ILevels> RecordingSurfer::Levels(int count) const {
    // Builds a standalone level set for testing colour filling without a map. It also becomes
    // lastLevels so LevelColors can read it.
    state_->lastLevels = std::make_shared<LevelFills>();
    state_->lastLevels->Assign(count);
    return std::make_shared<FakeLevels>(state_, state_->lastLevels);
}

const std::vector<std::string> &RecordingSurfer::Calls() const {
    return state_->calls;
}

const std::vector<std::vector<ServerArgument>> &RecordingSurfer::GridDataCalls() const {
    return state_->grids;
}

std::vector<int> RecordingSurfer::LevelColors() const {
    // Empty until some map or level set has been created.
    return state_->lastLevels ? state_->lastLevels->colors : std::vector<int>{};
}

int RecordingSurfer::OpenDocuments() const {
    return state_->openDocuments;
}

bool RecordingSurfer::Visible() const {
    return state_->visible;
}

// Lists the frames of the most recent page in the order they were added. Widths and heights are
// computed at call time from the current view flags and the script's label sizes.
std::vector<RecordingSurfer::PlacedShape> RecordingSurfer::PageShapes() const {
    std::vector<PlacedShape> shapes;
    if (!state_->lastPage) return shapes;
    for (const auto &f : state_->lastPage->frames)
        shapes.push_back({f->left, f->top, state_->BoxWidth(*f), state_->BoxHeight(*f), f->xLength,
                          f->yLength, f->selected, f->view});
    return shapes;
}

} // namespace orvex
