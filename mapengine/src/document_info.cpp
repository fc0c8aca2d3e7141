/*
 * Builds the JSON text by joining strings. DocumentInfoJson writes the page, then walks the
 * document's shapes and hands each map frame to FrameJson. FrameJson adds the grid of the frame's
 * first contour layer through GridJson. Numbers go through Number and file paths through Quoted,
 * so non-finite numbers come out as null and quotes in paths are escaped.
 */
#include "mapengine/document_info.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace orvex::map {

namespace {

// With no precision given, to_chars writes the shortest text that reads back to the same double,
// so 0.1 becomes "0.1". The 32 characters hold any double written this way. NaN and infinity have
// no JSON form, hence null.
std::string Number(double value) {
    if (!std::isfinite(value)) return "null";
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string Quoted(const std::string &text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// When the path cannot be made absolute, it is returned exactly as given.
std::string AbsolutePath(const std::string &path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

std::string GridJson(const ContourLayer &layer) {
    const Grid &grid = layer.Grid();
    return "{\"file\": " + Quoted(AbsolutePath(layer.SourceFile())) +
           ", \"columns\": " + std::to_string(grid.Columns()) +
           ", \"rows\": " + std::to_string(grid.Rows()) + ", \"x_min\": " + Number(grid.XMin()) +
           ", \"x_max\": " + Number(grid.XMax()) + ", \"y_min\": " + Number(grid.YMin()) +
           ", \"y_max\": " + Number(grid.YMax()) + ", \"z_min\": " + Number(grid.ZMin()) +
           ", \"z_max\": " + Number(grid.ZMax()) + "}";
}

std::string FrameJson(const MapFrame &frame, int index) {
    const ContourLayer *contour = nullptr;
    // Only the first contour layer is reported. A frame without one is written as "base", with a
    // null grid and empty levels.
    for (int i = 1; i <= frame.Layers().Count() && !contour; ++i)
        if (frame.Layers().Item(i).Kind() == LayerKind::Contour)
            contour = static_cast<const ContourLayer *>(&frame.Layers().Item(i));
    const PageBox box = frame.Bounds();
    std::string json = "{\"index\": " + std::to_string(index) + ", \"kind\": \"" +
                       (contour ? "map" : "base") + "\", \"left\": " + Number(box.left) +
                       ", \"top\": " + Number(box.top) + ", \"width\": " + Number(box.Width()) +
                       ", \"height\": " + Number(box.Height()) +
                       ", \"x_length\": " + Number(frame.XLength()) +
                       ", \"y_length\": " + Number(frame.YLength()) +
                       ", \"grid\": " + (contour ? GridJson(*contour) : "null") + ", \"levels\": [";
    if (contour) {
        const std::vector<double> levels = contour->Levels().Values();
        for (size_t k = 0; k < levels.size(); ++k)
            json += (k ? ", " : "") + Number(levels[k]);
    }
    json += "], \"view\": ";
    // A map looked at straight down and not turned is a flat map.
    const bool flat = frame.ViewTilt() >= 90 && std::fmod(frame.ViewRotation(), 360.0) == 0;
    if (flat)
        json += "null";
    else
        json += "{\"projection\": " + std::to_string(frame.Projection()) +
                ", \"rotation\": " + Number(frame.ViewRotation()) +
                ", \"tilt\": " + Number(frame.ViewTilt()) +
                ", \"distance\": " + Number(frame.EyeDistance()) + "}";
    return json + "}";
}

} // namespace

std::string DocumentInfoJson(const PlotDocument &document) {
    const PageSetup &page = document.PageSetup();
    std::string json = "{\"page\": {\"width\": " + Number(page.Width()) +
                       ", \"height\": " + Number(page.Height()) +
                       ", \"orientation\": " + std::to_string(page.Orientation()) +
                       ", \"margins\": [" + Number(page.LeftMargin()) + ", " +
                       Number(page.RightMargin()) + ", " + Number(page.TopMargin()) + ", " +
                       Number(page.BottomMargin()) + "]},\n \"shapes\": [";
    // Shapes are numbered from 1, as Item takes them, and that number is written as the frame's
    // index.
    for (int i = 1; i <= document.Shapes().Count(); ++i) {
        const Shape &shape = document.Shapes().Item(i);
        if (shape.Kind() != ShapeKind::MapFrame) continue;
        json += std::string(i > 1 ? ",\n  " : "\n  ") +
                FrameJson(static_cast<const MapFrame &>(shape), i);
    }
    // The text ends with a newline after the closing brace.
    return json + "]}\n";
}

} // namespace orvex::map
