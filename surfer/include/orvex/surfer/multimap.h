// The multi-map page: one map document whose page holds a map of each chosen
// data sheet in a grid of rows and columns with fixed gaps, all maps at the
// scale of the first, flat or turned into 3D views. It drives the map server
// through the interface of server.h only, and reads its layout from the Multi
// Map Options window's controls (the record below, which the window and the
// command line fill alike).
//
// A build is PreparePage, PlaceFirstMap, PlaceOtherMaps, FreePage, in that order.
//
// Decisions where the working rules leave a choice:
// - Rows or columns below 1 leave no cell size: the build is refused with a
//   RangeError before any server call (the Create Maps function warns first).
// - Maps beyond rows × columns get no cell; they are placed with their left
//   and top at the page origin as the layout rules say, and the Create Maps
//   function warns that they do not fit the layout.
// - The 3D fit bisects on the map's length until the box's size at the two
//   ends differs by 0.1 cm at most; a value of FitMapLength already measured
//   for the same length is reused (ReuseFits), and the search also ends when
//   the interval can no longer be halved, where labels dropped or added at
//   one length make the box jump by more than 0.1 cm.
#pragma once

#include "orvex/processing/options.h"
#include "orvex/processing/process_windows.h"
#include "orvex/surfer/builder.h"
#include "orvex/surfer/server.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvex {

struct TKavMaps;

// The Multi Map Options window's controls.
struct MultiMapOptionsControls {
    EditState NumRow{"1"}, NumCol{"1"};
    EditState XSpace{"1"}, YSpace{"0"};
    CheckState Apply{true};
    bool Perspective = true; // else "Orthographic"
    // The projection buttons and the rotation, tilt and distance edits,
    // up-downs and labels, enabled together.
    bool ViewEnabled = true;
    EditState Rot{"30"}, Tilt{"30"}, Dist{"25"};
};

// "Apply" clicked: the view controls follow it.
void OnApplyClick(MultiMapOptionsControls &controls);
// The xSpace and ySpace up-downs: the edit's number ± 0.1, no lower bound,
// written back with at most 15 significant digits. A text that is not a number
// raises ConversionError and stays.
void StepSpace(EditState &space, bool up, char separator);
// The up-downs of rows, columns, rotation, tilt and distance: ± 1 within
// `minimum`..100. A text that is not a whole number raises ConversionError.
void StepCount(EditState &count, bool up, int minimum);
// Shown: "Number of Rows" becomes the number of files chosen last in the
// Create Maps window (0 before any were chosen).
void ShowMultiMapOptions(MultiMapOptionsControls &controls, int filesChosen);

// What a build reads of the window.
struct MultiMapSettings {
    int Rows = 1, Columns = 1;
    double XSpace = 1, YSpace = 0; // cm
    bool Apply = true;             // 3D views
    int Projection = 1;            // 1 perspective, 2 orthographic
    double Rotation = 30, Tilt = 30, EyeDistance = 25;
};
// Reads the controls; a row or column text that is not a whole number, or a
// space or view text that is not a number, raises ConversionError.
MultiMapSettings ReadMultiMapSettings(const MultiMapOptionsControls &controls, char separator);

struct TSpaces {
    double InsetLeft = 0, InsetTop = 0, InsetRight = 0, InsetBottom = 0;
    double XSpace = 0, YSpace = 0; // gaps between cells, cm
};

// A cell of the page: page centimetres, origin at the lower left, y upward.
struct TArea {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TMap {
    std::string DataFile, GridFile;
    std::shared_ptr<IMapFrame> MapFrame;
};

struct TMaps {
    std::string OutputName; // full name of the document file
    std::shared_ptr<IPlotDocument> Document;
    std::shared_ptr<ISelection> Selection;
    std::vector<TMap> MapList;
    std::shared_ptr<IShape> Shape; // the shape last selected
};

struct TPageArea {
    int MapCount = 0, Rows = 0, Columns = 0;
    TSpaces Spaces;
    double ScaleFactor = 1; // applied to every map after the first
    TMaps Maps;
    std::vector<TArea> Areas; // one per map, in map order

    // The 3D fit: reuse lengths already measured, and how often FitMapLength
    // was asked for and how often it measured on the server in the last build.
    bool ReuseFits = true;
    int FitCalls = 0, FitEvaluations = 0;
    std::map<double, double> MeasuredFits;
};

enum class FitAxis { X, Y };

// Reads the layout, lays out the cells, lists the maps (MapOrder with its
// GridFiles), closes the server's open documents and starts a new document
// with the options' page. Refuses rows or columns below 1 (RangeError).
void PreparePage(TPageArea &page, SurferContext &context, const TKavMaps &maps,
                 const MultiMapSettings &settings, const std::string &outputName);
// The cells, row by row from the top, left to right; maps beyond rows ×
// columns keep an empty cell at the origin.
void LayoutAreas(TPageArea &page, const TKavSurfOpt &options);
// A filled contour map of the map's grid with the options' levels, colours and
// axes, no colour scale.
void AddMapToDocument(TPageArea &page, SurferContext &context, TMap &map,
                      const TKavSurfOpt &options);
// Grids every sheet, adds the first map and fits it into cell 0: flat by the
// scale factor of its box, in 3D by bisection on its length. Sets ScaleFactor.
void PlaceFirstMap(TPageArea &page, SurferContext &context, const TKavMaps &maps,
                   const MultiMapSettings &settings);
// Sets the first map's length on `axis` to `length` (the other in proportion)
// and returns the selection's size along that axis minus `target`.
double FitMapLength(TPageArea &page, FitAxis axis, double target, double length);
// The window's rotation, eye distance, tilt and projection, in that order.
void SetMapView(IMapFrame &frame, const MultiMapSettings &settings);
// Adds every other map at the first map's scale into its cell, then writes the
// document to OutputName and shows the server's window.
void PlaceOtherMaps(TPageArea &page, SurferContext &context, const TKavSurfOpt &options,
                    const MultiMapSettings &settings);
// Lets go of the cells and maps.
void FreePage(TPageArea &page);

} // namespace orvex
