// Receiving a record block from the instrument and saving it as a survey data
// file: the download state of the Communication window and its handlers.
//
// Starting a transfer. The instrument sends its stored block when the operator
// starts the transfer on the instrument. Ok, after the record-range check
// passes, opens the port (input waiting from before is discarded), expects
// (Max Record - Min Record + 1) records of the record size of the device number
// shown (176 bytes from 9 up, else 112), sets Receiving, disables Ok and starts
// the inactivity timer; the status reads "waiting for the instrument" until the
// first bytes arrive. A block larger than the receive buffer is refused before
// the port is opened.
//
// Collecting. Every event on received characters sets the progress from the
// bytes waiting and restarts the 2000 ms inactivity timer; once the bytes
// waiting reach the expected size the block is read, bytes after it are
// discarded (and counted in a message), the port is closed and the block is
// decoded and saved. Five ticks of the timer without the block end the
// transfer with the error box (Retry arms a new transfer, Cancel gives up); a
// failing port ends it at once with a message naming the port.
//
// Saving. The grid of the window must hold as many records as the block
// carries, or the block is held and Ok becomes "Save". A save that fails (the
// file cannot be written, a block too short for the device's records) shows
// why, leaves an existing file of that name untouched and keeps the block for
// another Save. Files are dated with the most recent survey load's date.
#pragma once

#include "orvex/link/connection_controls.h"
#include "orvex/link/record_block.h"
#include "orvex/prompts.h"
#include "orvex/survey/load.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvex {

// The serial line as the download needs it. Implemented on Qt SerialPort and,
// in tests, by a fake that holds the bytes "on the wire".
class SerialLine {
public:
    virtual ~SerialLine() = default;
    // Opens the port with its settings, holds DTR and RTS inactive where the
    // device allows it and discards input that waited from before; false with
    // the reason when it cannot be opened.
    virtual bool Open(std::string &why) = 0;
    virtual void Close() = 0;
    virtual int64_t BytesWaiting() = 0;
    // Reads at most `count` waiting bytes; returns how many were read.
    virtual int64_t Read(uint8_t *into, int64_t count) = 0;
    virtual std::string PortName() const = 0;
};

// The inactivity timer: Start (re)starts its 2000 ms period, after which the
// owner calls DownloadSession::Tick, period after period, until Stop.
class InactivityTimer {
public:
    virtual ~InactivityTimer() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
};

constexpr int kInactivityPeriodMs = 2000;
constexpr int kInactivityTicks = 5;

// The system's messages.
inline constexpr const char *kReceiveFailedText = "Невозможно считать загрузить данные!";
inline constexpr const char *kSavedText = "Data is Successfully Saved!";
inline constexpr const char *kRecordRangeText = "Max Record Number Must Be >= Min Record Number!";
inline constexpr const char *kWaitingText = "waiting for the instrument";
std::string RecordCountMismatchText(int64_t settingsRecords, int64_t announcedRecords);

struct DownloadState {
    bool Receiving = false;
    int32_t ExpectedBytes = 0;
    int32_t AnnouncedRecords = 0;
    int32_t ReceivedCount = 0; // bytes waiting at the last event
    int32_t TickCount = 0;
    bool SavePending = false;
    std::vector<uint8_t> ReceiveBuffer; // the block received, ExpectedBytes long
    BlockValues Values;
};

// The grid a download is saved on, read from the window's fields.
struct DownloadGrid {
    int32_t MinStation = 0, MaxStation = 0, MinLine = 0, MaxLine = 0;
    double XStep = 1, YStep = 1;
    // Stations x lines; 0 when a range runs backwards.
    int64_t RecordCount() const;
};
// Parses the grid fields (steps with the user's separator); ConversionError
// for a field that is not a number.
DownloadGrid ReadDownloadGrid(const ConnectionControls &controls, char separator);

// Writes the decoded values as a regular survey data file through the data
// file library: texts empty, the device number, the date given, the grid.
// False with the library's reason when the file cannot be written.
bool SaveDownloadedSurvey(const std::string &fileName, const DownloadGrid &grid,
                          int32_t deviceNumber, const SurveyDate &date, const BlockValues &values,
                          std::string &why);

class DownloadSession {
public:
    DownloadSession(ConnectionControls &controls, SerialLine &line, InactivityTimer &timer,
                    Prompts &prompts, char decimalSeparator = '.');

    // Ok (or "Save" while a block is held). The window lets pending messages
    // run and refreshes the clock first.
    void PressOk();
    // Any change of Min Record or Max Record: the held block is no longer
    // pending and the button reads "Ok" again.
    void RecordRangeChanged();
    // The event on received characters.
    void BytesReceived();
    // A period of the inactivity timer has passed.
    void Tick();
    // The port reported a failure (device gone, cable pulled).
    void PortFailed(const std::string &why);
    // Takes a block captured elsewhere as the received one, carrying
    // size / record size records of the device shown, and decodes and saves
    // it. A size that is not a whole number of records or exceeds the receive
    // buffer is refused with a message.
    void TakeBlock(std::vector<uint8_t> block);

    void DecodeAndSave(int32_t deviceNumber);

    const DownloadState &State() const { return state_; }
    // Whether the most recent decode saved a file (false after any failure).
    bool LastSaveSucceeded() const { return saved_; }
    // Called after an event changed the controls, for the window to repaint.
    std::function<void()> Changed;
    // Called when the bytes waiting change during a transfer.
    std::function<void(int32_t waiting, int32_t expected)> Progressed;

private:
    void StartTransfer();
    void EndTransfer();
    void HoldBlock();
    void NotifyChanged();

    ConnectionControls &controls_;
    SerialLine &line_;
    InactivityTimer &timer_;
    Prompts &prompts_;
    char separator_;
    DownloadState state_;
    bool saved_ = false;
};

} // namespace orvex
