/*
 * Sets XDG_RUNTIME_DIR, when it is unset or empty, to a folder runtime-<uid> under TMPDIR or /tmp,
 * created with mode 0700 if absent.
 */
#include "orvex/session.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

void EnsureRuntimeFolder() {
    const char *set = std::getenv("XDG_RUNTIME_DIR");
    if (set != nullptr && *set != '\0') return;
    const char *temporary = std::getenv("TMPDIR");
    const std::string folder = std::string(temporary && *temporary ? temporary : "/tmp") +
                               "/runtime-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    struct stat info {};
    // Only a folder of our own that no one else can enter.
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return;
    // Other modes are narrowed to 0700; if that fails, the variable stays unset.
    if ((info.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) return;
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

} // namespace orvex
