/*
 * Checks file access through CDiskFile on a real folder and through CMemoryFile on a string. A
 * save writes to a temporary file beside the target, and only Close puts it in the target's place,
 * so the tests look at the folder before and after that step. Reading, seeking and length follow
 * the same pattern in both classes.
 */
#include "platform/shell/DiskFile.h"
#include "platform/shell/MemoryFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class DiskFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("kes-diskfile-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string Slurp(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The empty braces stand for the end iterator, so this counts the entries directly in the
    // folder, temporary files included.
    size_t EntryCount() { return static_cast<size_t>(std::distance(fs::directory_iterator(m_folder), {})); }

    fs::path m_folder;
};

TEST_F(DiskFileTest, SaveReplacesTheTargetOnlyOnClose)
{
    const fs::path target = m_folder / "song.vrs";
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // save opens.
    std::ofstream(target) << "old";
    CDiskFile file;
    ASSERT_TRUE(file.Open(target, CDiskFile::Mode::Save));
    ASSERT_TRUE(file.Write("new content", 11));
    EXPECT_EQ(Slurp(target), "old");
    // The two entries are the untouched target and the temporary file that holds the new bytes.
    EXPECT_EQ(EntryCount(), 2u);
    EXPECT_EQ(file.GetLength(), 11);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(Slurp(target), "new content");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(DiskFileTest, AbandonedSaveLeavesTheOldFile)
{
    const fs::path target = m_folder / "song.vrs";
    std::ofstream(target) << "old";
    {
        // The block ends without a Close, so the destructor has to drop the temporary file and
        // leave the target as it was.
        CDiskFile file;
        ASSERT_TRUE(file.Open(target, CDiskFile::Mode::Save));
        ASSERT_TRUE(file.Write("half", 4));
    }
    EXPECT_EQ(Slurp(target), "old");
    EXPECT_EQ(EntryCount(), 1u);
}

TEST_F(DiskFileTest, SaveRemovesOnlyTheStaleTemporaryFilesOfItsOwnTarget)
{
    const fs::path target = m_folder / "song.vrs";
    std::ofstream(target) << "old";
    // Left by saves that were killed: the same form of name the save makes.
    std::ofstream(m_folder / "song.vrs.tmpk3x9a0qz") << "half a song";
    std::ofstream(m_folder / "song.vrs.tmp00000000") << "";
    // A save of this song running in another program: its file is locked.
    const fs::path live = m_folder / "song.vrs.tmplive0001";
    std::ofstream(live) << "being written";
    // A flock lock belongs to this one opening of the file, so it also holds against another
    // opening in the same process, as the save below makes. It lasts until the descriptor is
    // closed, which must come after the save.
    const int liveFd = ::open(live.c_str(), O_RDONLY);
    ASSERT_GE(liveFd, 0);
    ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);
    // Not this song's, or not a name a save makes.
    const std::vector<std::string> others = { "other.vrs.tmpk3x9a0qz", "song.vrs.tmpK3X9A0QZ", "song.vrs.tmpk3x9a0q",
        "song.vrs.tmp-mine-01", "asong.vrs.tmpk3x9a0qz" };
    for (const std::string& name : others)
        std::ofstream(m_folder / name) << "keep";

    CDiskFile file;
    ASSERT_TRUE(file.Open(target, CDiskFile::Mode::Save));
    ASSERT_TRUE(file.Write("new", 3));
    ASSERT_TRUE(file.Close());
    ::close(liveFd);

    EXPECT_EQ(Slurp(target), "new");
    EXPECT_FALSE(fs::exists(m_folder / "song.vrs.tmpk3x9a0qz"));
    EXPECT_FALSE(fs::exists(m_folder / "song.vrs.tmp00000000"));
    EXPECT_EQ(Slurp(live), "being written");
    for (const std::string& name : others)
        EXPECT_EQ(Slurp(m_folder / name), "keep") << name;
}

TEST_F(DiskFileTest, ReadingAndRefusals)
{
    const fs::path target = m_folder / "data.bin";
    std::ofstream(target) << "abcdef";
    CDiskFile file;
    EXPECT_FALSE(file.Open((m_folder / "missing").string(), CDiskFile::Mode::Read));
    EXPECT_FALSE(file.Open(m_folder.string(), CDiskFile::Mode::Read)); // a folder is no file
    // The folder "no" does not exist, and a save does not create it.
    EXPECT_FALSE(file.Open((m_folder / "no" / "x").string(), CDiskFile::Mode::Save));
    ASSERT_TRUE(file.Open(target, CDiskFile::Mode::Read));
    EXPECT_EQ(file.GetLength(), 6);
    char buffer[8] = {};
    ASSERT_TRUE(file.SeekTo(2));
    // Eight bytes are asked for, but from offset 2 of 6 only four remain. The zeroed buffer
    // supplies the end of the string for the comparison.
    EXPECT_EQ(file.Read(buffer, 8), 4);
    EXPECT_STREQ(buffer, "cdef");
    // At the end of the file a read gives 0, not an error.
    EXPECT_EQ(file.Read(buffer, 8), 0);
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.SetLength(0));
}

TEST(MemoryFileTest, WritesOverwriteAndGrow)
{
    CMemoryFile file("abcdef");
    ASSERT_TRUE(file.SeekTo(4));
    // Three bytes at offset 4 of 6 overwrite "ef" and add one, so the length becomes 7.
    ASSERT_TRUE(file.Write("XYZ", 3));
    EXPECT_EQ(file.Bytes(), "abcdXYZ");
    // Seeking past the end is allowed. The write then fills offsets 7 and 8 with zeros and lands
    // at 9, giving ten bytes; the expected text needs its length spelled out because of those
    // zeros.
    ASSERT_TRUE(file.SeekTo(9));
    ASSERT_TRUE(file.Write("!", 1));
    EXPECT_EQ(file.Bytes(), std::string("abcdXYZ\0\0!", 10));
    ASSERT_TRUE(file.SetLength(2));
    char buffer[4];
    // The position still lies beyond the shortened end, so reading has to start over from 0.
    ASSERT_TRUE(file.SeekTo(0));
    EXPECT_EQ(file.Read(buffer, 4), 2);
    EXPECT_EQ(file.Read(buffer, 4), 0);
}

} // namespace
