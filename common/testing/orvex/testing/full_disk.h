// A disk that fills up after a given number of bytes: for the life of the
// object every write past that size in any file fails with EFBIG, as writes on
// a full disk fail with ENOSPC, so writers can be tried against it anywhere.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace orvex::testing {

class FullDisk {
public:
    explicit FullDisk(rlim_t bytes = 64) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, old_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

} // namespace orvex::testing
