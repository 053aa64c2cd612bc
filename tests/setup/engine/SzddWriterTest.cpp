/*
 * Checks the SZDD writer against the expander that Setup uses. Data is packed in memory, written
 * to a temporary file, expanded to a second file and compared with the original. Damaged input
 * must make the expander report failure.
 */
#include "SetupTestFiles.h"

#include "setup/engine/SzddExpander.h"
#include "tools/szdd/SzddWriter.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::string Expanded(const std::string& data)
{
    std::string packed;
    EXPECT_TRUE(SzddWriter::Compress(data, packed));
    const std::string folder = SetupTestFiles::MakeTempFolder();
    SetupTestFiles::WriteFile(folder + "/packed", packed);
    EXPECT_TRUE(SzddExpandFile(folder + "/packed", folder + "/expanded"));
    return SetupTestFiles::ReadFile(folder + "/expanded");
}

// The same seed gives the same bytes on every run, so a failure can be repeated.
std::string RandomBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

} // namespace

TEST(SzddWriter, WritesTheHeaderOfTheFormat)
{
    std::string packed;
    ASSERT_TRUE(SzddWriter::Compress(std::string(70000, 'x'), packed));
    // The literal is split before the A because \x33A would be read as one escape. The length is
    // given because the last byte is a zero.
    EXPECT_EQ(packed.substr(0, 10), std::string("SZDD\x88\xF0\x27\x33" "A\0", 10));
    // 70000 is 0x00011170, hence 70 11 01 00.
    EXPECT_EQ(packed.substr(10, 4), std::string("\x70\x11\x01\x00", 4)); // 70000, low byte first
    EXPECT_LT(packed.size(), 70000u / 4); // a run packs into matches
}

// The expander is the reference: whatever the writer packs must come back byte for byte.
TEST(SzddWriter, EveryKindOfDataExpandsToItself)
{
    std::string periodic;
    // Ten characters and the literal's closing zero make up the period of eleven.
    for (int i = 0; i < 20000; ++i)
        periodic.push_back(static_cast<char>("abcdefgh\0\xff"[i % 11]));
    std::string mixed = RandomBytes(5000, 7) + std::string(9000, ' ') + RandomBytes(3000, 8);
    // Both pieces come from the string before it grows. The last 17 bytes repeat others 4095 - 100
    // = 3995 bytes earlier.
    mixed += mixed.substr(0, 4095) + mixed.substr(100, 17);
    const std::pair<const char*, std::string> cases[] = {
        { "empty", {} },
        { "one byte", "A" },
        { "shorter than a match", "ab" },
        { "blanks like the initial window", std::string(100, ' ') },
        { "a long run overlapping itself", std::string(100000, '\x07') },
        { "a period of eleven", periodic },
        { "random bytes", RandomBytes(30000, 1) },
        { "repeats at the window's edge", mixed },
    };
    for (const auto& [name, data] : cases)
        EXPECT_EQ(Expanded(data), data) << name;
}

TEST(SzddExpander, RefusesWhatIsNotSzdd)
{
    const std::string folder = SetupTestFiles::MakeTempFolder();
    std::string packed;
    ASSERT_TRUE(SzddWriter::Compress(RandomBytes(5000, 3), packed));
    // The header takes 14 bytes, ten fixed and four of size, so 12 bytes end inside the size.
    const std::pair<const char*, std::string> cases[] = {
        { "not the signature", "PK\x03\x04 and more bytes" },
        { "cut short", packed.substr(0, packed.size() / 2) },
        { "header only", packed.substr(0, 12) },
    };
    for (const auto& [name, bytes] : cases) {
        SetupTestFiles::WriteFile(folder + "/bad", bytes);
        EXPECT_FALSE(SzddExpandFile(folder + "/bad", folder + "/out")) << name;
    }
    EXPECT_FALSE(SzddExpandFile(folder + "/missing", folder + "/out"));
}
