// The map server as the grid and map builder drives it: the objects it reaches
// and the operations it relies on, each named after its effect. The program's
// own map server implements it (mapengine_server.h); tests put a recording fake
// in its place (recording_server.h). Every failing call throws MapServerError
// with the server's message.
//
// clang-format off
// The server's automation entries (positions in each object's function table,
// 0 to 6 being the standard ones) and the methods that stand for them:
//
//   Object               Entry (arguments)          Method
//   -------------------  -------------------------  -----------------------------------
//   application          14 (visible)               IApplication::SetVisible
//                        17 → documents             IApplication::Documents
//                        36 (57 positional)         IApplication::GridData
//   document collection   9 → count                 IDocuments::Count
//                        12 (kind) → document       IDocuments::Add
//                        13 (file, 0) → document    IDocuments::Open
//                        15 (mode)                  IDocuments::CloseAll
//   plot document        19 (mode, file)            IPlotDocument::Close
//                        21 → shapes                IPlotDocument::Shapes
//                        23 → page setup            IPlotDocument::PageSetup
//   page setup           10, 12, 14                 IPageSetup::SetOrientation, SetWidth, SetHeight
//                        16, 18, 20, 22             IPageSetup::SetLeftMargin, SetTopMargin,
//                                                   SetRightMargin, SetBottomMargin
//   shape collection     21 (grid file) → frame     IShapes::AddContourMap
//   map frame            30 → axes, 11 (i) → axis   IMapFrame::Axis
//                        31 → layers                IMapFrame::Layers
//   layer collection     11 (i) → layer             ILayers::Item
//   layer                33 (on)                    ILayer::SetFilled
//                        35 (on)                    ILayer::SetShowColorScale
//                        41 → levels                ILayer::Levels
//                        59 → grid                  ILayer::Grid; grid 19 ZMin, 21 ZMax
//   levels                9 → count                 ILevels::Count
//                        11 (k) → level             ILevels::Item
//                        13 (first, last, step)     ILevels::Regenerate
//                        16 (lines, labels, reset)  ILevels::Reset
//   level                11 → colour, colour 10     ILevel::SetFillColor (r + 256 g + 65536 b)
//   axis                 63, 64 → values            IAxis::FirstMajorTick, LastMajorTick
//                        76 (seven, null keeps)     IAxis::SetScale
//
// For multi-map pages:
//   plot document        18 (file, 0, -3)           IPlotDocument::SaveAs
//                        22 → selection             IPlotDocument::Selection
//   shape collection     11 (index) → shape         IShapes::Item
//   shape                15 (selected)              IShape::SetSelected
//   selection            13, 15 (cm)                ISelection::SetLeft, SetTop
//                        16, 18 → cm                ISelection::Width, Height
//   map frame            40, 42, 44, 46             IMapFrame::SetViewRotation, SetViewTilt,
//                                                   SetEyeDistance, SetProjection
//                        47, 49 → cm                IMapFrame::XLength, YLength
//                        48, 50 (cm)                IMapFrame::SetXLength, SetYLength
//   Relief sections:
//   application          32 ()                      IApplication::ReleaseResources
//                        40 (in, filter, passes,    IApplication::FilterGrid
//                            edge, out, format)
//                        41 (in, polygons, out,     IApplication::BlankGrid
//                            format)
//                        42 (in, out, format)       IApplication::ConvertGrid (format 4: XYZ)
//   plot document        19 (2, file)               IPlotDocument::Close, unwritten
//   shape collection     20 (file, mode) → frame    IShapes::AddBaseMap
//   grid                 10 → columns               IGrid::Columns
//                        11, 13, 15, 17 → extents   IGrid::YMin, YMax, XMin, XMax
//   axis                 44, 52, 56                 IAxis::SetMinorTicks, SetShowMajorTicks,
//                                                   SetShowLabels
// clang-format on
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace orvex {

// One argument of a call with optional arguments: null (std::monostate), or a
// boolean, integer, real or text.
using ServerArgument = std::variant<std::monostate, bool, int, double, std::string>;

class IGrid {
public:
    virtual ~IGrid() = default;
    // The lowest and highest value of the grid's nodes, blanks left out.
    virtual double ZMin() = 0;
    virtual double ZMax() = 0;

    // Relief sections: the nodes along x and the grid's extents.
    virtual int Columns() = 0;
    virtual double XMin() = 0;
    virtual double XMax() = 0;
    virtual double YMin() = 0;
    virtual double YMax() = 0;
};

class ILevel {
public:
    virtual ~ILevel() = default;
    // The fill of the band from this level up, as r + 256·g + 65536·b.
    virtual void SetFillColor(int rgb) = 0;
};

class ILevels {
public:
    virtual ~ILevels() = default;
    virtual int Count() = 0;
    // Level k, counted from 1.
    virtual std::shared_ptr<ILevel> Item(int k) = 0;
    // Levels first, first + step, … up to last.
    virtual void Regenerate(double first, double last, double step) = 0;
    // A contour line at every `lineEvery`-th level and a label at every
    // `labelEvery`-th; `restoreDefaults` non-zero brings back the server's own
    // levels for the grid.
    virtual void Reset(int lineEvery, int labelEvery, int restoreDefaults) = 0;
};

class ILayer {
public:
    virtual ~ILayer() = default;
    virtual void SetFilled(bool on) = 0;
    virtual void SetShowColorScale(bool on) = 0;
    virtual std::shared_ptr<ILevels> Levels() = 0;
    virtual std::shared_ptr<IGrid> Grid() = 0;
};

class ILayers {
public:
    virtual ~ILayers() = default;
    // Layer `index`, counted from 1, as a contour layer.
    virtual std::shared_ptr<ILayer> Item(int index) = 0;
};

class IAxis {
public:
    virtual ~IAxis() = default;
    virtual double FirstMajorTick() = 0;
    virtual double LastMajorTick() = 0;
    // Minimum, maximum, major interval, first and last major tick, where the
    // axis crosses the other one, label spacing; an empty value keeps its setting.
    virtual void SetScale(std::optional<double> minimum, std::optional<double> maximum,
                          std::optional<double> majorInterval, std::optional<double> firstMajorTick,
                          std::optional<double> lastMajorTick, std::optional<double> crossAt,
                          std::optional<int> labelEvery) = 0;

    // Relief sections: minor ticks between two major ones (0 to 9), and whether
    // the major ticks and their labels are drawn.
    virtual void SetMinorTicks(int count) = 0;
    virtual void SetShowMajorTicks(bool on) = 0;
    virtual void SetShowLabels(bool on) = 0;
};

class IMapFrame {
public:
    virtual ~IMapFrame() = default;
    // Axis 1 bottom, 2 left, 3 top, 4 right.
    virtual std::shared_ptr<IAxis> Axis(int index) = 0;
    virtual std::shared_ptr<ILayers> Layers() = 0;

    // For multi-map pages: the size of the map's rectangle on the page (cm),
    // and its 3D view: turned `degrees` about the vertical, looked at from
    // `degrees` above the plane (90: straight down), from an eye `distance`
    // away; projection 1 perspective, 2 orthographic.
    virtual double XLength() = 0;
    virtual void SetXLength(double centimetres) = 0;
    virtual double YLength() = 0;
    virtual void SetYLength(double centimetres) = 0;
    virtual void SetViewRotation(double degrees) = 0;
    virtual void SetViewTilt(double degrees) = 0;
    virtual void SetEyeDistance(double distance) = 0;
    virtual void SetProjection(int code) = 0;
};

// For multi-map pages: a shape of the page, as the selection sees it.
class IShape {
public:
    virtual ~IShape() = default;
    virtual void SetSelected(bool on) = 0;
};

// For multi-map pages: the selected shapes as one, measured by the box they
// draw on the page (frame, axes, tick labels and colour scale; a map in a 3D
// view by its projected drawing), centimetres, y upward.
class ISelection {
public:
    virtual ~ISelection() = default;
    // Moves the selected shapes so their box's left or top edge is there.
    virtual void SetLeft(double centimetres) = 0;
    virtual void SetTop(double centimetres) = 0;
    virtual double Width() = 0;
    virtual double Height() = 0;
};

class IShapes {
public:
    virtual ~IShapes() = default;
    // A new map of the grid file on the page.
    virtual std::shared_ptr<IMapFrame> AddContourMap(const std::string &gridFile) = 0;
    // For multi-map pages: shape `index`, counted from 1 in the order added.
    virtual std::shared_ptr<IShape> Item(int index) = 0;

    // Relief sections: the polylines of a blanking file as a base map, drawn
    // over the last map added (mode 0) or as a new map (mode 1).
    virtual std::shared_ptr<IMapFrame> AddBaseMap(const std::string &blnFile, int mode) = 0;
};

class IPageSetup {
public:
    virtual ~IPageSetup() = default;
    // 1 portrait, 2 landscape.
    virtual void SetOrientation(int code) = 0;
    // Centimetres.
    virtual void SetWidth(double width) = 0;
    virtual void SetHeight(double height) = 0;
    virtual void SetLeftMargin(double margin) = 0;
    virtual void SetTopMargin(double margin) = 0;
    virtual void SetRightMargin(double margin) = 0;
    virtual void SetBottomMargin(double margin) = 0;
};

class IPlotDocument {
public:
    virtual ~IPlotDocument() = default;
    virtual std::shared_ptr<IShapes> Shapes() = 0;
    virtual std::shared_ptr<IPageSetup> PageSetup() = 0;
    // Mode 1 writes the document to `file` and closes it, mode 2 closes it
    // unwritten; the document is gone afterwards.
    virtual void Close(int mode, const std::string &file) = 0;
    // For multi-map pages: the document's selection, and writing the document
    // to `file` (options 0, format -3: the server's own) while it stays open.
    virtual std::shared_ptr<ISelection> Selection() = 0;
    virtual void SaveAs(const std::string &file, int options, int format) = 0;
};

class IDocuments {
public:
    virtual ~IDocuments() = default;
    virtual int Count() = 0;
    // Mode 1 writes the changed documents that have a file first, mode 2 writes nothing.
    virtual void CloseAll(int mode) = 0;
    // A new document of `kind` (1: a plot document).
    virtual std::shared_ptr<IPlotDocument> Add(int kind) = 0;
    virtual std::shared_ptr<IPlotDocument> Open(const std::string &file, int options) = 0;
};

class IApplication {
public:
    virtual ~IApplication() = default;
    virtual void SetVisible(bool visible) = 0;
    virtual std::shared_ptr<IDocuments> Documents() = 0;
    // Grids a data sheet into a grid file; position n of the call is element
    // n − 1 (57 at most), a null where the server's default applies.
    virtual void GridData(std::span<const ServerArgument> arguments) = 0;

    // Relief sections. Codes of the grid operations: formats 1 ASCII grid, 2 and
    // 3 binary grids (6 and 7), 4 XYZ text; filters 1-3 moving averages 3/5/7
    // wide, 4-5 binomial 3/5 wide; edge rules 1 inside nodes, 2 keep, 3
    // replicate, 4 mirror, 5 blank; a blanking file's flag 0 blanks outside its
    // polygon.
    // Writes the grid file in another format (4: one "x y z" line per node, x
    // varying fastest).
    virtual void ConvertGrid(const std::string &inGrid, const std::string &outFile,
                             int outFormat) = 0;
    // Low-pass filters a grid `passes` times into another grid file.
    virtual void FilterGrid(const std::string &inGrid, int filterCode, int passes, int edgeCode,
                            const std::string &outGrid, int outFormat) = 0;
    // Blanks a grid by the polygons of a blanking file into another grid file.
    virtual void BlankGrid(const std::string &inGrid, const std::string &blnFile,
                           const std::string &outGrid, int outFormat) = 0;
    // Lets go of what the server keeps from grid files read earlier.
    virtual void ReleaseResources() = 0;
};

} // namespace orvex
