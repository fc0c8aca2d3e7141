// A null-modem cable between two pseudo-terminal pairs: what one program
// writes to the first device end comes out of the second, and back. The test
// holds the device ends open itself, so a program closing its port does not
// hang the line up; Pull() hangs up the second end like a pulled cable.
#pragma once

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace orvex::testing {

class PtyCable {
public:
    PtyCable() {
        termios raw{};
        cfmakeraw(&raw);
        char name[2][128] = {};
        ok_ = ::openpty(&master_[0], &device_[0], name[0], &raw, nullptr) == 0 &&
              ::openpty(&master_[1], &device_[1], name[1], &raw, nullptr) == 0;
        if (!ok_) return;
        // The tools started by the test must not inherit the cable's ends.
        for (int fd : {master_[0], master_[1], device_[0], device_[1]})
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        names_[0] = name[0];
        names_[1] = name[1];
        relay_ = std::thread([this] { Relay(); });
    }
    ~PtyCable() {
        stop_ = true;
        if (relay_.joinable()) relay_.join();
        for (int fd : {master_[0], master_[1], device_[0], device_[1]})
            if (fd >= 0) ::close(fd);
    }
    PtyCable(const PtyCable &) = delete;
    PtyCable &operator=(const PtyCable &) = delete;

    bool Ok() const { return ok_; }
    // The instrument's end and the workbench's end.
    const std::string &InstrumentEnd() const { return names_[0]; }
    const std::string &WorkbenchEnd() const { return names_[1]; }
    // Bytes that have passed from the instrument's end to the workbench's.
    size_t Relayed() const { return relayed_; }
    // Hangs up the workbench's end.
    void Pull() { pull_ = true; }
    // Writes bytes into the instrument's end, as an instrument would.
    bool Send(const std::string &bytes) {
        for (size_t at = 0; at < bytes.size();) {
            const ssize_t n = ::write(device_[0], bytes.data() + at, bytes.size() - at);
            if (n <= 0) return false;
            at += static_cast<size_t>(n);
        }
        return true;
    }

private:
    void Relay() {
        char buffer[4096];
        while (!stop_) {
            if (pull_ && master_[1] >= 0) {
                ::close(device_[1]);
                ::close(master_[1]);
                device_[1] = master_[1] = -1;
            }
            pollfd fds[2] = {{master_[0], POLLIN, 0}, {master_[1], POLLIN, 0}};
            if (::poll(fds, 2, 20) <= 0) continue;
            for (int side = 0; side < 2; ++side) {
                if (fds[side].fd < 0 || !(fds[side].revents & POLLIN)) continue;
                const ssize_t n = ::read(fds[side].fd, buffer, sizeof buffer);
                const int to = master_[1 - side];
                if (n <= 0 || to < 0) continue;
                for (ssize_t at = 0; at < n;) {
                    const ssize_t w = ::write(to, buffer + at, static_cast<size_t>(n - at));
                    if (w <= 0) break;
                    at += w;
                }
                if (side == 0) relayed_ += static_cast<size_t>(n);
            }
        }
    }

    int master_[2] = {-1, -1}, device_[2] = {-1, -1};
    std::string names_[2];
    bool ok_ = false;
    std::atomic<bool> stop_{false}, pull_{false};
    std::atomic<size_t> relayed_{0};
    std::thread relay_;
};

} // namespace orvex::testing
