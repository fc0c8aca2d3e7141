// Test stand-ins for the serial line and the inactivity timer: bytes put "on
// the wire" wait in the fake port, and a fake clock delivers the timer's ticks
// without waiting.
#pragma once

#include "orvex/link/download.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace orvex::testing {

class FakeLine : public SerialLine {
public:
    bool Open(std::string &why) override {
        if (!openError.empty()) {
            why = openError;
            return false;
        }
        open = true;
        ++opens;
        wire.clear(); // input from before the port was armed is discarded
        return true;
    }
    void Close() override { open = false; }
    int64_t BytesWaiting() override { return open ? static_cast<int64_t>(wire.size()) : 0; }
    int64_t Read(uint8_t *into, int64_t count) override {
        const size_t n = std::min(wire.size(), static_cast<size_t>(count));
        std::memcpy(into, wire.data(), n);
        wire.erase(0, n);
        return static_cast<int64_t>(n);
    }
    std::string PortName() const override { return "/dev/ttyS0"; }

    std::string wire;
    std::string openError;
    bool open = false;
    int opens = 0;
};

// The inactivity timer on a fake clock (milliseconds).
class FakeTimer : public InactivityTimer {
public:
    void Start() override {
        active = true;
        due = now + kInactivityPeriodMs;
    }
    void Stop() override { active = false; }
    // Lets `ms` pass, delivering every tick that falls due to the session.
    void Advance(int64_t ms, DownloadSession &session) {
        const int64_t end = now + ms;
        while (active && due <= end) {
            now = due;
            due += kInactivityPeriodMs;
            session.Tick();
        }
        now = end;
    }

    int64_t now = 0, due = 0;
    bool active = false;
};

} // namespace orvex::testing
