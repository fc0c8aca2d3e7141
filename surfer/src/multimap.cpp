/*
 * Holds the Multi Map Options window's rules and builds the multi-map page. ReadMultiMapSettings
 * turns the window's text into MultiMapSettings. PreparePage gives each map a cell and opens a
 * fresh document with the page setup. PlaceFirstMap grids the data and fits the first map to its
 * cell, either by flat scaling or by bisection on the frame length for 3D views. PlaceOtherMaps
 * adds the rest, scaled by the first map's factor, and saves. TPageArea carries the shared state
 * between these steps: cells, ScaleFactor, the current shape and selection, and measured fits. The
 * steps must run in the order PreparePage, PlaceFirstMap, PlaceOtherMaps, FreePage.
 */
#include "orvex/surfer/multimap.h"

#include "orvex/errors.h"
#include "orvex/format.h"
#include "orvex/processing/option_rules.h"
#include "orvex/surfer/create_maps.h"
#include "orvex/text.h"

#include <algorithm>
#include <cmath>

namespace orvex {

// ---- the Multi Map Options window's rules ----

void OnApplyClick(MultiMapOptionsControls &controls) {
    // The view fields are editable only while Apply is checked.
    controls.ViewEnabled = controls.Apply.Checked;
}

void StepSpace(EditState &space, bool up, char separator) {
    StepMargin(space, up, separator); // the same rule as the page margins
}

void StepCount(EditState &count, bool up, int minimum) {
    constexpr long long kMost = 100;
    const long long value = ParseInteger(count.Text);
    // The stepped value is clamped to the range from minimum to 100. For example, "100" stepped up
    // stays 100, and "1" stepped down with minimum 1 stays 1.
    count.Text = std::to_string(std::clamp<long long>(up ? value + 1 : value - 1, minimum, kMost));
}

void ShowMultiMapOptions(MultiMapOptionsControls &controls, int filesChosen) {
    // Rows default to the number of files chosen. Columns are left as they are.
    controls.NumRow.Text = std::to_string(filesChosen);
}

MultiMapSettings ReadMultiMapSettings(const MultiMapOptionsControls &c, char separator) {
    const auto whole = [](const EditState &edit) {
        const long long value = ParseInteger(edit.Text);
        // Values outside int range are rejected here, so a row count of 0 or below passes and is
        // caught later by ProcessCreateMaps and PreparePage.
        if (value < INT32_MIN || value > INT32_MAX)
            throw ConversionError("'" + edit.Text + "' is not a valid integer value");
        return static_cast<int>(value);
    };
    MultiMapSettings s;
    s.Rows = whole(c.NumRow);
    s.Columns = whole(c.NumCol);
    s.XSpace = ParseReal(c.XSpace.Text, separator);
    s.YSpace = ParseReal(c.YSpace.Text, separator);
    s.Apply = c.Apply.Checked;
    s.Projection = c.Perspective ? 1 : 2;
    s.Rotation = ParseReal(c.Rot.Text, separator);
    s.Tilt = ParseReal(c.Tilt.Text, separator);
    s.EyeDistance = ParseReal(c.Dist.Text, separator);
    return s;
}

// ---- the page ----

namespace {

IApplication &Server(const SurferContext &context) {
    // Every page step that needs the server goes through this check and throws when no application
    // is set.
    if (!context.Application) throw MapServerError("The map server is not available");
    return *context.Application;
}

void SelectShape(TPageArea &page, int index) {
    // The shape at a 1-based index is selected. Its wrapper and the document's selection are
    // stored in page.Maps for MoveSelectionTo and FitMapLength to use.
    page.Maps.Shape = page.Maps.Document->Shapes()->Item(index);
    page.Maps.Shape->SetSelected(true);
    page.Maps.Selection = page.Maps.Document->Selection();
}

void MoveSelectionTo(TPageArea &page, const TArea &cell) {
    page.Maps.Selection->SetLeft(cell.Left);
    page.Maps.Selection->SetTop(cell.Top);
    // The map is deselected after it is moved, so the next SelectShape starts from an empty
    // selection.
    page.Maps.Shape->SetSelected(false);
}

// Whether the cell is narrower, for its height, than the selection's box.
bool WidthLimited(const TArea &cell, double width, double height) {
    // For example, a 10 x 5 cell (ratio 2) against an 8 x 2 box (ratio 4) gives true, so the width
    // limits the fit. Top minus Bottom is the cell height, because Top lies above Bottom.
    return (cell.Right - cell.Left) / (cell.Top - cell.Bottom) < width / height;
}

void FitFlat(TPageArea &page, IMapFrame &frame, const TArea &cell) {
    SelectShape(page, 1);
    const double width = page.Maps.Selection->Width();
    // d1 and d2 are what the selection box adds around the frame. For example, aw 10, box width 12
    // and XLength 10 give d1 = 2 and factor (10 − 2) / 12 ≈ 0.667. Both lengths are then scaled by
    // that factor.
    const double d1 = width - frame.XLength();
    const double height = page.Maps.Selection->Height();
    const double d2 = height - frame.YLength();
    const double aw = cell.Right - cell.Left, ah = cell.Top - cell.Bottom;
    const double factor =
        WidthLimited(cell, width, height) ? (aw - d1) / width : (ah - d2) / height;
    page.ScaleFactor = factor;
    frame.SetXLength(frame.XLength() * factor);
    frame.SetYLength(frame.YLength() * factor);
    MoveSelectionTo(page, cell);
}

void Fit3D(TPageArea &page, IApplication &server, IMapFrame &frame, const TKavSurfOpt &o,
           const MultiMapSettings &settings, const TArea &cell) {
    server.SetVisible(true);
    SetMapView(frame, settings);
    SelectShape(page, 1);
    const double width = page.Maps.Selection->Width(), height = page.Maps.Selection->Height();
    const bool byWidth = WidthLimited(cell, width, height);
    // The bisection runs along the side that limits the fit, between a length of 1 and the
    // printable width or height. FitMapLength returns the box size minus the target, so a positive
    // value means too large.
    const FitAxis axis = byWidth ? FitAxis::X : FitAxis::Y;
    double lo = 1;
    double hi = byWidth ? o.PageWidth - o.MarginLeft - o.MarginRight
                        : o.PageHeight - o.MarginTop - o.MarginBottom;
    const double target = byWidth ? cell.Right - cell.Left : cell.Top - cell.Bottom;
    const double initial = byWidth ? frame.XLength() : frame.YLength();

    // Clearing the cache keeps lengths measured for an earlier page from being reused when
    // ReuseFits is set. Within the loop, the cache spares a new measurement of lo and hi on each
    // pass.
    page.MeasuredFits.clear();
    double fLo, fHi;
    do {
        fLo = FitMapLength(page, axis, target, lo);
        fHi = FitMapLength(page, axis, target, hi);
        const double mid = (lo + hi) / 2;
        // A box that jumps by more than the tolerance at some length (a tick
        // label dropped) would keep the interval shrinking for ever.
        if (mid <= lo || mid >= hi) break;
        const double fMid = FitMapLength(page, axis, target, mid);
        // A map too large for its cell even at the shortest length is kept
        // short rather than grown to the printable width.
        if (fMid * fLo < 0 || (fLo > 0 && fMid > 0))
            hi = mid;
        else
            lo = mid;
    } while (std::fabs(fLo - fHi) > 0.1);
    const double length = (lo + hi) / 2;
    // The first map's final change of length becomes ScaleFactor, which PlaceOtherMaps applies to
    // every other map.
    page.ScaleFactor = length / initial;
    page.MeasuredFits.clear(); // the last call must leave the map at this length
    FitMapLength(page, axis, target, length);

    SelectShape(page, 1);
    MoveSelectionTo(page, cell);
}

} // namespace

void LayoutAreas(TPageArea &page, const TKavSurfOpt &o) {
    const TSpaces &s = page.Spaces;
    const int rows = page.Rows, columns = page.Columns;
    // The cell width is the printable width less the insets, plus one space, divided by the column
    // count, minus one space, so the cells and the gaps between them fill the width exactly. For
    // example, width 20, no insets, XSpace 1 and 3 columns give 6, with cells starting at 0, 7 and
    // 14.
    const double cw =
        (o.PageWidth - o.MarginLeft - o.MarginRight - (s.InsetLeft + s.InsetRight) + s.XSpace) /
            columns -
        s.XSpace;
    const double ch =
        (o.PageHeight - o.MarginTop - o.MarginBottom - (s.InsetTop + s.InsetBottom) + s.YSpace) /
            rows -
        s.YSpace;
    // Cells fill row by row from the top and stop at MapCount. Maps beyond rows × columns keep a
    // value-initialised TArea.
    page.Areas.assign(static_cast<size_t>(page.MapCount), TArea{});
    int i = 0;
    for (int j = 1; j <= rows && i < page.MapCount; ++j)
        for (int k = 1; k <= columns && i < page.MapCount; ++k, ++i) {
            TArea &area = page.Areas[static_cast<size_t>(i)];
            if (columns > 1) {
                area.Left = o.MarginLeft + s.InsetLeft + (k - 1) * (s.XSpace + cw);
                area.Right = area.Left + cw;
            } else {
                area.Left = o.MarginLeft + s.InsetLeft;
                area.Right = o.PageWidth - (o.MarginRight + s.InsetRight);
            }
            // Top is measured upward from the bottom of the page. Each row steps down by one cell
            // height plus YSpace.
            area.Top = o.PageHeight - (o.MarginTop + s.InsetTop + (j - 1) * (s.YSpace + ch));
            area.Bottom = area.Top - ch;
        }
}

void PreparePage(TPageArea &page, SurferContext &context, const TKavMaps &maps,
                 const MultiMapSettings &settings, const std::string &outputName) {
    // The same check as in ProcessCreateMaps is repeated here, because LayoutAreas divides by rows
    // and columns.
    if (settings.Rows < 1 || settings.Columns < 1) throw RangeError(kBadLayout);
    const TKavSurfOpt &o = maps.SurfOpt;
    page.MapCount = static_cast<int>(maps.MapOrder.size());
    page.Rows = settings.Rows;
    page.Columns = settings.Columns;
    page.Spaces = TSpaces{};
    page.Spaces.XSpace = settings.XSpace;
    page.Spaces.YSpace = settings.YSpace;
    page.ScaleFactor = 1;
    page.FitCalls = page.FitEvaluations = 0;
    LayoutAreas(page, o);

    page.Maps = TMaps{};
    for (size_t i = 0; i < maps.MapOrder.size(); ++i)
        page.Maps.MapList.push_back({maps.MapOrder[i], maps.GridFiles[i], nullptr});
    page.Maps.OutputName = outputName;

    // Open documents are closed before the new page document is added.
    CloseOpenDocuments(context);
    page.Maps.Document = Server(context).Documents()->Add(1);
    const std::shared_ptr<IPageSetup> setup = page.Maps.Document->PageSetup();
    setup->SetOrientation(o.Landscape == 0 ? 1 : 2);
    setup->SetWidth(o.PageWidth);
    setup->SetHeight(o.PageHeight);
    setup->SetLeftMargin(o.MarginLeft);
    setup->SetTopMargin(o.MarginTop);
    setup->SetRightMargin(o.MarginRight);
    setup->SetBottomMargin(o.MarginBottom);
}

void AddMapToDocument(TPageArea &page, SurferContext &context, TMap &map, const TKavSurfOpt &o) {
    map.MapFrame = page.Maps.Document->Shapes()->AddContourMap(map.GridFile);
    const std::shared_ptr<ILayer> layer = map.MapFrame->Layers()->Item(1);
    layer->SetFilled(true);
    const std::shared_ptr<ILevels> levels = layer->Levels();
    // Levels are reset before any regeneration, so a NumLevels of -1 keeps the reset levels.
    levels->Reset(1, 0, 1);
    layer->SetShowColorScale(false);
    if (o.NumLevels != -1) {
        const std::shared_ptr<IGrid> grid = layer->Grid();
        const double lo = grid->ZMin(), hi = grid->ZMax();
        // The step spreads NumLevels levels from the grid's minimum to its maximum. For example,
        // ZMin 0, ZMax 10 and 6 levels give a step of 2: levels 0, 2, … 10.
        levels->Regenerate(lo, hi, (hi - lo) / (o.NumLevels - 1));
    }
    FillLevelColors(context, o.ColorMap, levels);
    // Each of axes 1 to 4 keeps its current first and last major ticks. Only the major interval is
    // replaced.
    for (int i = 1; i <= 4; ++i) {
        const std::shared_ptr<IAxis> axis = map.MapFrame->Axis(i);
        const double first = axis->FirstMajorTick();
        const double last = axis->LastMajorTick();
        axis->SetScale(std::nullopt, std::nullopt, o.MajorInterval, first, last, std::nullopt,
                       std::nullopt);
    }
}

void PlaceFirstMap(TPageArea &page, SurferContext &context, const TKavMaps &maps,
                   const MultiMapSettings &settings) {
    // Every map is gridded first, so each grid file exists before AddContourMap uses it. With no
    // maps, gridding still runs and nothing is placed.
    GridDataFiles(context, maps.MapOrder, maps.SurfOpt);
    if (page.Maps.MapList.empty()) return;
    TMap &first = page.Maps.MapList.front();
    AddMapToDocument(page, context, first, maps.SurfOpt);
    const TArea &cell = page.Areas.front();
    if (settings.Apply)
        Fit3D(page, Server(context), *first.MapFrame, maps.SurfOpt, settings, cell);
    else
        FitFlat(page, *first.MapFrame, cell);
}

double FitMapLength(TPageArea &page, FitAxis axis, double target, double length) {
    ++page.FitCalls;
    // Cached results are looked up only when ReuseFits is set, and are keyed by the exact double
    // length. FitCalls counts every call, while FitEvaluations counts only real measurements.
    if (page.ReuseFits)
        if (const auto known = page.MeasuredFits.find(length); known != page.MeasuredFits.end())
            return known->second - target;
    ++page.FitEvaluations;
    IMapFrame &frame = *page.Maps.MapList.front().MapFrame;
    SelectShape(page, 1);
    double size;
    if (axis == FitAxis::X) {
        const double oldX = frame.XLength(), oldY = frame.YLength();
        frame.SetXLength(length);
        // The other side is scaled to keep the frame's proportions. For example, X 10, Y 5 and
        // length 8 give Y 4.
        frame.SetYLength(oldY * length / oldX);
        size = page.Maps.Selection->Width();
    } else {
        const double oldX = frame.XLength(), oldY = frame.YLength();
        frame.SetYLength(length);
        frame.SetXLength(oldX * length / oldY);
        size = page.Maps.Selection->Height();
    }
    // The shape is deselected so the next call starts with nothing selected. The measured size is
    // then cached under this length.
    page.Maps.Shape->SetSelected(false);
    page.MeasuredFits[length] = size;
    return size - target;
}

void SetMapView(IMapFrame &frame, const MultiMapSettings &settings) {
    frame.SetViewRotation(settings.Rotation);
    frame.SetEyeDistance(settings.EyeDistance);
    frame.SetViewTilt(settings.Tilt);
    frame.SetProjection(settings.Projection);
}

void PlaceOtherMaps(TPageArea &page, SurferContext &context, const TKavSurfOpt &o,
                    const MultiMapSettings &settings) {
    for (int i = 1; i < page.MapCount; ++i) {
        TMap &map = page.Maps.MapList[static_cast<size_t>(i)];
        AddMapToDocument(page, context, map, o);
        // Shape i + 1 is taken to be map i's frame, with the first map as shape 1. This holds only
        // while each added map adds exactly one shape, in order.
        SelectShape(page, i + 1);
        if (settings.Apply) SetMapView(*map.MapFrame, settings);
        // Every other map is scaled by the first map's factor, not fitted to its own cell.
        map.MapFrame->SetXLength(map.MapFrame->XLength() * page.ScaleFactor);
        map.MapFrame->SetYLength(map.MapFrame->YLength() * page.ScaleFactor);
        MoveSelectionTo(page, page.Areas[static_cast<size_t>(i)]);
    }
    // Saving happens only after every map is placed, under the name PreparePage stored.
    page.Maps.Document->SaveAs(page.Maps.OutputName, 0, -3);
    Server(context).SetVisible(true);
}

void FreePage(TPageArea &page) {
    // Only the cells and the map list are cleared. Document, Shape and Selection remain in
    // page.Maps.
    page.Areas.clear();
    page.Maps.MapList.clear();
}

} // namespace orvex
