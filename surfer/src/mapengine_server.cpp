/*
 * Adapts the map engine to the IApplication family of interfaces. MapEngineSurfer owns a shared
 * State that holds the engine and a weak list of document links. Every wrapper holds a Link, or a
 * function built on one, and reaches its engine object again through the link on each call. Once a
 * document is gone, calls therefore throw MapServerError instead of using it. Methods that hand
 * out a child wrapper first reach the child once, so a missing item fails at hand-out. Links are
 * marked closed by Close, by CloseAll, or when the engine hands out the same address for a new
 * document.
 */
#include "orvex/surfer/mapengine_server.h"

#include "orvex/errors.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace orvex {

namespace {

// A document handed out through the interface. The server frees a document when
// it is closed, from here or from the viewer window, so every use checks that
// the document is still open, and a link is marked closed as soon as its
// document is known to be gone (an address may be reused by a later document).
struct DocumentLink {
    // This strong reference keeps State and its engine alive as long as any wrapper exists, even
    // after MapEngineSurfer itself is destroyed.
    std::shared_ptr<MapEngineSurfer::State> state;
    map::PlotDocument *document;
    bool closed = false;

    map::PlotDocument &Get() const;
};

} // namespace

struct MapEngineSurfer::State {
    map::Application engine;
    // Links are held weakly. The strong reference runs only from link to State, so the two never
    // keep each other alive.
    std::vector<std::weak_ptr<DocumentLink>> links;

    std::shared_ptr<DocumentLink> Link(const std::shared_ptr<State> &self,
                                       map::PlotDocument &document) {
        // Expired entries are pruned on each call so that the list does not grow with every
        // wrapper ever handed out.
        std::erase_if(links,
                      [](const std::weak_ptr<DocumentLink> &link) { return link.expired(); });
        // A live link to the same address must belong to a document that is now gone, because the
        // engine reused its address. Without this step, Get's address scan would accept the new
        // document for the old wrapper.
        for (const std::weak_ptr<DocumentLink> &weak : links)
            if (const auto link = weak.lock(); link && link->document == &document)
                link->closed = true;
        auto link = std::make_shared<DocumentLink>(DocumentLink{self, &document});
        links.push_back(link);
        return link;
    }

    // All links are marked, including links to documents already closed another way, so every
    // wrapper refuses use after CloseAll.
    void AllClosed() {
        for (const std::weak_ptr<DocumentLink> &weak : links)
            if (const auto link = weak.lock()) link->closed = true;
    }
};

namespace {

map::PlotDocument &DocumentLink::Get() const {
    // The address scan only shows that some open document has this address. The closed flag guards
    // the case where the address was reused. The scan is 1-based and runs on every call, so it
    // takes time in proportion to the number of open documents.
    if (!closed) {
        map::DocumentCollection &documents = state->engine.Documents();
        for (int i = 1; i <= documents.Count(); ++i)
            if (&documents.Item(i) == document) return *document;
    }
    throw MapServerError("The map document is no longer open in the map server");
}

using Link = std::shared_ptr<DocumentLink>;

// The objects below reach their server object again from its document at every
// call, and check that it still exists when they are handed out, so none of
// them outlives what it stands for.

class EngineGrid : public IGrid {
public:
    explicit EngineGrid(std::function<map::ContourLayer &()> layer) : layer_(std::move(layer)) {}
    // Each call runs layer_ again, so the layer is looked up from its document every time and
    // fails once the document is closed.
    double ZMin() override { return layer_().Grid().ZMin(); }
    double ZMax() override { return layer_().Grid().ZMax(); }

