/*
 * Implements the whole-file and exact-piece reads and writes over POSIX calls, with every failure
 * raised as InputOutputError carrying the system's error text. BinaryReader opens without
 * blocking, checks through the descriptor that it is a regular file, then hands the descriptor to
 * a stdio stream; ReadWholeFile sizes its string from that check and reads it in one exact read.
 * OutputFile resolves links once, writes into a random temporary file beside the target, and
 * Commit flushes, carries over the old owner and mode, closes and renames. A character device
 * skips the temporary file: its bytes are kept in memory and written at Commit.
 */
#include "orvex/files.h"

#include "orvex/errors.h"
#include "orvex/link_target.h"
#include "orvex/text.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace orvex {

namespace {

// Must run before any other call can change errno, which is why callers copy it into a local
// before close or remove.
std::string Reason() {
    return std::strerror(errno);
}

// What a file that is not a regular file is, for messages.
const char *KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    return "not a regular file";
}

// `path` with the symbolic links of its last component followed.
std::string FollowLinks(const std::string &path) {
    std::string target;
    // ResolveLinkTarget fails only on a chain of more than 40 links, so errno is set to ELOOP for
    // the message.
    if (ResolveLinkTarget(path, target)) return target;
    errno = ELOOP;
    throw InputOutputError("Cannot create file \"" + path + "\". " + Reason());
}

// A new, empty file with a short random name in `folder`, created with the
// default permissions; its name does not depend on the target's (whose length
// would otherwise decide whether the temporary name is valid).
std::string CreateTemporaryIn(const std::string &folder, const std::string &forPath) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    // Only a name collision (EEXIST) tries again, up to 100 names; any other open failure stops
    // and reports its errno.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        // Masking to 32 bits gives exactly eight hex digits, so the name is always 19 characters
        // and fits the buffer.
        std::snprintf(name, sizeof name, ".orvex-%08llx.tmp",
                      static_cast<unsigned long long>(random() & 0xFFFFFFFFu));
        const std::string candidate = folder + name;
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        if (errno != EEXIST) break;
    }
    throw InputOutputError("Cannot create file \"" + forPath + "\". " + Reason());
}

} // namespace

bool FileExists(const std::string &path) {
    struct stat info {};
    // stat follows links, so a link to a regular file counts and a dangling link does not.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsDirectory(const std::string &path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string NotAFileReason(const std::string &path) {
    struct stat info {};
    // When stat fails the reason is the system's text, for example "No such file or directory".
    if (::stat(path.c_str(), &info) != 0) return Reason();
    if (!S_ISREG(info.st_mode))
        return std::string("it is ") + KindOf(info.st_mode) + ", not a file";
    return "";
}

void RequireRegularFile(const std::string &path, const std::string &what) {
    const std::string why = NotAFileReason(path);
    if (!why.empty())
        throw InputOutputError("Cannot open the " + what + " \"" + path + "\": " + why + ".");
}

bool SameFile(const std::string &a, const std::string &b) {
    struct stat first {
    }, second{};
    // When both names exist they are compared by device and inode, so hard links and links to one
    // file match.
    if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    namespace fs = std::filesystem;
    std::error_code ignored;
    // For names not there yet, the paths are compared as text after following links; FollowLinks
    // may throw on a link loop.
    return fs::weakly_canonical(FollowLinks(a), ignored) ==
           fs::weakly_canonical(FollowLinks(b), ignored);
}

void RequireDistinctOutputs(const std::vector<std::pair<std::string, std::string>> &inputs,
                            const std::vector<std::string> &outputs) {
    for (size_t i = 0; i < outputs.size(); ++i) {
        // Inputs with an empty name are skipped; the first clash found throws.
        for (const auto &[role, input] : inputs)
            if (!input.empty() && SameFile(outputs[i], input))
                throw InputOutputError("The output file \"" + outputs[i] + "\" is the " + role +
                                       " \"" + input +
                                       "\" of this run; writing it would destroy it. Choose "
                                       "another output name.");
        // Each output is checked only against earlier ones, so every pair is compared once.
        for (size_t j = 0; j < i; ++j)
            if (SameFile(outputs[i], outputs[j]))
                throw InputOutputError("Two outputs of this run would be written to the same "
                                       "file \"" +
                                       outputs[i] + "\". Choose another output name.");
    }
}

std::string ReadWholeFile(const std::string &path) {
    BinaryReader reader(path);
    // The size comes from the open-time check; a file that shrinks afterwards makes Read throw,
    // and bytes added later are not read.
    std::string content(static_cast<size_t>(reader.Size()), '\0');
    reader.Read(content.data(), content.size());
    return content;
}

void WriteWholeFile(const std::string &path, std::string_view content) {
    OutputFile out(path);
    out.Write(content);
    out.Commit();
}

