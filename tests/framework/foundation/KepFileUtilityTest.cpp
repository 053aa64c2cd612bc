/*
 * Exercises the file helpers on real files: reading text into lines, listing a folder, writing a
 * file from an in-memory source and saving a temporary file under a name that may carry a path.
 * The fixture gives each test a fresh scratch folder and deletes it afterwards. Input bytes go
 * into that folder first, the helper runs on the resulting path, and what it wrote is read back in
 * binary mode and compared.
 */
#include "framework/foundation/KepFileUtility.h"
#include "platform/shell/MemoryFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class KepFileUtilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps two runs at the same time out of each other's folder. Removing the
        // folder first clears what an aborted run with the same id may have left.
        m_folder = fs::temp_directory_path() / ("kes-fileutil-" + std::to_string(::getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    std::string Put(const char* name, std::string_view bytes)
    {
        const fs::path path = m_folder / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the caller gets the path.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    static std::string Slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path m_folder;
};

TEST_F(KepFileUtilityTest, TextLinesSplitAtCrLfOnly)
{
    std::vector<std::string> lines;
    // Only the pair CR LF ends a line. A lone CR or LF stays inside it, and a pair at the very end
    // yields one more, empty line. With the third argument true, blanks and tabs around each line
    // are removed.
    ASSERT_TRUE(KepReadTextLines(lines, Put("a.txt", " one \r\ntwo\rstill\ntwo\r\n"), false, false));
    EXPECT_EQ(lines, (std::vector<std::string> { " one ", "two\rstill\ntwo", "" }));
    ASSERT_TRUE(KepReadTextLines(lines, Put("b.txt", " one \r\n\ttwo "), true, false));
    EXPECT_EQ(lines, (std::vector<std::string> { "one", "two" }));
    ASSERT_TRUE(KepReadTextLines(lines, Put("empty.txt", ""), true, false));
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(KepReadTextLines(lines, (m_folder / "missing.txt").string(), true, false));
}

TEST_F(KepFileUtilityTest, StrictReadStopsAtOtherBytesLenientReadReplacesThem)
{
    // 0x93 and 0x94 become double quotes, 0x91, 0x92 and 0xB4 single ones. 0xE9 and 0x01 have no
    // replacement and turn into one space each, hence the two spaces after "caf".
    const std::string path = Put("quotes.txt", "ok\r\n\x93Hi\x94 \x91it\x92s\xB4 caf\xE9\x01");
    std::vector<std::string> lines;
    EXPECT_FALSE(KepReadTextLines(lines, path, false, false));
    EXPECT_EQ(lines, (std::vector<std::string> { "ok" })); // the lines before stay
    ASSERT_TRUE(KepReadTextLines(lines, path, false, true));
    EXPECT_EQ(lines, (std::vector<std::string> { "ok", "\"Hi\" 'it's' caf  " }));
}

TEST_F(KepFileUtilityTest, ListFolder)
{
    fs::create_directories(m_folder / "sub");
    Put("song.vrs", "x");
    Put(".hidden", "x");
    const std::string locked = Put("locked.vrs", "x");
    ::chmod(locked.c_str(), 0444);
    std::vector<std::string> names;
    EXPECT_EQ(KepListFolder(names, m_folder.string(), true, false, false), 1);
    EXPECT_EQ(names, (std::vector<std::string> { "sub" }));
    KepListFolder(names, m_folder.string(), false, false, false);
    // The file system promises no order of names, so the list is sorted before it is compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "locked.vrs", "song.vrs" }));
    KepListFolder(names, m_folder.string(), false, true, true);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { ".hidden", "song.vrs" }));
    EXPECT_EQ(KepListFolder(names, (m_folder / "missing").string(), false, false, false), 0);
}

TEST_F(KepFileUtilityTest, WriteFileFromASource)
{
    CMemoryFile source(std::string(3000, 'd'));
    source.SeekTo(1234); // written from its start all the same
    const std::string path = (m_folder / "out.bin").string();
    ASSERT_TRUE(KepWriteFileFrom(source, path, "HEAD", "TAIL"));
    EXPECT_EQ(Slurp(path), "HEAD" + std::string(3000, 'd') + "TAIL");
    // An empty source is refused before the target is opened for writing, so the 4 + 3000 + 4
    // bytes from above survive.
    CMemoryFile empty;
    EXPECT_FALSE(KepWriteFile(empty, path));
    EXPECT_EQ(Slurp(path).size(), 3008u); // untouched
    EXPECT_FALSE(KepWriteFile(source, (m_folder / "no" / "such" / "folder").string()));
}

TEST_F(KepFileUtilityTest, TempFilesStayInThePrivateFolder)
{
    CMemoryFile source("payload");
    // Both slash and backslash count as separators, and only the part after the last one is kept.
    // The control byte is dropped from it, which joins "evil" and "name".
    const std::string path = KepSaveTempFile(source, "../../etc/evil\x01name.vrs");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).filename(), "evilname.vrs");
    EXPECT_EQ(Slurp(path), "payload");
    struct stat info {};
    ASSERT_EQ(::stat(fs::path(path).parent_path().c_str(), &info), 0);
    // No permission bit for group or others may be set on the folder that holds the file.
    EXPECT_EQ(info.st_mode & 077, 0u);
    EXPECT_EQ(fs::path(KepSaveTempFile(source, "C:\\Temp\\song.vrs")).filename(), "song.vrs");
    EXPECT_EQ(KepSaveTempFile(source, ".."), "");
    EXPECT_EQ(KepSaveTempFile(source, "dir/"), "");
    EXPECT_EQ(KepSaveTempFile(source, ""), "");
    fs::remove(path);
}

} // namespace
