/*
 * Lays out one map frame without drawing it. Each of the frame's four axes gets its line, major
 * and minor ticks and tick labels in the map's plane. A box grown around all of them sizes the
 * view projection, and labels whose projected boxes touch are thinned once more. The drawn parts
 * are then carried onto the page to measure the frame's bounds, and a colour scale for the first
 * contour layer that asks for one is placed beside them. Text is measured from a fixed table of
 * advance widths, not from a font, so layout needs no graphics session.
 */
#include "mapengine/layout.h"

#include "orvex/format.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvex::map {

namespace {

// DejaVu Sans advance widths of the printable ASCII characters, thousandths of an em.
constexpr short kAdvance[95] = {
    318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361,  318, 337, 636, 636, 636,
    636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531, 1000, 684, 686, 698, 770, 632,
    575, 775, 752, 295, 295, 656, 557, 863, 748, 787, 603, 787, 695, 635,  611, 732, 684, 989, 685,
    611, 685, 390, 337, 390, 838, 500, 500, 613, 635, 550, 635, 615, 352,  635, 634, 278, 278, 579,
    278, 974, 634, 612, 635, 635, 411, 521, 392, 634, 592, 818, 592, 592,  525, 636, 337, 636, 838};

// Lengths in the units of the frame's x and y lengths, the same as the map's plane.
constexpr double kTickLength = 0.15;
constexpr double kMinorTickLength = 0.08;
constexpr double kLabelGap = 0.1;
constexpr double kScaleGap = 0.6, kScaleWidth = 0.5;

// The box spans the cap height only, so descenders fall outside it; with alignX 0.5 and a width of
// 2 the box starts 1 left of the anchor.
LabelBox MakeLabel(const std::string &text, double anchorX, double anchorY, double alignX,
                   double alignY) {
    // alignX, alignY: 0 the anchor at the box's left or bottom, 0.5 centre, 1 right or top.
    const double width = TextWidth(text, kLabelEm), height = kCapHeight * kLabelEm;
    return {text, anchorX - alignX * width, anchorY - alignY * height, width, height};
}

// Keeps every s-th label, s the smallest step at which no kept label touches
// the one kept before it, so the labels left stay evenly spaced.
template <typename Clash> void KeepEvenly(std::vector<LabelBox> &labels, Clash clash) {
    // Tries steps 1, 2, … in turn; if none fits, the loop ends with step equal to the count and
    // only the first label is kept. An empty or one-label vector is left as it is.
    size_t step = 1;
    for (; step < labels.size(); ++step) {
        bool fits = true;
        // Only consecutive kept pairs are tested, not every pair.
        for (size_t k = step; k < labels.size() && fits; k += step)
            fits = !clash(labels[k - step], labels[k]);
        if (fits) break;
    }
    std::vector<LabelBox> kept;
    for (size_t k = 0; k < labels.size(); k += step)
        kept.push_back(std::move(labels[k]));
    labels = std::move(kept);
}

constexpr double kLabelSpacing = 0.3 * kLabelEm;

// Along the axis in the map's plane.
void ThinLabels(std::vector<LabelBox> &labels, bool horizontal) {
    // Compares a label's start with the previous label's end, so labels must come in increasing
    // order along the axis; a label lying before the previous one always clashes.
    KeepEvenly(labels, [&](const LabelBox &last, const LabelBox &label) {
        return horizontal ? label.left < last.left + last.width + kLabelSpacing
                          : label.bottom < last.bottom + last.height + kLabelSpacing;
    });
}

AxisLayout LayOutAxis(const Axis &axis, const FrameLayout &f) {
    AxisLayout out;
    out.horizontal = axis.Horizontal();
    // The axis line runs at its crossing, by default the map's edge on its side.
    double crossU, crossV;
    // The crossing value is given as both x and y; only the coordinate across the axis is used,
    // crossV for a horizontal axis and crossU for a vertical one.
    f.MapToPlane(axis.CrossAt(), axis.CrossAt(), crossU, crossV);
    const double lo = axis.Minimum(), hi = axis.Maximum();
    // -1 for the bottom and left sides, so ticks and labels point away from the map.
    const double outward =
        axis.Placement() == Axis::Side::Bottom || axis.Placement() == Axis::Side::Left ? -1 : 1;
    // Maps a value given as both x and y and keeps the coordinate along the axis.
    auto along = [&](double value) {
        double u, v;
        f.MapToPlane(value, value, u, v);
        return out.horizontal ? u : v;
    };
    if (out.horizontal)
        out.line = {along(lo), crossV, along(hi), crossV};
    else
        out.line = {crossU, along(lo), crossU, along(hi)};

    const std::vector<double> ticks = axis.MajorTicks();
    auto addTick = [&](double value, double length) {
        const double p = along(value);
        if (out.horizontal)
            out.ticks.push_back({p, crossV, p, crossV + outward * length});
        else
            out.ticks.push_back({crossU, p, crossU + outward * length, p});
    };
    if (axis.ShowMajorTicks()) {
        for (double t : ticks)
            addTick(t, kTickLength);
        // The minor ticks split each major interval into MinorTicks() + 1 parts: an interval of 10
        // with 4 minors gives a step of 2.
        const double step = axis.MajorInterval() / (axis.MinorTicks() + 1);
        // Counted, not stepped: a step too small for the ticks' size would not
        // move `t` on. Minor ticks only where the major ones are not thinned.
        const double majors =
            ticks.empty() ? 0 : (ticks.back() - ticks.front()) / axis.MajorInterval();
        // majors counts the intervals the ticks span; if the major ticks are sparser than the
        // interval (0, 20, 40 at interval 10 gives 4, not below 3 + 1), no minors are drawn. j
        // starts at -1 so minors before the first major appear, and minors outside the axis range
        // are dropped.
        if (axis.MinorTicks() > 0 && !ticks.empty() && ticks.size() < 1000 &&
            majors < static_cast<double>(ticks.size()) + 1)
            for (int j = -1; j <= static_cast<int>(majors + 0.5); ++j)
                for (int k = 1; k <= axis.MinorTicks(); ++k) {
                    const double t = ticks.front() + j * axis.MajorInterval();
                    const double m = t + k * step;
                    if (m >= std::min(lo, hi) && m <= std::max(lo, hi))
                        addTick(m, kMinorTickLength);
                }
    }
    if (axis.ShowLabels() && !ticks.empty()) {
        const std::vector<std::string> texts = FormatTickValues(ticks);
        // Labels start past the tick ends, or just the gap past the line when ticks are hidden.
        const double offset = (axis.ShowMajorTicks() ? kTickLength : 0) + kLabelGap;
        // All ticks were formatted together, so skipped ones still share the labels' decimal
        // count.
        for (size_t k = 0; k < ticks.size(); k += axis.LabelEvery()) {
            const double p = along(ticks[k]);
            if (out.horizontal)
                out.labels.push_back(
                    MakeLabel(texts[k], p, crossV + outward * offset, 0.5, outward < 0 ? 1 : 0));
            else
                out.labels.push_back(
                    MakeLabel(texts[k], crossU + outward * offset, p, outward < 0 ? 1 : 0, 0.5));
        }
        ThinLabels(out.labels, out.horizontal);
    }
    return out;
}

// Grows the box to hold a point; a box seeded with inverted infinities takes the first point as
// its extent.
void Extend(PageBox &box, double x, double y) {
    box.left = std::min(box.left, x);
    box.right = std::max(box.right, x);
    box.bottom = std::min(box.bottom, y);
    box.top = std::max(box.top, y);
}

void Extend(PageBox &box, const Segment2 &s) {
    Extend(box, s.x0, s.y0);
    Extend(box, s.x1, s.y1);
}

void Extend(PageBox &box, const LabelBox &l) {
    Extend(box, l.left, l.bottom);
    Extend(box, l.left + l.width, l.bottom + l.height);
}

// The corners of a label of the map's plane, carried through the projection.
std::array<std::array<double, 2>, 4> ProjectedCorners(const Homography &h, const LabelBox &l) {
    // Corners run bottom-left, bottom-right, top-right, top-left, a closed loop that QuadsTouch
    // walks edge by edge.
    std::array<std::array<double, 2>, 4> corners;
    const double u[4] = {l.left, l.left + l.width, l.left + l.width, l.left};
    const double v[4] = {l.bottom, l.bottom, l.bottom + l.height, l.bottom + l.height};
    for (int i = 0; i < 4; ++i)
        h.Apply(u[i], v[i], corners[i][0], corners[i][1]);
    return corners;
}

// Whether two projected labels come closer than `gap`: no edge of either
// separates them by more (both are convex quadrilaterals).
bool QuadsTouch(const std::array<std::array<double, 2>, 4> &a,
                const std::array<std::array<double, 2>, 4> &b, double gap) {
    // Separating-axis test: each edge normal of either quad is tried, and the quads are apart if
    // along any normal their projections leave a gap of at least `gap`.
    for (const auto *quad : {&a, &b})
        for (int i = 0; i < 4; ++i) {
            const auto &p = (*quad)[i], &q = (*quad)[(i + 1) % 4];
            // The normal (dy, -dx) of the edge, divided by its length so the projections below are
            // distances.
            const double nx = q[1] - p[1], ny = p[0] - q[0], length = std::hypot(nx, ny);
            // A degenerate edge from a zero-width or zero-height label gives no normal.
            if (length == 0) continue;
            double loA = HUGE_VAL, hiA = -HUGE_VAL, loB = HUGE_VAL, hiB = -HUGE_VAL;
            for (int k = 0; k < 4; ++k) {
                const double da = (a[k][0] * nx + a[k][1] * ny) / length;
                const double db = (b[k][0] * nx + b[k][1] * ny) / length;
                loA = std::min(loA, da), hiA = std::max(hiA, da);
                loB = std::min(loB, db), hiB = std::max(hiB, db);
            }
            // With hiA 1.0, loB 1.02 and gap 0.03 the quads are not separated along this normal,
            // since 1.03 > 1.02.
            if (hiA + gap <= loB || hiB + gap <= loA) return false;
        }
    return true;
}

Homography ViewProjection(const MapFrame &frame, const PageBox &plane) {
    const double rotation = frame.ViewRotation() * std::numbers::pi / 180;
    // Tilt is clamped to 1–90 degrees; at 90 or more sine and cosine are set exactly to 1 and 0 so
    // an untilted, unturned view gives the exact identity.
    const double tilt = std::clamp(frame.ViewTilt(), 1.0, 90.0) * std::numbers::pi / 180;
    Homography h;
    const double c = std::cos(rotation), s = std::sin(rotation);
    const double sinT = frame.ViewTilt() >= 90 ? 1 : std::sin(tilt);
    const double cosT = frame.ViewTilt() >= 90 ? 0 : std::cos(tilt);
    // Apply reads m[0..2] for x, m[3..5] for y and m[6..7] for the divisor: the plane is turned by
    // the rotation and its turned y foreshortened by sin(tilt), with no offset, so the plane's
    // origin stays at the page origin.
    h.m = {c, -s, 0, sinT * s, sinT * c, 0, 0, 0};
    // Perspective only for projection 1 and a tilted view; otherwise the divisor stays 1.
    if (frame.Projection() == 1 && cosT != 0) {
        // The eye stays outside the plane's content whatever distance is asked for.
        double reach = 0;
        // reach is the distance of the plane box's farthest corner from the origin.
        for (double u : {plane.left, plane.right})
            for (double v : {plane.bottom, plane.top})
                reach = std::max(reach, std::hypot(u, v));
        // With reach 10, an eye distance of 6 or less gives 12, which is also the 1.2 × reach
        // floor; 20 gives 40.
        const double distance =
            std::max(std::max(frame.EyeDistance(), 6.0) / 10 * 2 * reach, 1.2 * reach);
        // The divisor becomes 1 + cos(tilt)·(s·u + c·v)/distance; since |s·u + c·v| never exceeds
        // reach and distance is at least 1.2 × reach, it stays above 1/6 for every point in the
        // box.
        h.m[6] = cosT * s / distance;
        h.m[7] = cosT * c / distance;
    }
    return h;
}

ColourScaleLayout LayOutColourScale(const ContourLayer &layer, const PageBox &projected) {
    ColourScaleLayout out;
    const Levels &levels = layer.Levels();
    const int n = levels.Count();
    if (n == 0) return out;
    out.shown = true;
    // At least 80% of the projected height, or 0.3 per level up to 8: a projected height of 10
    // with 20 levels gives max(8, 6) = 8.
    out.height = std::max(0.8 * projected.Height(), std::min(8.0, 0.3 * n));
    out.width = kScaleWidth;
    out.left = projected.right + kScaleGap;
    out.bottom = (projected.bottom + projected.top) / 2 - out.height / 2;
    // Each level gets one cell, bottom to top; label k is centred on the lower edge of cell k.
    const double cell = out.height / n;
    std::vector<double> values;
    for (int k = 1; k <= n; ++k) {
        out.colours.push_back(levels.Item(k).FillColour());
        values.push_back(levels.Item(k).Value());
    }
    const std::vector<std::string> texts = FormatTickValues(values);
    // Labels are spaced at least 1.4 label heights apart: if a cell is half that, every second
    // level is labelled.
    const int every = std::max(1, static_cast<int>(std::ceil(1.4 * kCapHeight * kLabelEm / cell)));
    for (int k = 0; k < n; k += every)
        out.labels.push_back(
            MakeLabel(texts[k], out.left + out.width + kLabelGap, out.bottom + k * cell, 0, 0.5));
    return out;
}

} // namespace