BinaryReader::BinaryReader(const std::string &path) : path_(path) {
    // Opened without waiting, so a named pipe with no writer is refused, not waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0) throw InputOutputError("Cannot open file \"" + path + "\". " + Reason());
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const std::string why =
            S_ISREG(info.st_mode) ? Reason()
                                  : std::string("It is ") + KindOf(info.st_mode) + ", not a file.";
        ::close(fd);
        throw InputOutputError("Cannot open file \"" + path + "\". " + why);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Until fdopen succeeds the descriptor must be closed here; afterwards the stream owns it and
    // the destructor's fclose closes it.
    file_ = ::fdopen(fd, "rb");
    if (file_ == nullptr) {
        const std::string why = Reason();
        ::close(fd);
        throw InputOutputError("Cannot open file \"" + path + "\". " + why);
    }
    size_ = static_cast<uint64_t>(info.st_size);
}

BinaryReader::~BinaryReader() {
    if (file_) std::fclose(file_);
}

void BinaryReader::Read(void *buffer, size_t size) {
    // A zero-size read returns at once, so an empty file reads as an empty string.
    if (size == 0) return;
    if (std::fread(buffer, 1, size, file_) != size)
        throw InputOutputError("Read beyond end of file \"" + path_ + "\"");
}

uint64_t BinaryReader::Position() const {
    const long position = std::ftell(file_);
    // A failed ftell (negative) is reported as position 0.
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

// target_ is resolved once here; Commit renames onto it, so a link's target is replaced, not the
// link itself.
OutputFile::OutputFile(const std::string &path) : path_(path), target_(FollowLinks(path)) {
    struct stat info {};
    // A missing target falls through to a new temporary file; a character device returns with no
    // temporary name and no stream, which Write and Commit take as device mode.
    if (::stat(target_.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        if (S_ISCHR(info.st_mode)) return; // written at Commit()
        throw InputOutputError("Cannot write file \"" + path + "\": it is " + KindOf(info.st_mode) +
                               ".");
    }
    // The temporary file sits in the target's folder so the final rename stays within one file
    // system.
    temporary_ = CreateTemporaryIn(FolderOf(target_), path);
    file_ = std::fopen(temporary_.c_str(), "wb");
    if (file_ == nullptr) {
        const std::string why = Reason();
        std::remove(temporary_.c_str());
        throw InputOutputError("Cannot create file \"" + path + "\". " + why);
    }
}

OutputFile::~OutputFile() {
    // file_ is non-null only until Commit closes it, so a committed target is never removed here.
    if (file_) {
        std::fclose(file_);
        std::remove(temporary_.c_str());
    }
}

void OutputFile::Write(std::string_view bytes) {
    Write(bytes.data(), bytes.size());
}

void OutputFile::Write(const void *bytes, size_t size) {
    if (temporary_.empty()) {
        device_.append(static_cast<const char *>(bytes), size);
        return;
    }
    // After Commit has closed the stream, any further write throws.
    if (file_ == nullptr) throw InputOutputError("File \"" + path_ + "\" is already closed.");
    if (size != 0 && std::fwrite(bytes, 1, size, file_) != size)
        throw InputOutputError("Cannot write file \"" + path_ + "\". " + Reason());
}

void OutputFile::Commit() {
    if (temporary_.empty()) {
        // Opened without O_CREAT: the device must already exist.
        const int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd < 0) throw InputOutputError("Cannot write file \"" + path_ + "\". " + Reason());
        size_t done = 0;
        // Repeats short writes and retries on EINTR; a zero or failed write stops the loop and is
        // reported below.
        while (done < device_.size()) {
            const ssize_t n = ::write(fd, device_.data() + done, device_.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        // errno is captured before close can change it.
        const std::string why = Reason();
        if (::close(fd) != 0 || done < device_.size())
            throw InputOutputError("Cannot write file \"" + path_ + "\". " + why);
        return;
    }
    if (file_ == nullptr) throw InputOutputError("File \"" + path_ + "\" is already closed.");
    int error = 0;
    // Cleared so a flush failure that leaves errno unset is reported as EIO.
    errno = 0;
    if (std::fflush(file_) != 0 || std::ferror(file_)) error = errno != 0 ? errno : EIO;
    // An existing file keeps its owner and permissions (the owner only where
    // the user may give it; group and mode then still carry over).
    struct stat old {};
    if (error == 0 && ::stat(target_.c_str(), &old) == 0) {
        // A failed fchown is ignored; fchmod still carries over group and mode, masked to
        // permission and special bits without the file type.
        [[maybe_unused]] const int owned = ::fchown(fileno(file_), old.st_uid, old.st_gid);
        ::fchmod(fileno(file_), old.st_mode & 07777);
    }
    // A close error is kept only when nothing failed earlier, so the first cause is the one
    // reported.
    if (std::fclose(file_) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    file_ = nullptr;
    if (error != 0) {
        std::remove(temporary_.c_str());
        throw InputOutputError("Cannot write file \"" + path_ + "\". " + std::strerror(error));
    }
    // rename replaces any existing target in one step; on failure the temporary file is removed
    // and the target is left as it was.
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0) {
        const std::string reason = Reason();
        std::remove(temporary_.c_str());
        throw InputOutputError("Cannot create file \"" + path_ + "\". " + reason);
    }
}

} // namespace orvex
