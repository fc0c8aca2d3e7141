// The readers of outside files under libFuzzer: map documents, blanking files,
// data sheets and grid files. Each must refuse what it cannot read with
// MapServerError, never crash, hang, read out of bounds or allocate from a
// corrupt count. A document's body is wrapped in a valid envelope (magic,
// version, length, check sum) so mutations reach past the check sum into the
// page, shapes, levels and axes, which are then laid out as for drawing.
#include "document_codec.h"
#include "mapengine/grid.h"
#include "mapengine/gridding.h"
#include "mapengine/gridops.h"
#include "mapengine/layout.h"

#include "orvex/errors.h"
#include "orvex/files.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

uint32_t Crc32(std::string_view bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return ~crc;
}

template <typename T> void PutLittle(std::string &out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

// A document file around `body`, with the length and check sum it needs.
std::string Enveloped(std::string_view body) {
    std::string file("ORVEXMAP", 8);
    PutLittle<uint32_t>(file, orvex::map::DocumentCodec::kVersion);
    PutLittle<uint64_t>(file, body.size());
    file += body;
    PutLittle<uint32_t>(file, Crc32(body));
    return file;
}

void ReadDocument(std::string_view content) {
    using namespace orvex::map;
    Application server;
    auto document = DocumentCodec::Parse(content, "fuzz.srf", &server);
    // What was read must also lay out and measure.
    for (int i = 1; i <= document->Shapes().Count(); ++i)
        document->Shapes().Item(i).Bounds();
}

// Grid files are read through GDAL from a real file of this process.
void ReadGrid(std::string_view bytes) {
    static const std::string path =
        (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string("/tmp")) +
        "/orvex-fuzz-" + std::to_string(::getpid()) + ".grd";
    orvex::WriteWholeFile(path, bytes);
    orvex::map::ReadGridFile(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    using namespace orvex::map;
    if (size == 0) return 0;
    const std::string_view bytes(reinterpret_cast<const char *>(data) + 1, size - 1);
    try {
        switch (data[0] % 5) {
        case 0:
            ReadDocument(bytes);
            break;
        case 1:
            ParseBlankingText(bytes, "fuzz.bln");
            break;
        case 2:
            ParseDataSheet(bytes, "fuzz.dat", 1, 2, 3);
            break;
        case 3:
            ReadDocument(Enveloped(bytes));
            break;
        default:
            ReadGrid(bytes);
            break;
        }
    } catch (const orvex::MapServerError &) {
    }
    return 0;
}