    // Relief sections.
    int Columns() override { return layer_().Grid().Columns(); }
    double XMin() override { return layer_().Grid().XMin(); }
    double XMax() override { return layer_().Grid().XMax(); }
    double YMin() override { return layer_().Grid().YMin(); }
    double YMax() override { return layer_().Grid().YMax(); }

private:
    std::function<map::ContourLayer &()> layer_;
};

class EngineLevel : public ILevel {
public:
    EngineLevel(std::function<map::ContourLayer &()> layer, int k)
        : layer_(std::move(layer)), k_(k) {}
    // The level is looked up again by its index k_ on each call. Only the index is kept, not the
    // level object.
    void SetFillColor(int rgb) override { layer_().Levels().Item(k_).SetFillColour(rgb); }

private:
    std::function<map::ContourLayer &()> layer_;
    int k_;
};

class EngineLevels : public ILevels {
public:
    explicit EngineLevels(std::function<map::ContourLayer &()> layer) : layer_(std::move(layer)) {}
    int Count() override { return layer_().Levels().Count(); }
    std::shared_ptr<ILevel> Item(int k) override {
        layer_().Levels().Item(k); // a level that does not exist fails here
        return std::make_shared<EngineLevel>(layer_, k);
    }
    void Regenerate(double first, double last, double step) override {
        // The levels are passed through unchanged. Choosing the step is the caller's job, as in
        // AddMapToDocument.
        layer_().Levels().Regenerate(first, last, step);
    }
    void Reset(int lineEvery, int labelEvery, int restoreDefaults) override {
        layer_().Levels().Reset(lineEvery, labelEvery, restoreDefaults);
    }

private:
    std::function<map::ContourLayer &()> layer_;
};

class EngineLayer : public ILayer {
public:
    explicit EngineLayer(std::function<map::ContourLayer &()> layer) : layer_(std::move(layer)) {}
    void SetFilled(bool on) override { layer_().SetFilled(on); }
    void SetShowColorScale(bool on) override { layer_().SetShowColourScale(on); }
    std::shared_ptr<ILevels> Levels() override {
        // Calling layer_ here makes a layer that is already unreachable fail at hand-out instead
        // of at first use.
        layer_();
        return std::make_shared<EngineLevels>(layer_);
    }
    std::shared_ptr<IGrid> Grid() override {
        layer_();
        return std::make_shared<EngineGrid>(layer_);
    }

private:
    std::function<map::ContourLayer &()> layer_;
};

// A map frame lives as long as its document: shapes are never taken off a page.
struct FrameRef {
    Link link;
    map::MapFrame *frame;
    map::MapFrame &Get() const {
        link->Get();
        return *frame;
    }
};

class EngineLayers : public ILayers {
public:
    explicit EngineLayers(FrameRef frame) : frame_(std::move(frame)) {}
    std::shared_ptr<ILayer> Item(int index) override {
        frame_.Get().Layers().ContourLayerAt(index); // not there or not contours: fails here
        // The function holds a copy of the FrameRef, and with it the document link, plus the
        // index. The contour layer is therefore found again by index on every call.
        return std::make_shared<EngineLayer>([frame = frame_, index]() -> map::ContourLayer & {
            return frame.Get().Layers().ContourLayerAt(index);
        });
    }

private:
    FrameRef frame_;
};

class EngineAxis : public IAxis {
public:
    EngineAxis(FrameRef frame, int index) : frame_(std::move(frame)), index_(index) {}
    double FirstMajorTick() override { return Get().FirstMajorTick(); }
    double LastMajorTick() override { return Get().LastMajorTick(); }
    void SetScale(std::optional<double> minimum, std::optional<double> maximum,
                  std::optional<double> majorInterval, std::optional<double> firstMajorTick,
                  std::optional<double> lastMajorTick, std::optional<double> crossAt,
                  std::optional<int> labelEvery) override {
        // Empty optionals are passed through as they are. AddMapToDocument, for example, sets only
        // the interval and the tick range.
        Get().SetScale(minimum, maximum, majorInterval, firstMajorTick, lastMajorTick, crossAt,
                       labelEvery);
    }

    // Relief sections.
    void SetMinorTicks(int count) override { Get().SetMinorTicks(count); }
    void SetShowMajorTicks(bool on) override { Get().SetShowMajorTicks(on); }
    void SetShowLabels(bool on) override { Get().SetShowLabels(on); }

private:
    // The axis is reached through the frame by index on each call, after the document is checked
    // to be open.
    map::Axis &Get() { return frame_.Get().Axes().Item(index_); }
    FrameRef frame_;
    int index_;
};

class EngineMapFrame : public IMapFrame {
public:
    explicit EngineMapFrame(FrameRef frame) : frame_(std::move(frame)) {}
    std::shared_ptr<IAxis> Axis(int index) override {
        frame_.Get().Axes().Item(index); // an axis that does not exist fails here
        return std::make_shared<EngineAxis>(frame_, index);
    }
    std::shared_ptr<ILayers> Layers() override {
        // Reaching the frame first makes a closed document fail before the layers wrapper is
        // handed out.
        frame_.Get();
        return std::make_shared<EngineLayers>(frame_);
    }

