// orvex-download: the Communication window without a display. It sets the
// window's fields from its flags, arms the serial port as Ok does, waits for
// the instrument's block and decodes and saves it as a survey data file;
// or it decodes a block captured to a file.
#include "link_tool_args.h"

#include "orvex/errors.h"
#include "orvex/files.h"
#include "orvex/format.h"
#include "orvex/link/download.h"
#include "orvex/link/qt_serial_line.h"
#include "orvex/prompts.h"

#include <QCoreApplication>

#include <cstdio>
#include <optional>
#include <string>

using namespace orvex;
using orvex::tools::UsageError;

namespace {

const char *kHelp = R"(Usage: orvex-download --port DEVICE --device N --records MIN:MAX
                      --stations MIN:MAX --lines MIN:MAX [--steps X,Y]
                      [--chaotic] --out FILE.kav [--baud B]
       orvex-download --block FILE --device N --stations MIN:MAX
                      --lines MIN:MAX [--steps X,Y] [--chaotic] --out FILE.kav

Receives a block of records from the instrument over a serial line and saves
it as a survey data file, as the Communication window does. The port is
opened at 19200 baud (or B), 8 data bits, no parity, 1 stop bit, no flow
control; input waiting from before is discarded. Once it says "waiting for
the instrument", start the transfer on the instrument; the block must arrive
with no pause of 2 s adding up to 10 s.

  --port DEVICE        serial port (/dev/ttyUSB0, ttyS0, a pseudo-terminal)
  --block FILE         decode a block captured to FILE instead; its size
                       gives the number of records
  --device N           the instrument's device number, 5..255: from 9 up its
                       records are 176 bytes long, below 9 112 bytes
  --records MIN:MAX    record range to expect, 0..9999 (not with --block)
  --stations MIN:MAX   station range of the grid, 0..9999
  --lines MIN:MAX      line range of the grid, 0..9999 (not with --chaotic)
  --steps X,Y          station and line steps, each at least 0.1 (default 1,1)
  --chaotic            a chaotic grid: saved as one line, line 0
  --out FILE.kav       the survey data file to write
  --baud B             baud rate (default 19200)
  --help               this text

It prints the file written on standard output; messages go to standard
error. Exit status: 0 the survey was saved, 1 it was not (the message says
why), 2 usage error.
)";

// The flags as given. An absent optional means the flag was not on the command line, and Parse's
// cross-checks depend on that.
struct Request {
    std::optional<std::string> port, block, out;
    std::optional<long long> device, baud;
    std::optional<tools::WholeRange> records, stations, lines;
    double xStep = 1, yStep = 1;
    bool chaotic = false;
};

Request Parse(int argc, char **argv) {
    Request r;
    for (tools::FlagReader arguments(argc, argv); arguments.Next();) {
        const std::string &flag = arguments.Flag();
        if (flag == "--help") {
            std::fputs(kHelp, stdout);
            std::exit(0);
        } else if (flag == "--port") {
            r.port = arguments.Value();
        } else if (flag == "--block") {
            r.block = arguments.Value();
        } else if (flag == "--out") {
            r.out = arguments.Value();
        } else if (flag == "--device") {
            // kKavNumMin and kKavNumMax bound the device number. The help gives 5..255.
            r.device = tools::WholeNumber(flag, arguments.Value(), kKavNumMin, kKavNumMax);
        } else if (flag == "--baud") {
            r.baud = tools::WholeNumber(flag, arguments.Value(), 1, 4000000);
        } else if (flag == "--records") {
            r.records = tools::WholeNumberRange(flag, arguments.Value(), 0, kRecordFieldMax);
        } else if (flag == "--stations") {
            r.stations = tools::WholeNumberRange(flag, arguments.Value(), 0, kGridFieldMax);
        } else if (flag == "--lines") {
            r.lines = tools::WholeNumberRange(flag, arguments.Value(), 0, kGridFieldMax);
        } else if (flag == "--steps") {
            const std::string text = arguments.Value();
            const size_t comma = text.find(',');
            // Both halves must parse, so "1" (no comma) and "1,x" are refused. A failed parse may
            // already have changed xStep, but the throw ends parsing.
            if (comma == std::string::npos || !TryParseReal(text.substr(0, comma), '.', r.xStep) ||
                !TryParseReal(text.substr(comma + 1), '.', r.yStep))
                throw UsageError("--steps takes two numbers as X,Y, not '" + text + "'");
            if (r.xStep < kStepMinimum || r.yStep < kStepMinimum)
                throw UsageError("--steps: each step must be at least 0.1");
        } else if (flag == "--chaotic") {
            r.chaotic = true;
        } else {
            throw UsageError("unknown option " + flag);
        }
    }
    // Equal has_value means both or neither were given; exactly one source is allowed.
    if (r.port.has_value() == r.block.has_value())
        throw UsageError("give either --port DEVICE or --block FILE");
    if (r.block && r.records)
        throw UsageError("--records does not go with --block: the block's size gives its records");
    if (r.port && !r.records) throw UsageError("--records MIN:MAX is missing");
    if (!r.device) throw UsageError("--device N is missing");
    if (!r.stations) throw UsageError("--stations MIN:MAX is missing");
    // A chaotic survey takes no line range and any other needs one, so exactly one of the two
    // holds after these checks.
    if (r.chaotic && r.lines)
        throw UsageError("--lines does not go with --chaotic: a chaotic survey is saved on line 0");
    if (!r.chaotic && !r.lines) throw UsageError("--lines MIN:MAX is missing");
    if (!r.out) throw UsageError("--out FILE.kav is missing");
    // The baud rate only means something for a port, so it is refused with --block.
    if (r.block && r.baud) throw UsageError("--baud belongs to --port");
    return r;
}