// Bytes outside printable ASCII, each byte of a multibyte UTF-8 character included, count as 600
// thousandths.
double TextWidth(std::string_view text, double em) {
    double width = 0;
    for (unsigned char c : text)
        width += (c >= 32 && c < 127) ? kAdvance[c - 32] : 600;
    return width / 1000 * em;
}

// Picks the smallest number of decimals, 0 to 9, at which every value scaled by 10^d is within a
// relative 1e-6 of a whole number, so all labels share it; if none fits, 10 is used. {0.5, 1.25}
// gives 2, and an empty list gives an empty result.
std::vector<std::string> FormatTickValues(const std::vector<double> &values) {
    int decimals = 0;
    for (; decimals < 10; ++decimals) {
        const double scale = std::pow(10.0, decimals);
        bool exact = true;
        for (double v : values) {
            const double scaled = v * scale;
            if (std::fabs(scaled - std::round(scaled)) > 1e-6 * std::max(1.0, std::fabs(scaled))) {
                exact = false;
                break;
            }
        }
        if (exact) break;
    }
    std::vector<std::string> texts;
    for (double v : values) {
        // Fixed notation would spell out every digit of values this large, so the general format
        // is used instead.
        const bool huge = std::fabs(v) >= 1e15;
        texts.push_back(huge ? FormatGeneral(v, '.', 6) : FormatFixed(v, 0, decimals));
    }
    return texts;
}