    // Multi-map pages.
    double XLength() override { return frame_.Get().XLength(); }
    void SetXLength(double centimetres) override { frame_.Get().SetXLength(centimetres); }
    double YLength() override { return frame_.Get().YLength(); }
    void SetYLength(double centimetres) override { frame_.Get().SetYLength(centimetres); }
    void SetViewRotation(double degrees) override { frame_.Get().SetViewRotation(degrees); }
    void SetViewTilt(double degrees) override { frame_.Get().SetViewTilt(degrees); }
    void SetEyeDistance(double distance) override { frame_.Get().SetEyeDistance(distance); }
    void SetProjection(int code) override { frame_.Get().SetProjection(code); }

private:
    FrameRef frame_;
};

// Multi-map pages: a shape by its index, and the document's selection.
class EngineShape : public IShape {
public:
    EngineShape(Link link, int index) : link_(std::move(link)), index_(index) {}
    // The shape is looked up by index at call time, so the index must still match the same shape.
    void SetSelected(bool on) override { link_->Get().Shapes().Item(index_).SetSelected(on); }

private:
    Link link_;
    int index_;
};

class EngineSelection : public ISelection {
public:
    explicit EngineSelection(Link link) : link_(std::move(link)) {}
    void SetLeft(double centimetres) override { Get().SetLeft(centimetres); }
    void SetTop(double centimetres) override { Get().SetTop(centimetres); }
    double Width() override { return Get().Width(); }
    double Height() override { return Get().Height(); }

private:
    // The selection is taken from the document afresh on each call. It reflects whatever is
    // selected at that moment.
    map::Selection &Get() { return link_->Get().Selection(); }
    Link link_;
};

class EngineShapes : public IShapes {
public:
    explicit EngineShapes(Link link) : link_(std::move(link)) {}
    std::shared_ptr<IMapFrame> AddContourMap(const std::string &gridFile) override {
        // The new frame wrapper shares this document's link, so closing the document also stops
        // the frame.
        map::MapFrame &frame = link_->Get().Shapes().AddContourMap(gridFile);
        return std::make_shared<EngineMapFrame>(FrameRef{link_, &frame});
    }
    std::shared_ptr<IShape> Item(int index) override {
        link_->Get().Shapes().Item(index); // a shape that does not exist fails here
        return std::make_shared<EngineShape>(link_, index);
    }

