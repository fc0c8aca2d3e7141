// orvex-render DOCUMENT OUTPUT.{png,svg,pdf} [--dpi N]: draws a map document
// into a picture, without a display. orvex-render --info DOCUMENT prints the
// document as JSON.
#include "mapengine/document_info.h"
#include "mapengine/model.h"
#include "mapengine/render.h"

#include "orvex/errors.h"
#include "orvex/files.h"
#include "orvex/session.h"
#include "orvex/text.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The usage text goes to stderr on misuse and to stdout for --help.
constexpr const char *kUsage = "usage: orvex-render DOCUMENT OUTPUT.{png,svg,pdf} [--dpi N]\n"
                               "       orvex-render --info DOCUMENT\n"
                               "Draws a map document into a picture; the PNG at 150 dots per inch "
                               "unless --dpi says otherwise. With --info, prints the page and every "
                               "map of the document as JSON (page centimetres, y upward).\n";

// Exit status 2 marks misuse, apart from 1 for a failed open or draw.
int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    std::string document, output;
    double dpi = 150;
    bool info = false;
    // The first free argument is the document and the second the output; a third is misuse. A
    // trailing --dpi with no value falls through to the positional branches.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--info") {
            info = true;
        } else if (arg == "--dpi" && i + 1 < argc) {
            // The decimal point is fixed as '.', and an unparsable value is misuse.
            if (!orvex::TryParseReal(argv[++i], '.', dpi)) return Usage();
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (document.empty()) {
            document = arg;
        } else if (output.empty()) {
            output = arg;
        } else {
            return Usage();
        }
    }
    if (info) {
        // --info takes the document alone; an output argument is misuse.
        if (document.empty() || !output.empty()) return Usage();
        try {
            orvex::map::Application server;
            std::fputs(orvex::map::DocumentInfoJson(server.Documents().Open(document)).c_str(),
                       stdout);
        } catch (const orvex::Error &error) {
            std::fprintf(stderr, "orvex-render: %s\n", error.what());
            return 1;
        }
        return 0;
    }
    if (document.empty() || output.empty()) return Usage();

    // Without a display the offscreen platform draws just as well.
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    orvex::EnsureRuntimeFolder();
    QGuiApplication application(argc, argv);
    try {
        // The check runs before anything is opened or written, so an output naming the document
        // itself leaves the document untouched.
        if (orvex::SameFile(document, output))
            throw orvex::MapServerError("The picture \"" + output +
                                        "\" would replace the map document it is drawn from");
        orvex::map::Application server;
        orvex::map::PlotDocument &plot = server.Documents().Open(document);
        orvex::map::ExportDocument(plot, output, dpi);
    } catch (const orvex::Error &error) {
        std::fprintf(stderr, "orvex-render: %s\n", error.what());
        return 1;
    }
    // On success the output path is the only text on stdout.
    std::printf("%s\n", output.c_str());
    return 0;
}
