/*
 * Checks the two sheet settings groups, CRynFrameSettings and CRynBriefSettings: which stored
 * texts they accept, whether written values read back equal, and what the configuration manager's
 * getters do when a group is registered with the wrong class. The range test drives both classes
 * through their common base CKepSettings. The last test collects fault reports with AssertCapture
 * instead of letting them end the run.
 */
#include "music/settings/RynBriefSettings.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynFrameSettings.h"
#include "tests/support/AssertCapture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One key and text to read; lyricSheet chooses CRynBriefSettings, otherwise the case goes to
// CRynFrameSettings.
struct ReadCase {
    bool lyricSheet;
    const char* key;
    const char* text;
    bool ok;
};

// Returns the base type so that a single loop can run the cases of both classes through
// ReadFromMap.
std::unique_ptr<CKepSettings> Sheet(bool lyricSheet)
{
    std::unique_ptr<CKepSettings> sheet;
    if (lyricSheet)
        sheet = std::make_unique<CRynBriefSettings>();
    else
        sheet = std::make_unique<CRynFrameSettings>();
    sheet->Init(0, 0);
    return sheet;
}

} // namespace

TEST(SheetSettings, StoredValuesAreCheckedAgainstTheirRanges)
{
    // The cases sit on both sides of each limit. LineQtn takes 8 to 32 and also 0. SizeLine ends
    // at 2 for one class and at 25 for the other. BeatChar is hex: 5C is a backslash, 41 is the
    // letter A and is refused, and 100 is 256, more than a byte holds.
    const ReadCase cases[] = {
        {false, "LineQtn", "7", false}, {false, "LineQtn", "33", false}, {false, "LineQtn", "0", true},
        {false, "LineQtn", "8", true}, {false, "LineQtn", "32", true}, {false, "FitChord", "0", false},
        {false, "SectDiv", "3", true}, {false, "SectDiv", "4", false}, {false, "SizeLine", "2", true},
        {false, "SizeLine", "3", false}, {false, "TimeSig", "2", true}, {false, "TimeSig", "x", false},
        {true, "SizeLine", "-25", true}, {true, "SizeLine", "25", true}, {true, "SizeLine", "26", false},
        {true, "BeatChar", "5C", true}, {true, "BeatChar", "41", false}, {true, "BeatChar", "0", false},
        {true, "BeatChar", "100", false}, {true, "SlashBass", "3", false}, {true, "MarkLabel", "FFFF", true},
    };
    for (const ReadCase& c : cases) {
        // The sheet is made anew for each case, because a refused value can stay in its field, as
        // the end of this test shows.
        auto sheet = Sheet(c.lyricSheet);
        EXPECT_EQ(sheet->ReadFromMap({{c.key, c.text}}), c.ok) << c.key << "=" << c.text;
    }
    // An empty map keeps every default; "TimeSig" 2 reads as on.
    CRynFrameSettings frame;
    frame.Init(0, 0);
    EXPECT_TRUE(frame.ReadFromMap({}));
    EXPECT_EQ(frame.sectionDivider, 2);
    EXPECT_TRUE(frame.ReadFromMap({{"TimeSig", "2"}}));
    EXPECT_TRUE(frame.timeSignatures);
    // After the first bad value the later keys keep their defaults.
    EXPECT_FALSE(frame.ReadFromMap({{"LineQtn", "40"}, {"FitLyric", "1"}}));
    // The field already holds the refused 40 when the read reports failure, so after false the
    // object must not be taken as unchanged.
    EXPECT_EQ(frame.lineQuarters, 40);
    EXPECT_EQ(frame.fitLyric, 3);
}

TEST(SheetSettings, WrittenValuesReadBackEqual)
{
    CRynFrameSettings frame;
    frame.Init(0, 0);
    frame.lineQuarters = 24;
    frame.sizeLine = -2;
    frame.fitChord = 1;
    frame.timeSignatures = false;
    KepStringMap map;
    frame.WriteToMap(map);
    EXPECT_EQ(map.size(), 10u);
    EXPECT_EQ(map.at("LineQtn"), "24");
    EXPECT_EQ(map.at("SizeLine"), "-2");
    // Init is not called on the copy, so what it writes below cannot come from defaults that Init
    // has set.
    CRynFrameSettings frameCopy;
    ASSERT_TRUE(frameCopy.ReadFromMap(map));
    KepStringMap again;
    frameCopy.WriteToMap(again);
    EXPECT_EQ(again, map);

    CRynBriefSettings brief;
    brief.Init(0, 0);
    // The map still holds the ten frame entries when this group writes to it, and the size checked
    // next is that of the whole map.
    brief.WriteToMap(map);
    EXPECT_EQ(map.size(), 13u);
    EXPECT_EQ(map.at("BeatChar"), "2F");
    // A backslash is 0x5C, one of the characters the range test accepts, and -25 is the lower end
    // tested for this class.
    brief.beatChar = '\\';
    brief.sizeLine = -25;
    brief.chords = true;
    brief.WriteToMap(map);
    CRynBriefSettings briefCopy;
    ASSERT_TRUE(briefCopy.ReadFromMap(map));
    briefCopy.WriteToMap(again);
    EXPECT_EQ(again, map);
    // The percentage is 100 plus twice the size: 100 - 50 = 50 and 100 + 50 = 150. One step past
    // the range gives 0, which is no usable percentage.
    EXPECT_EQ(CRynBriefSettings::GetSizePercent(-25), 50);
    EXPECT_EQ(CRynBriefSettings::GetSizePercent(25), 150);
    EXPECT_EQ(CRynBriefSettings::GetSizePercent(26), 0);
}

// A sheet group registered with another class is a programming fault; each getter reports
// its own check, so the fault report names the group that was wrong.
TEST(SheetSettings, ASheetGroupOfAnotherClassReportsItsOwnCheck)
{
    // The classes are exchanged on purpose: the "Frame" record carries the brief class and the
    // "Brief" record the frame class.
    static const KepGroupRecord kSwapped[] = {
        {251, &CRynBriefSettings::ThisClass(), 0, 0, "Reports", "Frame", "Frame"},
        {261, &CRynFrameSettings::ThisClass(), 0, 0, "Reports", "Brief", "Brief"},
    };
    // The music store as a product makes it, without groups of its own to reload.
    class Store : public CRynConfigManager {
    public:
        bool ReloadWorkspace() override { return true; }
        bool ReloadLayout() override { return true; }
        bool ReloadReports() override { return true; }
        bool ReloadOther() override { return true; }
        void ApplyInstallValues(const KepStringMap&, bool) override {}
    } store;
    store.RegisterGroups(2, kSwapped);
    // Capture starts after registration, so the two faults counted below come from the getters
    // alone.
    AssertCapture capture;
    // A group of the wrong class yields null instead of a pointer cast to a type it does not have.
    EXPECT_EQ(store.GetFrameSettings(), nullptr);
    EXPECT_EQ(store.GetBriefSettings(), nullptr);
    ASSERT_EQ(capture.Count(), 2u);
    // rfind with position 0 tests the start of the text, so just the check's code is compared and
    // whatever follows the @ may change.
    EXPECT_EQ(capture.Faults()[0].rfind("A355@", 0), 0u) << capture.Faults()[0];
    EXPECT_EQ(capture.Faults()[1].rfind("A338@", 0), 0u) << capture.Faults()[1];
}
