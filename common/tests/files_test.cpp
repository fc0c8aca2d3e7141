/*
 * Tests the file helpers against a fresh scratch folder: outputs that appear only on Commit,
 * bounded binary reads, replacing writes through links and onto special files, a disk filled by
 * FullDisk, refusal of inputs that are not regular files, and clashes between inputs and outputs.
 * Several tests count the folder's entries to show that no temporary file is left behind.
 */
#include "orvex/errors.h"
#include "orvex/files.h"
#include "orvex/testing/full_disk.h"
#include "orvex/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace orvex;
namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    orvex::testing::ScratchDir scratch;
    // Bound after scratch is built, since members are initialised in declaration order.
    const fs::path &dir = scratch.path();
};

TEST_F(FilesTest, OutputAppearsOnlyWhenCommitted) {
    const std::string target = (dir / "table.dat").string();
    WriteWholeFile(target, "old");
    {
        OutputFile out(target);
        out.Write("partial");
        // no Commit: an error left the write unfinished
    }
    EXPECT_EQ(ReadWholeFile(target), "old");
    // One entry, table.dat: the abandoned output left no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    {
        OutputFile out(target);
        out.Write("new ");
        out.Write("content");
        out.Commit();
    }
    EXPECT_EQ(ReadWholeFile(target), "new content");
    // Opening an output in a folder that does not exist throws at construction, before any write.
    EXPECT_THROW(OutputFile((dir / "missing" / "x.dat").string()), InputOutputError);
}

TEST_F(FilesTest, ReaderRefusesShortReadsAndFolders) {
    const std::string path = (dir / "bytes.bin").string();
    WriteWholeFile(path, std::string("\x01\x02\x03\x04\x05", 5));
    BinaryReader reader(path);
    EXPECT_EQ(reader.Size(), 5u);
    // Bytes 01 02 read little-endian give 0x0201. After four bytes one is left, so the third
    // two-byte read must throw rather than return a short value.
    EXPECT_EQ(reader.ReadLittle<uint16_t>(), 0x0201);
    EXPECT_EQ(reader.ReadLittle<uint16_t>(), 0x0403);
    EXPECT_THROW(reader.ReadLittle<uint16_t>(), InputOutputError);
    EXPECT_THROW(BinaryReader(dir.string()), InputOutputError);
    EXPECT_THROW(BinaryReader((dir / "none").string()), InputOutputError);
    // A folder does not count as an existing file.
    EXPECT_FALSE(FileExists(dir.string()));
    EXPECT_TRUE(IsDirectory(dir.string()));
}

// Every way a replacing write can meet its target: what ends up in the target
// (or what the error says) and that nothing but the target is left behind.
TEST_F(FilesTest, ReplacingWriteFollowsLinksKeepsModesAndRefusesSpecialFiles) {
    const std::string file = (dir / "table.dat").string();
    const std::string link = (dir / "link.dat").string();
    WriteWholeFile(file, "old");
    // 0640 lets the write through the link be checked to keep the target's mode.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    fs::create_symlink("table.dat", link);

    WriteWholeFile(link, "through the link");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(file), "through the link");
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    // A dangling link creates the file it names.
    fs::create_symlink("new.dat", dir / "dangling.dat");
    WriteWholeFile((dir / "dangling.dat").string(), "x");
    EXPECT_EQ(ReadWholeFile((dir / "new.dat").string()), "x");

    // A character device is written directly and stays a device.
    WriteWholeFile("/dev/null", "nothing");
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    // A folder and a named pipe are refused with what they are, before anything is written.
    const std::string fifo = (dir / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Refused {
        std::string path, says;
    };
    // Each case must throw an InputOutputError whose message says what the path is. The five
    // entries counted below are table.dat, link.dat, dangling.dat, new.dat and pipe.
    for (const Refused &c : {Refused{fifo, "a named pipe"}, Refused{dir.string(), "a folder"}}) {
        try {
            WriteWholeFile(c.path, "x");
            ADD_FAILURE() << c.path << " was written";
        } catch (const InputOutputError &error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    // Only the files made above: no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 5);
}

TEST_F(FilesTest, FullDiskAndLongNamesKeepTheOldFileAndNameTheUsersFile) {
    const std::string file = (dir / "table.dat").string();
    WriteWholeFile(file, "old");
    try {
        // The limit holds only while full exists. It is destroyed as the exception leaves the try
        // block, before the catch and the read below run.
        orvex::testing::FullDisk full(16);
        WriteWholeFile(file, std::string(100000, 'x'));
        ADD_FAILURE() << "a write past the end of the disk succeeded";
    } catch (const InputOutputError &error) {
        // rfind at position 0 tests that the message begins with this prefix, which names the
        // user's path rather than any temporary one.
        EXPECT_EQ(std::string(error.what()).rfind("Cannot write file \"" + file + "\". ", 0), 0)
            << error.what();
    }
    EXPECT_EQ(ReadWholeFile(file), "old");
    // A name of the longest length a folder allows is written, not refused for
    // a temporary name longer than the user's.
    const std::string longest = (dir / std::string(255, 'n')).string();
    WriteWholeFile(longest, "long");
    EXPECT_EQ(ReadWholeFile(longest), "long");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

TEST_F(FilesTest, ReadersRefuseWhatIsNotARegularFileWithoutWaiting) {
    const std::string fifo = (dir / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a pipe with no writer blocks and /dev/zero never ends, so both must be refused
    // before reading, with the path named in the message.
    for (const std::string &path : {fifo, std::string("/dev/zero")}) {
        try {
            ReadWholeFile(path);
            ADD_FAILURE() << path << " was read";
        } catch (const InputOutputError &error) {
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos);
        }
        EXPECT_THROW(RequireRegularFile(path, "survey data file"), InputOutputError);
    }
}

TEST_F(FilesTest, OutputsMayNotReplaceInputsOrEachOther) {
    const std::string survey = (dir / "line.kav").string();
    WriteWholeFile(survey, "raw");
    fs::create_symlink("line.kav", dir / "alias.kav");
    // The coordinate file is given as empty, an input that must not clash with any output.
    const std::vector<std::pair<std::string, std::string>> inputs{{"survey data file", survey},
                                                                  {"coordinate file", ""}};
    struct Case {
        std::vector<std::string> outputs;
        const char *says; // nullptr: allowed
    };
    const std::string table = (dir / "line.dat").string();
    // The link and the dot path name the survey file by another spelling, so the expected refusals
    // show that the check compares the files the paths lead to. The last case has two outputs
    // naming one file.
    const Case cases[] = {
        {{table, (dir / "line.log").string()}, nullptr},
        {{survey}, "is the survey data file"},
        {{(dir / "alias.kav").string()}, "is the survey data file"},
        {{(dir / "." / "line.kav").string()}, "is the survey data file"},
        {{table, (dir / "." / "line.dat").string()}, "Two outputs"},
    };
    for (const Case &c : cases) {
        try {
            RequireDistinctOutputs(inputs, c.outputs);
            // Reached only when nothing was thrown; the last output names the case.
            EXPECT_EQ(c.says, nullptr) << c.outputs.back();
        } catch (const InputOutputError &error) {
            ASSERT_NE(c.says, nullptr) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
    }
}
