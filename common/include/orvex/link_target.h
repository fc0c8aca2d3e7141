// Where a write to a path really lands: the symbolic links of its last
// component followed. Header-only and free of the workbench's error types, so
// the survey data file library (which links nothing of ours) writes through
// links the same way as every other writer of the program.
#pragma once

#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

// `path` with the links of its last component followed (the folders on the
// way are the kernel's to resolve); a dangling link gives the name it points
// to. False for a loop of links.
inline bool ResolveLinkTarget(const std::string &path, std::string &target) {
    target = path;
    for (int depth = 0; depth < 40; ++depth) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        char link[PATH_MAX];
        const ssize_t length = ::readlink(target.c_str(), link, sizeof link - 1);
        if (length <= 0) return true;
        const std::string next(link, static_cast<size_t>(length));
        // A relative link is read from the folder the link stands in.
        target = next.front() == '/' ? next : target.substr(0, target.find_last_of('/') + 1) + next;
    }
    return false;
}

} // namespace orvex
