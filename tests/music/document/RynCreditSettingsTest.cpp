#include "music/document/RynCreditSettings.h"

#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepMidiEvent.h"
#include "framework/foundation/KepMidiKinds.h"
#include "music/basics/RynLoadProblem.h"

#include <gtest/gtest.h>

namespace {

class CreditSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RynRecordLoadProblem(-1, 0, 0, 0);
        m_credits.Init(0, 0);
    }
    std::string MetaText(const CKepEventKernel& record, uint32_t& type)
    {
        // The event only borrows the record, which stays the caller's. It is detached before the
        // event goes out of scope, and the text is copied out before that.
        CKepMidiEvent event;
        event.AttachKernel(const_cast<CKepEventKernel*>(&record));
        type = event.GetType();
        std::string text = event.GetDataString();
        event.DetachKernel();
        return text;
    }

    CRynCreditSettings m_credits;
};

TEST_F(CreditSettingsTest, DefaultsWriteTheFourStandardCredits)
{
    KepStringMap map;
    m_credits.WriteToMap(map);
    // Each credit is number, text, label. The numbers are hex, so A, 14, 1E and 28 are the credits
    // 10, 20, 30 and 40, and the empty middle field is a credit without text.
    const KepStringMap expected = {
        {"Title", ""},
        {"ShowComments", "0"},
        {"Comments", ""},
        {"Credit0", "A,,4D75736963204279"},
        {"Credit1", "14,,4C7972696373204279"},
        {"Credit2", "1E,,417272616E67656D656E74"},
        {"Credit3", "28,,436F70797269676874"},
    };
    EXPECT_EQ(map, expected);
}

TEST_F(CreditSettingsTest, SectionRoundTripsWithLongCommentsInPieces)
{
    m_credits.SetTitle("Blue Moon");
    // One character more than a piece holds: 30 go into the first piece and the last one follows
    // after the bar.
    m_credits.SetComments(std::string(31, 'x'));
    m_credits.SetShowComments(true);
    m_credits.SetCreditText(kRynCreditMusic, "Ann");
    m_credits.AddCredit(5, "Guitar", "Bob");
    KepStringMap map;
    m_credits.WriteToMap(map);
    std::string piece;
    for (int i = 0; i < 30; ++i)
        piece += "78";
    EXPECT_EQ(map["Comments"], piece + "|78");
    // Credits are written in the order of their numbers, so the added credit 5 takes the key
    // Credit0 ahead of the standard 10. 426F62 is Bob and 477569746172 is Guitar.
    EXPECT_EQ(map["Credit0"], "5,426F62,477569746172");

    CRynCreditSettings read;
    ASSERT_TRUE(read.ReadFromMap(map));
    KepStringMap again;
    // Writing what was read must give the same map, which also covers the fields that have no
    // check of their own here.
    read.WriteToMap(again);
    EXPECT_EQ(again, map);
    EXPECT_EQ(read.GetComments(), std::string(31, 'x'));
}

TEST_F(CreditSettingsTest, ReadingCutsRelabelsAndStopsWhereTheFileSays)
{
    struct Case {
        const char* name;
        KepStringMap map;
        bool ok;
        // The numbers expected after reading. The four standard credits are there even when the
        // map does not name them.
        std::vector<uint16_t> numbers;
        // The credit whose text and stored label are compared. A number that is not in the list
        // gives two empty strings, as 6 does in the case with a gap.
        uint16_t probe;
        std::string text;
        std::string label;
    };
    const std::string hex45(90, '4'); // "D" x 45 as hex pairs 44
    // An empty label field becomes Credit5 for credit 5, while standard credit 10 keeps Music By
    // even though the map gives it ZZ. Forty hex digits make a label of 20 letters, which is cut
    // to 16. 10000 in hex is 65536, one more than a 16-bit number holds. A single hex digit is not
    // a whole byte, so that text reads as empty without failing the map.
    const Case cases[] = {
        {"extra credit", {{"Credit0", "5,416E6E,"}}, true, {5, 10, 20, 30, 40}, 5, "Ann", "Credit5"},
        {"gap ends the list", {{"Credit0", "5,41,"}, {"Credit2", "6,42,"}}, true, {5, 10, 20, 30, 40}, 6, "", ""},
        {"text cut to 40", {{"Credit0", "5," + hex45 + ","}}, true, {5, 10, 20, 30, 40}, 5, std::string(40, 'D'), "Credit5"},
        {"label cut to 16", {{"Credit0", "5,41," + std::string(40, '4')}}, true, {5, 10, 20, 30, 40}, 5, "A", std::string(16, 'D')},
        {"standard label kept", {{"Credit0", "A,41,5A5A"}}, true, {10, 20, 30, 40}, 10, "A", "Music By"},
        {"bad number stops", {{"Credit0", "5,41,"}, {"Credit1", "zz,42,"}, {"Credit2", "6,43,"}}, false, {5, 10, 20, 30, 40}, 6, "", ""},
        {"number too large", {{"Credit0", "10000,41,"}}, false, {10, 20, 30, 40}, 5, "", ""},
        {"bad hex is empty", {{"Credit0", "5,4,"}}, true, {5, 10, 20, 30, 40}, 5, "", "Credit5"},
    };
    for (const Case& c : cases) {
        // A failing case leaves code 501 behind, and the next good case expects -1.
        RynRecordLoadProblem(-1, 0, 0, 0);
        CRynCreditSettings credits;
        EXPECT_EQ(credits.ReadFromMap(c.map), c.ok) << c.name;
        EXPECT_EQ(RynGetLoadProblem().code, c.ok ? -1 : 501) << c.name;
        std::vector<uint16_t> numbers;
        credits.GetCreditNumbers(numbers);
        // After a bad number, the credits read before it stay: the case with zz still has credit 5
        // but never gets to 6.
        EXPECT_EQ(numbers, c.numbers) << c.name;
        EXPECT_EQ(credits.GetCreditText(c.probe), c.text) << c.name;
        EXPECT_EQ(credits.GetStoredLabel(c.probe), c.label) << c.name;
    }
}