// The window's fields as the flags set them, through the window's rules.
ConnectionControls Controls(const Request &r) {
    ConnectionControls c;
    // With --block there is no record range, and the record fields keep the values
    // ConnectionControls starts with.
    if (r.records) {
        c.MinRecord.Text = std::to_string(r.records->first);
        c.MaxRecord.Text = std::to_string(r.records->last);
    }
    c.MinStation.Text = std::to_string(r.stations->first);
    c.MaxStation.Text = std::to_string(r.stations->last);
    if (r.lines) {
        c.MinProfile.Text = std::to_string(r.lines->first);
        c.MaxProfile.Text = std::to_string(r.lines->last);
    }
    c.XStep.Text = FormatGeneral(r.xStep);
    c.YStep.Text = FormatGeneral(r.yStep);
    // SetChaoticGrid is applied after the range fields are filled, so the window's chaotic-grid
    // rule acts on the fields as the flags left them.
    SetChaoticGrid(c, r.chaotic);
    // Parse has already bounded the device to kKavNumMin..kKavNumMax, so the cast to int32_t keeps
    // its value.
    c.KavNum = static_cast<int32_t>(*r.device);
    c.OutputFile = *r.out;
    return c;
}

void ShowError(const std::exception &error) {
    std::fprintf(stderr, "Error: %s\n", error.what());
}

// A failed save's error box ends the program with status 1; the window would
// show it and stay open.
int Finish(const DownloadSession &session, const std::string &out) {
    // When the save did not succeed, the session has already shown its message, so only the status
    // is returned. The path printed on standard output appears only on success.
    if (!session.LastSaveSucceeded()) return 1;
    std::printf("%s\n", out.c_str());
    return 0;
}

int FromBlockFile(DownloadSession &session, const Request &r) {
    // The file's bytes go to the session as they are, and the block's size is what the record
    // count comes from.
    const std::string bytes = ReadWholeFile(*r.block);
    session.TakeBlock(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return Finish(session, *r.out);
}

int FromPort(int argc, char **argv, ConnectionControls &controls, Prompts &prompts,
             const Request &r) {
    // The application object is made only on the port path, since the block path needs no event
    // loop.
    QCoreApplication app(argc, argv);
    QtSerialLine line;
    line.Port().setPortName(QString::fromStdString(*r.port));
    line.Port().setBaudRate(static_cast<qint32>(r.baud.value_or(kDefaultBaudRate)));
    QtInactivityTimer timer;
    DownloadSession session(controls, line, timer, prompts);

    // Starting at -1 makes the first progress callback always print.
    int lastPercent = -1;
    session.Progressed = [&](int32_t waiting, int32_t expected) {
        // 100LL keeps 100 × waiting from overflowing int32, and min caps the figure at 100 when
        // more bytes arrive than expected. For example, 1500 of 3000 bytes prints 50%.
        const int percent = static_cast<int>(100LL * std::min(waiting, expected) / expected);
        if (percent == lastPercent) return;
        lastPercent = percent;
        std::fprintf(stderr, "received %d of %d bytes (%d%%)\n", waiting, expected, percent);
    };
    // Every event runs through here: an error ends the program as it would end
    // the window's command, and an idle session is finished.
    int status = -1;
    const auto handle = [&](const auto &event) {
        // Once a status is set, later signals do nothing, so nothing runs after app.exit has been
        // asked for.
        if (status >= 0) return;
        try {
            event();
        } catch (const std::exception &error) {
            ShowError(error);
            status = 1;
        }
        // A session that has stopped receiving without throwing is finished, and its save result
        // decides between status 0 and 1.
        if (status < 0 && !session.State().Receiving) status = Finish(session, *r.out);
        if (status >= 0) app.exit(status);
    };
    QObject::connect(&line, &QtSerialLine::BytesArrived,
                     [&] { handle([&] { session.BytesReceived(); }); });
    QObject::connect(&timer, &QtInactivityTimer::Ticked, [&] { handle([&] { session.Tick(); }); });
    QObject::connect(&line, &QtSerialLine::Failed, [&](const QString &why) {
        handle([&] { session.PortFailed(why.toStdString()); });
    });

    // PressOk opens and arms the port as the window's Ok does. If it fails, the session is not
    // receiving and the program ends before the event loop.
    session.PressOk();
    if (!session.State().Receiving) return 1; // the message said why
    std::fprintf(stderr, "waiting for the instrument on %s\n", r.port->c_str());
    // exec returns the status handed to app.exit by handle.
    return app.exec();
}

} // namespace

int main(int argc, char **argv) {
    Request request;
    try {
        request = Parse(argc, argv);
    } catch (const UsageError &error) {
        return tools::ReportUsageError("orvex-download", error);
    }
    ConnectionControls controls = Controls(request);
    ConsolePrompts prompts; // the error box's outcome is Cancel
    try {
        if (request.block) {
            // A captured block needs neither port nor timer.
            struct NoLine : SerialLine {
                bool Open(std::string &why) override {
                    why = "no port";
                    return false;
                }
                void Close() override {}
                int64_t BytesWaiting() override { return 0; }
                int64_t Read(uint8_t *, int64_t) override { return 0; }
                std::string PortName() const override { return ""; }
            } line;
            struct NoTimer : InactivityTimer {
                void Start() override {}
                void Stop() override {}
            } timer;
            DownloadSession session(controls, line, timer, prompts);
            return FromBlockFile(session, request);
        }
        return FromPort(argc, argv, controls, prompts, request);
    } catch (const std::exception &error) {
        ShowError(error);
        return 1;
    }
}
