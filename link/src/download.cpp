/*
 * Receives a block of instrument records over a serial line, decodes it and writes it as a survey
 * data file laid out on a station-by-line grid. DownloadSession drives the transfer: PressOk
 * checks the record range, then StartTransfer opens the line and starts the inactivity timer.
 * BytesReceived, Tick and PortFailed each end a transfer (on completion, on silence or on a port
 * error), and all three go through EndTransfer. A complete block goes to DecodeAndSave, which
 * compares the grid's record count with the announced one. It either saves the block or holds it
 * and turns Ok into Save, so the next press retries with whatever grid is then set. TakeBlock
 * feeds a block from elsewhere into the same path.
 */
#include "orvex/link/download.h"

#include "KavUtils.h"
#include "orvex/errors.h"
#include "orvex/text.h"

#include <algorithm>
#include <cmath>

namespace orvex {

// Builds the warning shown when the grid on the form and the received block disagree on how many
// records there are, for example 6 in the settings against 5 loaded.
std::string RecordCountMismatchText(int64_t settingsRecords, int64_t announcedRecords) {
    return "Data is Successfully Loaded but is not Saved Because the Number of Records in Your "
           "Settings = " +
           std::to_string(settingsRecords) +
           "<> Number of loaded records = " + std::to_string(announcedRecords) +
           "! Check Your Settings and Press Save Button to Save Data.";
}

int64_t DownloadGrid::RecordCount() const {
    const int64_t stations = int64_t{MaxStation} - MinStation + 1;
    const int64_t lines = int64_t{MaxLine} - MinLine + 1;
    return stations < 1 || lines < 1 ? 0 : stations * lines;
}

// Reads the four grid bounds as integers clamped to 0..kGridFieldMax. The steps are read as reals
// using the given decimal separator.
DownloadGrid ReadDownloadGrid(const ConnectionControls &controls, char separator) {
    auto integer = [](const SpinEditState &field) {
        // Clamping happens in long long before the narrowing cast, so out-of-range text cannot
        // wrap when it becomes int32_t.
        return static_cast<int32_t>(
            std::clamp<long long>(ParseInteger(field.Text), 0, kGridFieldMax));
    };
    DownloadGrid grid;
    grid.MinStation = integer(controls.MinStation);
    grid.MaxStation = integer(controls.MaxStation);
    grid.MinLine = integer(controls.MinProfile);
    grid.MaxLine = integer(controls.MaxProfile);
    grid.XStep = ParseReal(controls.XStep.Text, separator);
    grid.YStep = ParseReal(controls.YStep.Text, separator);
    return grid;
}

bool SaveDownloadedSurvey(const std::string &fileName, const DownloadGrid &grid,
                          int32_t deviceNumber, const SurveyDate &date, const BlockValues &values,
                          std::string &why) {
    const int64_t records = grid.RecordCount();
    // Refuses an empty grid, and any grid whose station x line count differs from the number of
    // decoded records, before anything reaches the file library.
    if (records < 1 || values.Records() != static_cast<size_t>(records)) {
        why = "the grid does not hold the decoded records";
        return false;
    }
    // The library takes its header fields by pointer in these narrower widths, so the values are
    // cast into locals whose addresses can be passed.
    const auto device = static_cast<uint16_t>(deviceNumber);
    const auto day = static_cast<uint8_t>(date.Day), month = static_cast<uint8_t>(date.Month);
    const auto year = static_cast<uint16_t>(date.Year);
    const int32_t stations = grid.MaxStation - grid.MinStation + 1;
    const int32_t lines = grid.MaxLine - grid.MinLine + 1;
    // A nonzero return from KavFileSaveRegular means the file was written. The three empty strings
    // and the trailing null are passed as they stand.
    if (KavFileSaveRegular(fileName.c_str(), "", "", "", &device, &day, &month, &year,
                           &grid.MinStation, &grid.MinLine, &stations, &lines, &grid.XStep,
                           &grid.YStep, values.Value1.data(), values.Value2.data(),
                           values.Value3.data(), values.Value4.data(), nullptr) != 0)
        return true;
    // Takes the library's own error text, with a generic reason when that text is empty.
    why = KavFileLastError();
    if (why.empty()) why = "the data file library could not write it";
    return false;
}

DownloadSession::DownloadSession(ConnectionControls &controls, SerialLine &line,
                                 InactivityTimer &timer, Prompts &prompts, char decimalSeparator)
    : controls_(controls), line_(line), timer_(timer), prompts_(prompts),
      separator_(decimalSeparator) {}

void DownloadSession::NotifyChanged() {
    if (Changed) Changed();
}

// While a block is held, Ok acts as Save: it decodes the held buffer against the current grid and
// starts no transfer.
void DownloadSession::PressOk() {
    if (state_.SavePending) {
        DecodeAndSave(controls_.KavNum);
        return;
    }
    const long long minRecord = ParseInteger(controls_.MinRecord.Text);
    const long long maxRecord = ParseInteger(controls_.MaxRecord.Text);
    // A reversed record range is refused before the port is touched; saved_ is cleared either way.
    if (maxRecord < minRecord) {
        saved_ = false;
        prompts_.Warn(kRecordRangeText);
        return;
    }
    StartTransfer();
}

// The range 0..4 gives 5 records, and their byte size is checked against the receive buffer before
// the port is opened, so an oversized request never starts a transfer.
void DownloadSession::StartTransfer() {
    const long long records =
        ParseInteger(controls_.MaxRecord.Text) - ParseInteger(controls_.MinRecord.Text) + 1;
    const int recordBytes = RecordBytes(controls_.KavNum);
    const long long bytes = records * recordBytes;
    saved_ = false;
    if (bytes > kReceiveBufferBytes) {
        prompts_.Warn("Records " + controls_.MinRecord.Text + " to " + controls_.MaxRecord.Text +
                      " of device " + std::to_string(controls_.KavNum) + " make a block of " +
                      std::to_string(bytes) + " bytes (" + std::to_string(records) + " x " +
                      std::to_string(recordBytes) + "), more than the " +
                      std::to_string(kReceiveBufferBytes) +
                      " bytes the receive buffer holds. Download fewer records at a time.");
        return;
    }
    std::string why;
    if (!line_.Open(why)) {
        prompts_.ShowError("The port " + line_.PortName() + " cannot be opened: " + why);
        return;
    }
    // The casts are safe to make here because bytes has already been bounded by
    // kReceiveBufferBytes.
    state_.ExpectedBytes = static_cast<int32_t>(bytes);
    state_.AnnouncedRecords = static_cast<int32_t>(records);
    state_.ReceivedCount = 0;
    state_.TickCount = 0; // a new transfer waits its full five ticks
    state_.Receiving = true;
    // Disabling Ok keeps a second transfer from starting while this one runs; EndTransfer enables
    // it again.
    controls_.OkEnabled = false;
    controls_.Progress = 0;
    controls_.Status = kWaitingText;
    timer_.Start();
    NotifyChanged();
}

// Shared by completion, inactivity and port failure. It resets the timer, the line and the
// controls, but leaves the receive buffer and SavePending as they are.
void DownloadSession::EndTransfer() {
    timer_.Stop();
    line_.Close();
    state_.Receiving = false;
    controls_.Progress = 0;
    controls_.OkEnabled = true;
    controls_.Status.clear();
}

// A new record range means the held block no longer matches, so Ok goes back to starting a
// transfer.
void DownloadSession::RecordRangeChanged() {
    state_.SavePending = false;
    controls_.OkCaption = kOkCaption;
    NotifyChanged();
}

void DownloadSession::BytesReceived() {
    // Only counts what is waiting; nothing is read until the whole expected block is there.
    if (!state_.Receiving) return; // the bytes stay in the port
    const int64_t waiting = line_.BytesWaiting();
    state_.ReceivedCount = static_cast<int32_t>(std::min<int64_t>(waiting, INT32_MAX));
    // Percent of the expected bytes, rounded and capped at 100; 200 of 880 bytes gives 23.
    controls_.Progress = static_cast<int>(
        std::min<int64_t>(100, std::llround(100.0 * waiting / state_.ExpectedBytes)));
    if (Progressed) Progressed(state_.ReceivedCount, state_.ExpectedBytes);
    if (waiting < state_.ExpectedBytes) {
        controls_.Status = "receiving: " + std::to_string(waiting) + " of " +
                           std::to_string(state_.ExpectedBytes) + " bytes";
        // Each partial arrival calls Start on the inactivity timer again.
        timer_.Start();
        NotifyChanged();
        return;
    }
    // The block is complete: what follows it is not part of it.
    state_.ReceiveBuffer.assign(static_cast<size_t>(state_.ExpectedBytes), 0);
    const int64_t read = line_.Read(state_.ReceiveBuffer.data(), state_.ExpectedBytes);
    int64_t discarded = 0;
    // Drains anything past the block in 4096-byte reads. It stops when the port is empty or when a
    // read returns nothing.
    for (uint8_t scrap[4096]; line_.BytesWaiting() > 0;) {
        const int64_t n = line_.Read(scrap, sizeof scrap);
        if (n <= 0) break;
        discarded += n;
    }
    // The transfer is ended and the form refreshed before any prompt, so a modal message never
    // sits over a running transfer.
    EndTransfer();
    NotifyChanged();
    // A short read means the buffer does not hold the block, so nothing is decoded.
    if (read != state_.ExpectedBytes) {
        prompts_.ShowError("The port " + line_.PortName() + " delivered " + std::to_string(read) +
                           " of the " + std::to_string(state_.ExpectedBytes) +
                           " bytes it reported waiting.");
        return;
    }
    if (discarded > 0)
        prompts_.Inform(std::to_string(discarded) +
                        " bytes received after the block were discarded.");
    DecodeAndSave(controls_.KavNum);
}

void DownloadSession::Tick() {
    // Silence is only declared once kInactivityTicks ticks have been counted since the transfer
    // began or since the last silence.
    if (++state_.TickCount < kInactivityTicks) return;
    state_.TickCount = 0;
    // The transfer is over before the box asks: bytes arriving while it is
    // open are not taken for a block.
    EndTransfer();
    saved_ = false;
    NotifyChanged();
    const ModalResult answer =
        prompts_.Message({MessageType::Error, kReceiveFailedText, "", ButtonRetry | ButtonCancel});
    if (answer == ModalResult::Retry) PressOk(); // the record-range check, then a new transfer
}

void DownloadSession::PortFailed(const std::string &why) {
    // Port errors outside a transfer are ignored.
    if (!state_.Receiving) return;
    EndTransfer();
    saved_ = false;
    NotifyChanged();
    prompts_.ShowError("The port " + line_.PortName() + " failed during the transfer: " + why +
                       ". The record block was not received; nothing was saved.");
}

// Takes a block from outside the serial line and sends it through the same decode-and-save path.
// It must be a whole number of records and fit the receive buffer.
void DownloadSession::TakeBlock(std::vector<uint8_t> block) {
    const int recordBytes = RecordBytes(controls_.KavNum);
    saved_ = false;
    if (block.size() % recordBytes != 0 ||
        static_cast<int64_t>(block.size()) > kReceiveBufferBytes) {
        prompts_.Warn("A block of " + std::to_string(block.size()) + " bytes " +
                      (block.size() % recordBytes != 0
                           ? "is not a whole number of " + std::to_string(recordBytes) +
                                 "-byte records of device " + std::to_string(controls_.KavNum)
                           : "is more than the " + std::to_string(kReceiveBufferBytes) +
                                 " bytes the receive buffer holds") +
                      ".");
        return;
    }
    // The announced record count is derived from the block size, so the grid check in
    // DecodeAndSave still applies.
    state_.AnnouncedRecords = static_cast<int32_t>(block.size() / recordBytes);
    state_.ExpectedBytes = static_cast<int32_t>(block.size());
    state_.ReceiveBuffer = std::move(block);
    DecodeAndSave(controls_.KavNum);
}

void DownloadSession::HoldBlock() {
    state_.SavePending = true;
    controls_.OkCaption = kSaveCaption;
    saved_ = false;
    NotifyChanged();
}

void DownloadSession::DecodeAndSave(int32_t deviceNumber) {
    try {
        const DownloadGrid grid = ReadDownloadGrid(controls_, separator_);
        const int64_t records = grid.RecordCount();
        // A mismatch holds the block instead of discarding it, so the user can fix the grid and
        // press Save.
        if (records != state_.AnnouncedRecords) {
            HoldBlock();
            prompts_.Warn(RecordCountMismatchText(records, state_.AnnouncedRecords));
            return;
        }
        DecodeBlock(state_.ReceiveBuffer, deviceNumber, records, state_.Values);
        std::string why;
        if (!SaveDownloadedSurvey(controls_.OutputFile, grid, deviceNumber, MostRecentLoadDate(),
                                  state_.Values, why)) {
            HoldBlock();
            prompts_.ShowError("The survey data file \"" + controls_.OutputFile +
                               "\" could not be written: " + why +
                               ". The block is kept: press Save to try again.");
            return;
        }
    } catch (const Error &) {
        HoldBlock(); // the block stays for another Save
        throw;
    }
    // Only a written file clears the held state and sets saved_.
    state_.SavePending = false;
    controls_.OkCaption = kOkCaption;
    saved_ = true;
    NotifyChanged();
    prompts_.Inform(kSavedText);
}

} // namespace orvex