TEST_F(CreditSettingsTest, BadShowCommentsFailsAfterTitleAndComments)
{
    // The title 4869 is Hi, and the comment pieces 4F and 6B join to Ok. Both are kept although
    // ShowComments fails, but Credit0 is not read, so the music credit stays empty.
    const KepStringMap map = {{"Title", "4869"}, {"ShowComments", "x"}, {"Comments", "4F|6B"}, {"Credit0", "A,41,"}};
    EXPECT_FALSE(m_credits.ReadFromMap(map));
    EXPECT_EQ(m_credits.GetTitle(), "Hi");
    EXPECT_EQ(m_credits.GetComments(), "Ok");
    EXPECT_EQ(m_credits.GetCreditText(kRynCreditMusic), "");
    EXPECT_EQ(RynGetLoadProblem().code, 501);
}

TEST_F(CreditSettingsTest, AuthorLinesAndSummaries)
{
    struct Case {
        const char* music;
        const char* lyrics;
        std::string author;
        std::vector<std::string> lines;
        std::string summary;
    };
    const Case cases[] = {
        {"Ann", "Bob", "Ann & Bob", {"Music by Ann", "Lyrics by Bob"}, "Music by Ann, Lyrics by Bob"},
        {"Ann", "Ann", "Ann", {"Music & Lyrics by Ann"}, "Music & Lyrics by Ann"},
        {"", "Bob", "Bob", {"Music by Unknown", "Lyrics by Bob"}, "Music by Unknown, Lyrics by Bob"},
        {"", "", "", {"Music & Lyrics by Unknown"}, "Music & Lyrics by Unknown"},
    };
    for (const Case& c : cases) {
        // Both credits are set in each round because the cases share one object. Equal names are
        // merged into one line, and two empty ones count as equal.
        m_credits.SetCreditText(kRynCreditMusic, c.music);
        m_credits.SetCreditText(kRynCreditLyrics, c.lyrics);
        EXPECT_EQ(m_credits.GetAuthorLine(), c.author);
        std::vector<std::string> lines;
        m_credits.GetCreditLines(lines, true);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(m_credits.GetCreditSummary(false, true), c.summary);
    }
    m_credits.SetCreditText(kRynCreditCopyright, "2024 Ann");
    std::vector<std::string> lines;
    // The last case left music and lyrics empty. With false the lyrics are left out, so the music
    // line stands alone and is not merged with them.
    m_credits.GetCreditLines(lines, false);
    EXPECT_EQ(lines, (std::vector<std::string>{"Music by Unknown", "Copyright \xA9 2024 Ann"}));
    EXPECT_EQ(m_credits.GetCreditSummary(true, false), "Copyright \xA9 2024 Ann");
    // Imported copyrights mostly say so themselves: the line does not say it twice.
    for (const char* written : {"\xA9 1999 Bob", "(C) 1999 Bob", "Copyright 1999 Bob", " COPYRIGHT (c) Bob"}) {
        m_credits.SetCreditText(kRynCreditCopyright, written);
        m_credits.GetCreditLines(lines, false);
        const std::string kept = std::string(written).substr(written[0] == ' ' ? 1 : 0);
        EXPECT_EQ(lines.back(), kept);
        EXPECT_EQ(m_credits.GetCreditSummary(true, false), kept);
    }
    m_credits.SetCreditText(kRynCreditCopyright, "2024 Ann");
    // The music credit decides here: it is empty after the cases above, and setting it makes the
    // credits complete. With true they still are not, as the lyrics have no text.
    EXPECT_TRUE(m_credits.IsComplete(false) == false);
    m_credits.SetCreditText(kRynCreditMusic, "Ann");
    EXPECT_TRUE(m_credits.IsComplete(false));
    EXPECT_FALSE(m_credits.IsComplete(true));
}

