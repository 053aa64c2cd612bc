/*
 * Checks the archive format: a header block in clear text, then named sections of key and value
 * lines, which may be enciphered and written as Base64. The tests write into and read from files
 * in memory and compare exact bytes, message numbers and the content read back. Read answers 0 or
 * the number of a message, and a refused file leaves the archive empty. The key source and the
 * progress handler are global settings, so a test that changes one has to put it back.
 */
#include "framework/foundation/KepArchive.h"
#include "framework/foundation/KepArchiveKey.h"
#include "framework/foundation/KepStatusProgress.h"
#include "framework/foundation/KepTextUtility.h"
#include "platform/shell/MemoryFile.h"

#include "AssertCapture.h"

#include <gtest/gtest.h>

namespace {

constexpr char kName[] = "Test Archive";

// The bar in the author "a|b" starts a new line with a tab in front, and the version 0x3099 is
// written as hexadecimal digits without a prefix.
const std::string kPlainSong = "[Test Archive]\r\n"
                               "Type=vrs\r\n"
                               "Subtype=0\r\n"
                               "Version=3099\r\n"
                               "Creator=Maker\r\n"
                               "Author=a\r\n"
                               "\t|b\r\n"
                               "Encrypt=0\r\n"
                               "\r\n"
                               "[Song]\r\n"
                               "A=1\r\n"
                               "\r\n";

// Builds a valid header without an Author, which is optional when reading. The first line takes 16
// bytes with its line end, an offset some cases below use to cut or insert.
std::string Header(std::string_view encrypt = "0")
{
    return "[Test Archive]\r\nType=vrs\r\nSubtype=0\r\nVersion=1\r\nCreator=Maker\r\nEncrypt=" + std::string(encrypt)
        + "\r\n\r\n";
}

int ReadBytes(CKepArchive& archive, std::string_view bytes, int32_t progress = 0)
{
    CMemoryFile file(bytes);
    return archive.Read(file, progress);
}

// A key source fills in the 16 bytes of the key and returns true; returning false, as NoKey does,
// refuses the key.
bool ZeroKey(std::string_view, uint8_t key[16])
{
    std::fill(key, key + 16, uint8_t(0));
    return true;
}

bool NoKey(std::string_view, uint8_t*)
{
    return false;
}

// Puts the standard key source back when the test ends. A failed ASSERT leaves the test function
// early, so a plain call at its end could be skipped and the next test would run with the wrong
// key.
class KeySourceGuard {
public:
    explicit KeySourceGuard(KepArchiveKeySource source) { KepSetArchiveKeySource(source); }
    ~KeySourceGuard() { KepSetArchiveKeySource(nullptr); }
};

TEST(KepArchiveTest, WritesExactBytesWithContinuationLines)
{
    CKepArchive archive(kName);
    archive.SetHeader("vrs", 0, 0x3099, "Maker", "a|b", 0);
    archive.AddSection("Song", { { "A", "1" } });
    // The old content is longer than the archive on purpose: writing has to shorten the file too,
    // or the tail would remain behind the last section.
    CMemoryFile file("stale content that is longer than the archive itself, and must go........................"
                     "....................................................................................");
    ASSERT_TRUE(archive.Write(file));
    EXPECT_EQ(file.Bytes(), kPlainSong);
}

TEST(KepArchiveTest, ReadsBackWhatItWrote)
{
    CKepArchive archive(kName);
    ASSERT_EQ(ReadBytes(archive, kPlainSong), 0);
    EXPECT_EQ(archive.GetType(), "vrs");
    EXPECT_EQ(archive.GetSubtype(), 0);
    EXPECT_EQ(archive.GetVersion(), 0x3099);
    EXPECT_EQ(archive.GetCreator(), "Maker");
    EXPECT_EQ(archive.GetAuthor(), "a|b");
    EXPECT_EQ(archive.GetEncrypt(), 0u);
    ASSERT_EQ(archive.GetSectionCount(), 1);
    EXPECT_EQ(archive.GetSectionName(0), "Song");
    EXPECT_EQ(archive.GetSectionMap(0), (KepStringMap { { "A", "1" } }));
}

TEST(KepArchiveTest, LayoutDetailsOfReading)
{
    // Blank lines before, between and after blocks; white space around lines; a lone CR
    // or LF inside a line; "=" inside values; NUL bytes; no Author; sections of one name.
    const std::string text = "\r\n  \r\n" + Header().substr(0, Header().size() - 2)
        + "\r\n\r\n\r\n  [S] \r\nA=x=y\r\nB=1\rC=2\nD\r\n\t|E=\r\nE = 3 \r\n|F\r\n\r\n[S]\r\n\r\n"
          "[]\r\nN="
        + std::string("a\0b", 3) + "\r\n\r\n\r\n";
    CKepArchive archive(kName);
    ASSERT_EQ(ReadBytes(archive, text), 0);
    EXPECT_EQ(archive.GetAuthor(), "");
    ASSERT_EQ(archive.GetSectionCount(), 3);
    EXPECT_EQ(archive.GetSectionName(0), "S");
    const KepStringMap expected = { { "A", "x=y" }, { "B", "1\rC=2\nD|E=" }, { "E ", " 3|F" } };
    // Lines end at CR LF alone, so the single CR and LF stay inside the value of B. A line
    // starting with a bar continues the value before it, with or without the tab. The first "="
    // splits key from value, which leaves "E " with its blank, while blanks at the ends of a line
    // are dropped.
    EXPECT_EQ(archive.GetSectionMap(0), expected);
    EXPECT_EQ(archive.GetSectionName(1), "S");
    // A blank line right after the name closes the block, so this section exists but is empty.
    EXPECT_TRUE(archive.GetSectionMap(1).empty());
    EXPECT_EQ(archive.GetSectionName(2), "");
    EXPECT_EQ(archive.GetSectionMap(2).at("N"), std::string("a\0b", 3));
}

TEST(KepArchiveTest, WhiteSpaceBeforeAContinuationIsLost)
{
    CKepArchive archive(kName);
    archive.SetHeader("vrs", 0, 0, "Maker", "", 0);
    archive.AddSection("S", { { "K", "a |b" } });
    // The value is split before the bar, which leaves the blank at the end of a line, where
    // reading trims it.
    CMemoryFile file;
    ASSERT_TRUE(archive.Write(file));
    CKepArchive back(kName);
    ASSERT_EQ(ReadBytes(back, file.Bytes()), 0);
    EXPECT_EQ(back.GetSectionMap(0).at("K"), "a|b");
}

TEST(KepArchiveTest, RefusalsAnswerTheirMessageAndLeaveTheArchiveEmpty)
{
    const std::string song = "[Song]\r\nA=1\r\n\r\n";
    const std::string longLine(10'000'000, 'x');
    // The numbers show how far reading got: 6280 for a file without bytes, 6281 for a fault in the
    // header, 6282 for the cipher, its key or the enciphered body, and 6283 for a fault in the
    // sections.
    const struct {
        const char* what;
        std::string bytes;
        int id;
    } cases[] = {
        { "empty file", "", 6280 },
        { "only blank lines", "\r\n\r\n  \r\n", 6281 },
        { "other header name", "[Other]\r\nType=vrs\r\nSubtype=0\r\nVersion=1\r\nCreator=M\r\nEncrypt=0\r\n", 6281 },
        { "header name in other case", "[test archive]\r\nType=vrs\r\nSubtype=0\r\nVersion=1\r\nCreator=M\r\nEncrypt=0\r\n",
            6281 },
        { "lower-case key", "[Test Archive]\r\ntype=vrs\r\nSubtype=0\r\nVersion=1\r\nCreator=M\r\nEncrypt=0\r\n", 6281 },
        { "blank inside the key", "[Test Archive]\r\nType =vrs\r\nSubtype=0\r\nVersion=1\r\nCreator=M\r\nEncrypt=0\r\n",
            6281 },
        { "no Encrypt", "[Test Archive]\r\nType=vrs\r\nSubtype=0\r\nVersion=1\r\nCreator=M\r\n", 6281 },
        { "no Creator", "[Test Archive]\r\nType=vrs\r\nSubtype=0\r\nVersion=1\r\nEncrypt=0\r\n", 6281 },
        { "Subtype not hexadecimal", "[Test Archive]\r\nType=vrs\r\nSubtype=x\r\nVersion=1\r\nCreator=M\r\nEncrypt=0\r\n",
            6281 },
        { "repeated header key",
            "[Test Archive]\r\nType=vrs\r\nType=vry\r\nSubtype=0\r\nVersion=1\r\nCreator=M\r\nEncrypt=0\r\n", 6281 },
        { "header line without =", Header().insert(16, "Junk\r\n"), 6281 },
        { "header cut in a key", Header().substr(0, 60), 6281 },
        { "a lone LF does not end a line",
            "[Test Archive]\nType=vrs\nSubtype=0\nVersion=1\nCreator=M\nEncrypt=0\n\n[S]\nA=1\n", 6281 },
        { "NUL in the header name", std::string("[Test\0Archive]\r\n", 16) + Header().substr(16), 6281 },
        { "10 MB line", longLine + "\r\n" + Header(), 6281 },
        { "Encrypt 2", Header("2") + song, 6282 },
        { "Encrypt -1", Header("-1") + song, 6282 },
        { "body line of 81 characters", Header("1") + std::string(81, 'A') + "\r\n", 6282 },
        { "body character outside Base64", Header("1") + "AAA*\r\n", 6282 },
        { "body group of four fills", Header("1") + "====\r\n", 6282 },
        { "section line without =", Header() + "[S]\r\nA=1\r\nB\r\n", 6283 },
        { "repeated section key", Header() + "[S]\r\nA=1\r\nA=2\r\n", 6283 },
        { "section without brackets", Header() + "S\r\nA=1\r\n", 6283 },
        { "half a bracket", Header() + "[S\r\nA=1\r\n", 6283 },
        { "second section bad", Header() + song + "[T]\r\nX\r\n", 6283 },
        { "a lone bracket", Header() + "[\r\n", 6283 },
        { "10 MB key without =", Header() + "[S]\r\n" + longLine + "\r\n", 6283 },
    };
    for (const auto& c : cases) {
        CKepArchive archive(kName);
        // Old content is put in first, so the checks below show that a refused read clears it.
        archive.SetHeader("old", 1, 1, "old", "old", 0);
        archive.AddSection("Old", { { "k", "v" } });
        EXPECT_EQ(ReadBytes(archive, c.bytes), c.id) << c.what;
        EXPECT_EQ(archive.GetType(), "") << c.what;
        EXPECT_EQ(archive.GetCreator(), "") << c.what;
        // This covers the case with a good first section too: it is dropped together with the bad
        // second one.
        EXPECT_EQ(archive.GetSectionCount(), 0) << c.what;
    }
}

TEST(KepArchiveTest, RefusedKeyOnReadingAndWriting)
{
    KeySourceGuard guard(&NoKey);
    CKepArchive archive(kName);
    // The body is well-formed Base64, so the refusal comes from the key and not from the text.
    EXPECT_EQ(ReadBytes(archive, Header("1") + "QUFB\r\n"), 6282);
    archive.SetHeader("vrs", 0, 0, "Maker", "", 1);
    archive.AddSection("S", { { "A", "1" } });
    CMemoryFile file;
    EXPECT_FALSE(archive.Write(file));
}

TEST(KepArchiveTest, EncipheredBodyIsBase64OfTheKeyedBytes)
{
    KeySourceGuard guard(&ZeroKey); // a zero key leaves the plain bytes, so Base64 shows them
    CKepArchive archive(kName);
    archive.SetHeader("vrs", 0, 1, "Maker", "", 1);
    archive.AddSection("S", { { "A", "1" } });
    archive.AddSection("Long", { { "K", std::string(60, 'v') } });
    CMemoryFile file;
    ASSERT_TRUE(archive.Write(file));

    // Just the sections are enciphered, blank lines included; the header stays readable, since its
    // Encrypt line tells how to read the rest.
    const std::string plain = "[S]\r\nA=1\r\n\r\n[Long]\r\nK=" + std::string(60, 'v') + "\r\n\r\n";
    std::string body;
    // Every three bytes give four characters. The text here has 86 bytes, which makes 29 groups,
    // the last of two bytes: one full line of 20 groups and a second of 9.
    for (size_t i = 0, groups = 0; i < plain.size(); i += 3) {
        char quantum[4];
        const int count = static_cast<int>(std::min<size_t>(3, plain.size() - i));
        KepBase64EncodeQuantum(quantum, reinterpret_cast<const uint8_t*>(plain.data() + i), count);
        body.append(quantum, 4);
        // A line ends after 20 groups or after the last group. Testing both in one condition gives
        // a single line end when the last group also fills its line.
        if (++groups % 20 == 0 || i + 3 >= plain.size())
            body += "\r\n";
    }
    const std::string header = "[Test Archive]\r\nType=vrs\r\nSubtype=0\r\nVersion=1\r\nCreator=Maker\r\nAuthor=\r\n"
                               "Encrypt=1\r\n\r\n";
    EXPECT_EQ(file.Bytes(), header + body);
    EXPECT_EQ(body.substr(80, 2), "\r\n"); // a full line holds 80 characters

    CKepArchive back(kName);
    ASSERT_EQ(ReadBytes(back, file.Bytes()), 0);
    ASSERT_EQ(back.GetSectionCount(), 2);
    EXPECT_EQ(back.GetSectionMap(1).at("K"), std::string(60, 'v'));
}

TEST(KepArchiveTest, EncipheredRoundTripWithTheStandardKey)
{
    CKepArchive archive(kName);
    archive.SetHeader("vry", 2, 0x3099, "Maker", "Title", 1);
    KepStringMap big;
    // Bars force continuation lines, and the bytes above 127 show that values pass through the
    // cipher and Base64 unchanged.
    for (int i = 0; i < 200; ++i)
        big["Key" + std::to_string(i)] = "value|" + std::to_string(i * 7) + "|\xE9\xFF";
    archive.AddSection("Style", big);
    archive.AddSection("", {});
    CMemoryFile file;
    ASSERT_TRUE(archive.Write(file));
    // If the cipher were skipped and the sections written in clear text, this word would be found.
    EXPECT_EQ(file.Bytes().find("value"), std::string::npos);

    CKepArchive back(kName);
    ASSERT_EQ(ReadBytes(back, file.Bytes()), 0);
    EXPECT_EQ(back.GetType(), "vry");
    EXPECT_EQ(back.GetSubtype(), 2);
    EXPECT_EQ(back.GetEncrypt(), 1u);
    ASSERT_EQ(back.GetSectionCount(), 2);
    EXPECT_EQ(back.GetSectionMap(0), big);
    EXPECT_EQ(back.GetSectionName(1), "");

    // An enciphered archive without sections has no body and reads back empty.
    archive.SetHeader("vry", 0, 0, "Maker", "", 1);
    ASSERT_TRUE(archive.Write(file));
    // The archive read into still holds two sections from before, so a count of 0 also shows that
    // a successful read replaces the old content.
    ASSERT_EQ(ReadBytes(back, file.Bytes()), 0);
    EXPECT_EQ(back.GetSectionCount(), 0);
}

TEST(KepArchiveTest, WriteRefusals)
{
    CKepArchive archive(kName);
    CMemoryFile file("old");
    // The type is checked before the file is touched, so the old bytes survive this refusal. The
    // next one comes after the header has been written, and the old content is lost.
    EXPECT_FALSE(archive.Write(file)); // no Type
    EXPECT_EQ(file.Bytes(), "old");
    archive.SetHeader("vrs", 0, 0, "Maker", "", 2);
    EXPECT_FALSE(archive.Write(file)); // unknown cipher: the header is written, no body
    // Searching backwards from position 0 can match at the very start alone, so this tests how the
    // file begins.
    EXPECT_EQ(file.Bytes().rfind("[Test Archive]\r\nType=vrs", 0), 0u);
}

// Global because the progress handler is a plain function pointer and cannot carry state of its
// own.
std::vector<int32_t> g_steps;
void RecordStep(int32_t position)
{
    g_steps.push_back(position);
}

TEST(KepArchiveTest, ReportsProgressAfterEachSection)
{
    KepSetStatusProgressHandler(&RecordStep);
    g_steps.clear();
    const std::string text = Header() + "[A]\r\nK=1\r\n\r\n[B]\r\nK=2\r\n";
    CKepArchive archive(kName);
    // The 50 is spread over the section bytes: after the first section 50 * 12 / 22 = 27.27, cut
    // to 27, and after the last one the full 50. The header does not count.
    ASSERT_EQ(ReadBytes(archive, text, 50), 0);
    ASSERT_EQ(g_steps.size(), 2u);
    EXPECT_EQ(g_steps[0], 27); // 12 of 22 section bytes
    EXPECT_EQ(g_steps[1], 50);
    g_steps.clear();
    // With 0 as the progress amount the handler is not called, even though it is still set.
    ASSERT_EQ(ReadBytes(archive, text, 0), 0);
    EXPECT_TRUE(g_steps.empty());
    KepSetStatusProgressHandler(nullptr);
}

TEST(KepArchiveTest, SectionIndexOutsideTheArchiveIsAnInternalFault)
{
    AssertCapture capture;
    CKepArchive archive(kName);
    EXPECT_EQ(archive.GetSectionName(0), "");
    EXPECT_TRUE(archive.GetSectionMap(-1).empty());
    ASSERT_EQ(capture.Count(), 2u);
    // The digits after the sign are the file number 1040 and the function's number in it. Both
    // calls still return a usable empty value, so the caller can go on.
    EXPECT_EQ(capture.Faults()[0], "A442@1040006");
    EXPECT_EQ(capture.Faults()[1], "A453@1040007");
}

TEST(KepArchiveTest, PeekReadsTheFirst128Bytes)
{
    KepStringMap map;
    CMemoryFile song(kPlainSong);
    ASSERT_TRUE(CKepArchive::PeekHeader(map, song, kName));
    EXPECT_EQ(map.at("Type"), "vrs");
    EXPECT_EQ(map.at("Author"), "a|b");
    // The whole song is shorter than 128 bytes, yet its section adds nothing to the map: the blank
    // line after the header ends the peek.
    EXPECT_EQ(map.size(), 6u);

    CMemoryFile other(kPlainSong);
    EXPECT_FALSE(CKepArchive::PeekHeader(map, other, "Other"));
    // The map still held the six entries of the first peek, so a failed peek clears it.
    EXPECT_TRUE(map.empty());
    CMemoryFile empty;
    EXPECT_FALSE(CKepArchive::PeekHeader(map, empty, kName));

    // A long Author is cut at byte 128; Type, written first, is still there.
    CKepArchive archive(kName);
    archive.SetHeader("vrs", 0, 0, "Maker", std::string(200, 'w'), 0);
    CMemoryFile longAuthor;
    ASSERT_TRUE(archive.Write(longAuthor));
    ASSERT_TRUE(CKepArchive::PeekHeader(map, longAuthor, kName));
    EXPECT_EQ(map.at("Type"), "vrs");
    // The value starts at byte 70: 16 for the name line, 10 for Type, 11 each for Subtype and
    // Version, 15 for Creator and 7 for "Author=". That leaves 58 characters, and Encrypt lies
    // behind the cut.
    EXPECT_EQ(map.at("Author"), std::string(128 - 70, 'w'));
    EXPECT_EQ(map.count("Encrypt"), 0u);

    // Cut inside a key: the peek fails.
    CMemoryFile cutKey(Header().substr(0, 16) + std::string(105, 'x') + "=1\r\nEncr");
    // The first lines take 16 + 105 + 4 = 125 bytes, so the peek ends after "Enc", a line without
    // "=". A cut inside a value is accepted, as above, but a cut inside a key is not.
    EXPECT_FALSE(CKepArchive::PeekHeader(map, cutKey, kName));
    CMemoryFile repeated("[Test Archive]\r\nA=1\r\nA=2\r\n");
    EXPECT_FALSE(CKepArchive::PeekHeader(map, repeated, kName));
}

} // namespace
