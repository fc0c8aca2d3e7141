// orvex-instrument: plays an instrument on a serial line. It reads a survey
// data file, encodes its records in the record layout of the instrument's
// family, in the file's order, and sends them in chunks, as an instrument does
// when the operator starts a transfer. With --stop-after it stops part-way,
// like a pulled cable. It lets a user try a download without an instrument.
#include "link_tool_args.h"

#include "KavUtils.h"
#include "orvex/errors.h"
#include "orvex/link/qt_serial_line.h"
#include "orvex/link/record_block.h"

#include <QCoreApplication>
#include <QSerialPort>
#include <QThread>

#include <cstdio>
#include <numeric>
#include <optional>
#include <string>

using namespace orvex;
using orvex::tools::UsageError;

namespace {

const char *kHelp = R"(Usage: orvex-instrument --port DEVICE --survey FILE.kav [--device N]
                        [--records FIRST:LAST] [--chunk BYTES] [--delay MS]
                        [--stop-after BYTES] [--baud B]

Sends the records of a survey data file over a serial line as an instrument
sends its stored block: from device number 9 up in 176-byte records, below 9
in 112-byte records. Start orvex-download (or the Communication window's Ok)
first, then this.

  --port DEVICE          serial port or the device end of a pseudo-terminal
  --survey FILE.kav      the survey to send
  --device N             the device number whose family's layout is used
                         (default: the survey's)
  --records FIRST:LAST   records by 0-based index in file order (default all)
  --chunk BYTES          bytes per write (default 256)
  --delay MS             pause after each chunk (default 0)
  --stop-after BYTES     send only that many bytes, then stop
  --baud B               baud rate (default 19200); 8 data bits, no parity,
                         1 stop bit, no flow control
  --help                 this text

An instrument below device number 9 carries values 1 and 2 as signed 22-bit
numbers, value 3 in 0..1023 and no value 4: a survey with other values is
refused before anything is sent. Exit status: 0 sent, 1 failed, 2 usage error.
)";

// The defaults apply when a flag is absent; device and stopAfter stay empty, which means the
// survey's device and the whole block.
struct Request {
    std::optional<std::string> port, survey;
    std::optional<long long> device, stopAfter;
    std::optional<tools::WholeRange> records;
    long long chunk = 256, delay = 0, baud = kDefaultBaudRate;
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
        } else if (flag == "--survey") {
            r.survey = arguments.Value();
        } else if (flag == "--device") {
            // The device number is only range-checked here. EncodeBlock decides which layout it
            // selects.
            r.device = tools::WholeNumber(flag, arguments.Value(), 0, 65535);
        } else if (flag == "--records") {
            r.records = tools::WholeNumberRange(flag, arguments.Value(), 0, INT32_MAX);
            // Refusing LAST below FIRST here lets Send check only LAST against the survey's size.
            if (r.records->last < r.records->first)
                throw UsageError("--records: LAST must not be below FIRST");
        } else if (flag == "--chunk") {
            r.chunk = tools::WholeNumber(flag, arguments.Value(), 1, 1 << 20);
        } else if (flag == "--delay") {
            r.delay = tools::WholeNumber(flag, arguments.Value(), 0, 60000);
        } else if (flag == "--stop-after") {
            // A value of 0 sends nothing but still opens the port; values above the block's size
            // send the whole block.
            r.stopAfter = tools::WholeNumber(flag, arguments.Value(), 0, INT64_MAX);
        } else if (flag == "--baud") {
            r.baud = tools::WholeNumber(flag, arguments.Value(), 1, 4000000);
        } else {
            throw UsageError("unknown option " + flag);
        }
    }
    if (!r.port) throw UsageError("--port DEVICE is missing");
    if (!r.survey) throw UsageError("--survey FILE.kav is missing");
    return r;
}