// Projective divide; for an affine matrix w is 1.
void Homography::Apply(double u, double v, double &x, double &y) const {
    const double w = m[6] * u + m[7] * v + 1;
    x = (m[0] * u + m[1] * v + m[2]) / w;
    y = (m[3] * u + m[4] * v + m[5]) / w;
}

bool Homography::IsIdentity() const {
    return m == std::array<double, 8>{1, 0, 0, 0, 1, 0, 0, 0};
}

FrameLayout LayoutFrame(const MapFrame &frame) {
    return LayoutFrame(frame, frame.XLength(), frame.YLength());
}

// The extents are copied first because LayOutAxis maps values through f.
FrameLayout LayoutFrame(const MapFrame &frame, double xLength, double yLength) {
    FrameLayout f;
    f.xLength = xLength;
    f.yLength = yLength;
    f.xMin = frame.XMin();
    f.xMax = frame.XMax();
    f.yMin = frame.YMin();
    f.yMax = frame.YMax();

    // The plane box starts as the map rectangle centred on the origin and grows to hold the axis
    // parts, so the perspective eye distance accounts for labels too.
    PageBox plane{-xLength / 2, -yLength / 2, xLength / 2, yLength / 2};
    for (int i = 1; i <= 4; ++i) {
        f.axes.push_back(LayOutAxis(frame.Axes().Item(i), f));
        const AxisLayout &a = f.axes.back();
        Extend(plane, a.line);
        for (const Segment2 &t : a.ticks)
            Extend(plane, t);
        for (const LabelBox &l : a.labels)
            Extend(plane, l);
    }

    // Built after the plane box, whose reach sets the perspective distance.
    f.projection = ViewProjection(frame, plane);
    // A turned view brings labels closer on the page than in the plane: keep
    // those whose projected boxes stay apart.
    if (!f.projection.IsIdentity())
        for (AxisLayout &a : f.axes)
            KeepEvenly(a.labels, [&](const LabelBox &last, const LabelBox &label) {
                return QuadsTouch(ProjectedCorners(f.projection, last),
                                  ProjectedCorners(f.projection, label), kLabelSpacing);
            });
    // The box of what is drawn: the map's rectangle, axis lines, ticks and label
    // boxes carried onto the page one by one, so a turned view is measured by
    // its drawing rather than by the turned box around it.
    PageBox projected{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    const auto project = [&](double u, double v) {
        double x, y;
        f.projection.Apply(u, v, x, y);
        Extend(projected, x, y);
    };
    for (double u : {-xLength / 2, xLength / 2})
        for (double v : {-yLength / 2, yLength / 2})
            project(u, v);
    for (const AxisLayout &a : f.axes) {
        project(a.line.x0, a.line.y0);
        project(a.line.x1, a.line.y1);
        for (const Segment2 &t : a.ticks) {
            project(t.x0, t.y0);
            project(t.x1, t.y1);
        }
        for (const LabelBox &l : a.labels)
            for (double u : {l.left, l.left + l.width})
                for (double v : {l.bottom, l.bottom + l.height})
                    project(u, v);
    }
    f.bounds = projected;

    // Only the first contour layer that asks for a colour scale is used, even when it has no
    // levels and the scale stays hidden.
    for (int i = 1; i <= frame.Layers().Count(); ++i) {
        const Layer &layer = frame.Layers().Item(i);
        if (layer.Kind() != LayerKind::Contour) continue;
        const auto &contour = static_cast<const ContourLayer &>(layer);
        if (!contour.ShowColourScale()) continue;
        f.colourScale = LayOutColourScale(contour, projected);
        if (f.colourScale.shown) {
            const ColourScaleLayout &s = f.colourScale;
            Extend(f.bounds, s.left, s.bottom);
            Extend(f.bounds, s.left + s.width, s.bottom + s.height);
            for (const LabelBox &l : s.labels)
                Extend(f.bounds, l);
        }
        break;
    }
    return f;
}

} // namespace orvex::map