TEST_F(CreditSettingsTest, CreditEventsOfAnExportedFile)
{
    m_credits.SetTitle("Song");
    m_credits.SetCreditText(kRynCreditMusic, "Ann");
    m_credits.SetCreditText(kRynCreditCopyright, "2024");
    ASSERT_EQ(m_credits.GetLineCount(), 3);
    const std::pair<uint32_t, std::string> expected[] = {
        {KEP_MIDI_META + 1, "Song Title :  Song"},
        {KEP_MIDI_META + 1, "Music By :  Ann"},
        {KEP_MIDI_META + 2, "Copyright :  2024"},
    };
    for (int i = 0; i < 3; ++i) {
        CKepEventKernel record;
        m_credits.MakeCreditEvent(i, record);
        uint32_t type = 0;
        // MetaText also sets type, so it has to run before the type is compared.
        EXPECT_EQ(MetaText(record, type), expected[i].second);
        EXPECT_EQ(type, expected[i].first);
    }
}

// The copyright line of a file this program exported carries the credit's label before the
// text; imported again, the song's copyright is the text alone. Other files keep theirs whole.
TEST_F(CreditSettingsTest, ImportedCopyrightDropsTheLabelOfAnExportedLine)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Copyright :  2024 Ann", "2024 Ann"},
        {"Copyright 2024 Ann", "Copyright 2024 Ann"},
        {"(c) 2024 Ann", "(c) 2024 Ann"},
        {"Copyright :  ", ""},
        {"", ""},
    };
    for (const auto& [read, kept] : cases) {
        m_credits.SetImportedCredits("Song", read, "");
        EXPECT_EQ(m_credits.GetCreditText(kRynCreditCopyright), kept) << read;
    }

    // A round trip: the exported copyright line comes back as the credit it was made from.
    m_credits.SetCreditText(kRynCreditCopyright, "2026 Kestrova");
    CKepEventKernel record;
    m_credits.MakeCreditEvent(m_credits.GetLineCount() - 1, record);
    uint32_t type = 0;
    const std::string line = MetaText(record, type);
    ASSERT_EQ(type, KEP_MIDI_META + 2);
    CRynCreditSettings imported;
    imported.Init(0, 0);
    imported.SetImportedCredits("Song", line, "");
    EXPECT_EQ(imported.GetCreditText(kRynCreditCopyright), "2026 Kestrova");
}

TEST_F(CreditSettingsTest, Id3TagTakesTheYearFromTheCopyright)
{
    struct Case {
        std::string copyright;
        std::string year;
    };
    // The year is the run of four digits wherever it stands: in the third case the 12 before it is
    // passed over. Without one, the four bytes are zero.
    const Case cases[] = {
        {"2024 Ann", "2024"},
        {"\xA9 1999 Bob", "1999"},
        {"Ann, 12 May 2003", "2003"},
        {"no year", std::string(4, '\0')},
        {"", std::string(4, '\0')},
    };
    m_credits.SetCreditText(kRynCreditMusic, "Ann");
    for (const Case& c : cases) {
        m_credits.SetCreditText(kRynCreditCopyright, c.copyright);
        std::vector<uint8_t> tag;
        m_credits.MakeId3Tag(tag, "Take 1");
        ASSERT_EQ(tag.size(), 128u);
        const std::string bytes(tag.begin(), tag.end());
        EXPECT_EQ(bytes.substr(0, 3), "TAG");
        // Fields are padded with zero bytes to their fixed width: 6 letters and 24 zeros fill the
        // 30 bytes of the title.
        EXPECT_EQ(bytes.substr(3, 30), "Take 1" + std::string(24, '\0'));
        EXPECT_EQ(bytes.substr(33, 30), "Ann" + std::string(27, '\0'));
        EXPECT_EQ(bytes.substr(93, 4), c.year) << c.copyright;
        // The last byte is the genre, and 255 stands for none.
        EXPECT_EQ(tag[127], 255);
    }
}

} // namespace