// The survey's values as stored, and its device number.
BlockValues ReadSurvey(const std::string &file, int32_t &device) {
    // Only the record count and device number are used from the header; the nullptr arguments
    // leave the other header fields unread.
    int32_t count = 0, day = 0, month = 0, year = 0;
    if (KavFileLoad(file.c_str(), nullptr, nullptr, nullptr, &count, &device, &day, &month, &year,
                    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == 0)
        throw InputOutputError("The survey data file \"" + file +
                               "\" cannot be read: " + KavFileLastError());
    BlockValues values;
    // The four value arrays are sized to the record count first, because KavFileLoadData writes
    // through their data() pointers.
    values.Reset(static_cast<size_t>(count));
    const bool read =
        KavFileLoadData(values.Value1.data(), values.Value2.data(), values.Value3.data(),
                        values.Value4.data(), nullptr, nullptr, nullptr) != 0;
    // The load is closed whether or not the data was read, before either outcome is reported.
    KavFileLoadClose();
    if (!read) throw InputOutputError("The survey data file \"" + file + "\" cannot be read.");
    return values;
}

int Send(const Request &r) {
    int32_t surveyDevice = 0;
    const BlockValues values = ReadSurvey(*r.survey, surveyDevice);
    const auto device = static_cast<int32_t>(r.device.value_or(surveyDevice));
    const size_t count = values.Records();
    // An empty survey gives first = last = 0 here, and its order stays empty at 675.
    size_t first = 0, last = count == 0 ? 0 : count - 1;
    if (r.records) {
        // Only LAST is compared with the count because Parse already made FIRST ≤ LAST. For
        // example, with 100 records, 90:120 is refused with "0 to 99".
        if (static_cast<size_t>(r.records->last) >= count)
            throw RangeError("--records " + std::to_string(r.records->first) + ":" +
                             std::to_string(r.records->last) + ": the survey has " +
                             std::to_string(count) + " records (0 to " +
                             std::to_string(count == 0 ? 0 : count - 1) + ").");
        first = static_cast<size_t>(r.records->first);
        last = static_cast<size_t>(r.records->last);
    }
    std::vector<size_t> order(count == 0 ? 0 : last - first + 1);
    // Record indexes run from FIRST up, so 3:5 sends records 3, 4 and 5 in file order.
    std::iota(order.begin(), order.end(), first);
    const std::string block = EncodeBlock(values, device, order); // refuses before sending

    QSerialPort port;
    port.setPortName(QString::fromStdString(*r.port));
    port.setBaudRate(static_cast<qint32>(r.baud));
    SetEightNoneOne(port);
    if (!port.open(QIODevice::ReadWrite))
        throw InputOutputError("The port " + *r.port +
                               " cannot be opened: " + port.errorString().toStdString());
    HoldControlLinesInactive(port);

    // For example, a 1000-byte block with --stop-after 300 and --chunk 256 sends chunks of 256 and
    // 44 bytes, then stops.
    const size_t total =
        r.stopAfter ? std::min(block.size(), static_cast<size_t>(*r.stopAfter)) : block.size();
    for (size_t sent = 0; sent < total;) {
        const size_t n = std::min(total - sent, static_cast<size_t>(r.chunk));
        if (port.write(block.data() + sent, static_cast<qint64>(n)) != static_cast<qint64>(n))
            throw InputOutputError("Writing to " + *r.port +
                                   " failed: " + port.errorString().toStdString());
        // Each chunk is drained, with up to 5 s for each wait, before the delay and the next
        // chunk. This way the pause falls between chunks on the line and not only in the buffer.
        while (port.bytesToWrite() > 0)
            if (!port.waitForBytesWritten(5000))
                throw InputOutputError("Writing to " + *r.port +
                                       " failed: " + port.errorString().toStdString());
        sent += n;
        if (r.delay > 0) QThread::msleep(static_cast<unsigned long>(r.delay));
    }
    port.close();
    // The first figure is what was sent and the second the whole block, so a stop part-way shows
    // as the gap between them.
    std::fprintf(stderr, "sent %zu of %zu bytes (%zu records of device %d) on %s\n", total,
                 block.size(), order.size(), device, r.port->c_str());
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    Request request;
    try {
        request = Parse(argc, argv);
    } catch (const UsageError &error) {
        return tools::ReportUsageError("orvex-instrument", error);
    }
    // The application object exists before Send creates its QSerialPort and lives until Send
    // returns.
    QCoreApplication app(argc, argv);
    try {
        return Send(request);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "orvex-instrument: %s\n", error.what());
        return 1;
    }
}
