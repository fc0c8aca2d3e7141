// Files read and written whole or in exact pieces. Reads that come up short and
// writes that fail raise InputOutputError; an output file appears under its own
// name only once it has been written completely.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvex {

bool FileExists(const std::string &path);
bool IsDirectory(const std::string &path);
// The whole file; throws InputOutputError when it cannot be read or is not a
// regular file (a folder, a named pipe, a device), so no read can hang or grow
// without end.
std::string ReadWholeFile(const std::string &path);
// Empty when `path` is a regular file; otherwise why it is not ("No such file
// or directory", "it is a folder", "it is a named pipe").
std::string NotAFileReason(const std::string &path);
// Throws InputOutputError naming `path` and what it is when it is not a regular
// file that can be read; `what` names the file's role ("survey data file").
void RequireRegularFile(const std::string &path, const std::string &what);
// True when both names reach the same file (after links), or, for names not
// there yet, when they are the same place.
bool SameFile(const std::string &a, const std::string &b);
// Refuses a run whose outputs include one of its inputs, or one output twice:
// each pair is (role, name), as "survey data file", "/data/line7.kav".
void RequireDistinctOutputs(const std::vector<std::pair<std::string, std::string>> &inputs,
                            const std::vector<std::string> &outputs);
// Writes `content` through an OutputFile (all or nothing).
void WriteWholeFile(const std::string &path, std::string_view content);

// A file opened for reading in bytes; every read must deliver all it asks for.
class BinaryReader {
public:
    explicit BinaryReader(const std::string &path);
    ~BinaryReader();
    BinaryReader(const BinaryReader &) = delete;
    BinaryReader &operator=(const BinaryReader &) = delete;

    // Reads exactly `size` bytes or throws "Read beyond end of file".
    void Read(void *buffer, size_t size);
    // Reads a little-endian integer or IEEE real of type T.
    template <typename T> T ReadLittle() {
        static_assert(std::is_trivially_copyable_v<T>);
        unsigned char bytes[sizeof(T)];
        Read(bytes, sizeof bytes);
        if constexpr (std::endian::native == std::endian::big)
            std::reverse(bytes, bytes + sizeof(T));
        T value;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
    uint64_t Size() const { return size_; }
    uint64_t Position() const;
    const std::string &Path() const { return path_; }

private:
    std::FILE *file_ = nullptr;
    std::string path_;
    uint64_t size_ = 0;
};

// A text or binary file being written. Content goes to a temporary file in the
// folder of the target; Commit() checks every write, flushes, closes and
// renames it onto the target, replacing any file of that name. Without Commit()
// (an error on the way) the temporary file is removed and the target is left
// as it was. A symbolic link is followed and its target written; an existing
// file keeps its permissions (and, where allowed, its owner); a character
// device (/dev/null) is written directly at Commit(); a folder, a named pipe, a
// socket or a block device is refused with a message.
class OutputFile {
public:
    explicit OutputFile(const std::string &path);
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    void Write(std::string_view bytes);
    void Write(const void *bytes, size_t size);
    void Commit();
    const std::string &Path() const { return path_; }

private:
    std::FILE *file_ = nullptr;
    std::string path_;      // the name the caller gave, for messages
    std::string target_;    // the file written: `path_` with its links followed
    std::string temporary_; // empty when the target is a device
    std::string device_;    // what is written to a device, kept until Commit()
};

} // namespace orvex