    // Relief sections.
    std::shared_ptr<IMapFrame> AddBaseMap(const std::string &blnFile, int mode) override {
        map::MapFrame &frame = link_->Get().Shapes().AddBaseMap(blnFile, mode);
        return std::make_shared<EngineMapFrame>(FrameRef{link_, &frame});
    }

private:
    Link link_;
};

class EnginePageSetup : public IPageSetup {
public:
    explicit EnginePageSetup(Link link) : link_(std::move(link)) {}
    void SetOrientation(int code) override { Page().SetOrientation(code); }
    void SetWidth(double width) override { Page().SetWidth(width); }
    void SetHeight(double height) override { Page().SetHeight(height); }
    void SetLeftMargin(double margin) override { Page().SetLeftMargin(margin); }
    void SetTopMargin(double margin) override { Page().SetTopMargin(margin); }
    void SetRightMargin(double margin) override { Page().SetRightMargin(margin); }
    void SetBottomMargin(double margin) override { Page().SetBottomMargin(margin); }

private:
    map::PageSetup &Page() { return link_->Get().PageSetup(); }
    Link link_;
};

class EnginePlotDocument : public IPlotDocument {
public:
    explicit EnginePlotDocument(Link link) : link_(std::move(link)) {}
    std::shared_ptr<IShapes> Shapes() override {
        link_->Get();
        return std::make_shared<EngineShapes>(link_);
    }
    std::shared_ptr<IPageSetup> PageSetup() override {
        link_->Get();
        return std::make_shared<EnginePageSetup>(link_);
    }
    void Close(int mode, const std::string &file) override {
        // The link is marked closed only after the engine's Close returns. If Close throws, the
        // wrapper stays usable as far as Get can still find the document.
        map::PlotDocument &document = link_->Get();
        document.Close(mode, file);
        link_->closed = true;
    }
    std::shared_ptr<ISelection> Selection() override {
        link_->Get();
        return std::make_shared<EngineSelection>(link_);
    }
    void SaveAs(const std::string &file, int options, int format) override {
        link_->Get().SaveAs(file, options, format);
    }

private:
    Link link_;
};

class EngineDocuments : public IDocuments {
public:
    explicit EngineDocuments(std::shared_ptr<MapEngineSurfer::State> state)
        : state_(std::move(state)) {}
    int Count() override { return state_->engine.Documents().Count(); }
    void CloseAll(int mode) override {
        // CloseAll in the engine comes first, then every link is marked closed. Marking first
        // would leave wrappers refusing use even if the engine call failed.
        state_->engine.Documents().CloseAll(mode);
        state_->AllClosed();
    }
    std::shared_ptr<IPlotDocument> Add(int kind) override {
        return Wrap(state_->engine.Documents().Add(kind));
    }
    std::shared_ptr<IPlotDocument> Open(const std::string &file, int options) override {
        return Wrap(state_->engine.Documents().Open(file, options));
    }

private:
    // Every document passes through State::Link, which is what makes a reused address invalidate
    // older wrappers.
    std::shared_ptr<IPlotDocument> Wrap(map::PlotDocument &document) {
        return std::make_shared<EnginePlotDocument>(state_->Link(state_, document));
    }
    std::shared_ptr<MapEngineSurfer::State> state_;
};

} // namespace

bool MapServerSwitchedOffByEnvironment() {
    const char *value = std::getenv(kNoMapServerVariable);
    // The server is switched off only when the variable is set, is not empty, and is not exactly
    // "0". For example, "0" or "" leaves it on, while "1" or "no" switches it off.
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
}

// One State is made per MapEngineSurfer. Each Documents() call returns a new wrapper sharing it.
MapEngineSurfer::MapEngineSurfer() : state_(std::make_shared<State>()) {}

MapEngineSurfer::~MapEngineSurfer() = default;

map::Application &MapEngineSurfer::Engine() {
    return state_->engine;
}

void MapEngineSurfer::SetVisible(bool visible) {
    state_->engine.SetVisible(visible);
}

std::shared_ptr<IDocuments> MapEngineSurfer::Documents() {
    return std::make_shared<EngineDocuments>(state_);
}

void MapEngineSurfer::GridData(std::span<const ServerArgument> arguments) {
    // The positional arguments are converted into the engine's request by FromPositional.
    state_->engine.GridData(map::GridDataRequest::FromPositional(arguments));
}

// Relief sections.
void MapEngineSurfer::ConvertGrid(const std::string &inGrid, const std::string &outFile,
                                  int outFormat) {
    state_->engine.ConvertGrid(inGrid, outFile, outFormat);
}

void MapEngineSurfer::FilterGrid(const std::string &inGrid, int filterCode, int passes,
                                 int edgeCode, const std::string &outGrid, int outFormat) {
    state_->engine.FilterGrid(inGrid, filterCode, passes, edgeCode, outGrid, outFormat);
}

void MapEngineSurfer::BlankGrid(const std::string &inGrid, const std::string &blnFile,
                                const std::string &outGrid, int outFormat) {
    state_->engine.BlankGrid(inGrid, blnFile, outGrid, outFormat);
}

void MapEngineSurfer::ReleaseResources() {
    state_->engine.ReleaseResources();
}

SurferFactory MapEngineFactory(bool switchedOff) {
    // The switch is checked each time the returned factory is called, not when the factory is
    // made. Each successful call creates a separate MapEngineSurfer with its own engine.
    return [switchedOff]() -> std::shared_ptr<IApplication> {
        if (switchedOff)
            throw MapServerError(std::string("The map server is switched off (") +
                                 kNoMapServerSwitch + " or " + kNoMapServerVariable + ")");
        return std::make_shared<MapEngineSurfer>();
    };
}

} // namespace orvex
