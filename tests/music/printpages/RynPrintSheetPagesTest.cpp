/*
 * Works the chord sheet and brief sheet option pages through their real controls and checks three
 * things: which controls are enabled, what the lists show, and what reaches the settings object. A
 * test builds the fixture, presets settings if it needs to, and calls Open, which attaches the
 * settings and parts and shows the page in a property sheet. After that, Choose and Click stand in
 * for the user, and the same settings object is read back to see what the page stored.
 */
#include "TestSongSettings.h"

#include "framework/windows/KepPropertySheet.h"
#include "music/printpages/RynPrintBriefPage.h"
#include "music/printpages/RynPrintFramePage.h"
#include "music/settings/RynBriefSettings.h"
#include "music/settings/RynFrameSettings.h"
#include "platform/ui/KepForms.h"
#include "TestData.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// A song with a chord part, and a lyric part only when asked.
template <class PageType, class Settings> struct SheetPageUnderTest {
    TestSongSettings song;
    Settings settings;
    PageType page;
    // Declared after page, so the sheet is destroyed first, while the page it points to still
    // exists.
    CKepPropertySheet sheet {"Printing Options"};

    // The melody part is added whatever the flags say, so the song has a part even with neither
    // chords nor lyrics. The settings end up at their defaults, and a test overrides single fields
    // before it calls Open.
    explicit SheetPageUnderTest(bool withLyrics, bool withChords = true)
    {
        KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
        if (withChords)
            AddPart(0x100, "Chords");
        AddPart(0x400, "Melody");
        if (withLyrics)
            AddPart(0x600, "Lyrics");
        settings.Init(0, 0);
        settings.ResetDefaults();
    }
    // The page gets the addresses of the settings and the parts, which is why tests can read
    // p.settings directly after a choice. Parts and presets have to be in place before this call
    // to show in the opened page.
    void Open()
    {
        page.Attach(&settings, &song.GetParts());
        sheet.AddPage(&page);
        sheet.SetActivePage(0);
    }
    void AddPart(uint16_t id, const char* name)
    {
        RynPartRecord part;
        part.trackId = id;
        part.name = name;
        song.GetParts().Add(part);
    }
    QWidget* Item(int id) const { return page.GetDlgItem(id); }
    QComboBox* Combo(int id) const { return qobject_cast<QComboBox*>(Item(id)); }
    // isEnabled also answers false when a parent widget is disabled. The id has to exist on the
    // form, because the result of Item is used unchecked.
    bool Enabled(int id) const { return Item(id)->isEnabled(); }
    // Qt sends activated only when a user picks an item, not when setCurrentIndex is called, so
    // the signal is emitted by hand for the page to see a choice.
    void Choose(int id, int index) const
    {
        Combo(id)->setCurrentIndex(index);
        emit Combo(id)->activated(index);
    }
    // Events queued by the click are processed before returning, so checks right after it see the
    // finished state.
    void Click(int id) const
    {
        qobject_cast<QAbstractButton*>(Item(id))->click();
        QCoreApplication::processEvents();
    }
};

using FramePage = SheetPageUnderTest<CRynPrintFramePage, CRynFrameSettings>;
using BriefPage = SheetPageUnderTest<CRynPrintBriefPage, CRynBriefSettings>;
using P = CRynPrintFramePage;
using B = CRynPrintBriefPage;

} // namespace

// Fitting controls depend on the song's parts, bar markers and time signatures on the frame
// setting. The first fixture lacks lyrics and the second lacks chords, so both kinds of missing
// part are covered.
TEST(RynPrintFramePageTest, FramesEnableTheBarMarkersAndTheTracksTheFitting)
{
    FramePage p(false);
    p.Open();
    EXPECT_FALSE(p.Enabled(P::kFitLyrics)) << "no lyric track";
    EXPECT_FALSE(p.Enabled(P::kFitLyricsLabel));
    EXPECT_TRUE(p.Enabled(P::kFitChords));
    EXPECT_TRUE(p.Enabled(P::kSlashBass));
    EXPECT_EQ(p.Item(P::kBarMarkersLabel)->property("text").toString().toStdString(), "Bar Markers :");

    p.Choose(P::kFrameAround, 0);
    EXPECT_EQ(p.settings.frameCover, 0);
    for (int id : {P::kBarMarkersLabel, P::kBarMarkers, P::kTimeSignatures})
        EXPECT_FALSE(p.Enabled(id)) << id;
    EXPECT_TRUE(p.page.IsModified());
    p.Choose(P::kFrameAround, 2);
    EXPECT_TRUE(p.Enabled(P::kBarMarkers));

    // Moves away from the default and clears the modified flag, so that the checks below can only
    // pass through what the reset does.
    p.Choose(P::kFrameAround, 0);
    p.page.SetModified(false);
    p.Click(P::kReset);
    EXPECT_EQ(p.settings.frameCover, 1) << "the default frames the lyrics";
    EXPECT_EQ(p.Combo(P::kFrameAround)->currentText().toStdString(), " Lyrics");
    EXPECT_TRUE(p.Enabled(P::kTimeSignatures));
    EXPECT_TRUE(p.page.IsModified());

    FramePage none(true, false);
    none.Open();
    EXPECT_TRUE(none.Enabled(P::kFitLyrics));
    EXPECT_FALSE(none.Enabled(P::kFitChords)) << "no chord track";
    EXPECT_FALSE(none.Enabled(P::kSlashBassLabel));
}

TEST(RynPrintFramePageTest, EachListShowsAndStoresItsSetting)
{
    FramePage p(true);
    // These values go in before Open to test the way from settings to controls; the choices
    // further down test the way back.
    p.settings.lineQuarters = 12;
    p.settings.fitLyric = 1;
    p.settings.fitChord = 2;
    p.settings.sizeLine = -2;
    p.settings.spaceLine = 2;
    p.settings.sectionDivider = 3;
    p.settings.slashChord = 2;
    p.settings.barMarks = 2;
    p.settings.timeSignatures = false;
    p.Open();
    const struct {
        int id;
        const char* text;
    } shown[] = {{P::kLineLength, " 12 Qtn"},  {P::kFitLyrics, " Compress"}, {P::kFitChords, " Shift"},
                 {P::kCellHeight, " Smallest"}, {P::kLineSpacing, " Largest"}, {P::kDivideWith, " Page Break"},
                 {P::kSlashBass, " If Inversion"}, {P::kBarMarkers, " Numbers"}};
    for (const auto& c : shown)
        EXPECT_EQ(p.Combo(c.id)->currentText().toStdString(), c.text) << c.id;
    EXPECT_FALSE(qobject_cast<QAbstractButton*>(p.Item(P::kTimeSignatures))->isChecked());
    EXPECT_EQ(p.Combo(P::kLineLength)->count(), 26);

    // A list position is not the stored value: index 25 of the 26 items stores 32 quarters, while
    // index 0 stores 0 and leaves the length to the song.
    p.Choose(P::kLineLength, 25);
    EXPECT_EQ(p.settings.lineQuarters, 32) << "the last item";
    p.Choose(P::kLineLength, 0);
    EXPECT_EQ(p.settings.lineQuarters, 0);
    EXPECT_EQ(p.Combo(P::kLineLength)->currentText().toStdString(), "From Song");
    // Stored numbers are shifted against the list here too: index 2 stores 3.
    p.Choose(P::kFitChords, 2);
    EXPECT_EQ(p.settings.fitChord, 3);
    // Sizes can be negative. The smallest is -2, and index 3 stores 1.
    p.Choose(P::kCellHeight, 3);
    EXPECT_EQ(p.settings.sizeLine, 1);
    p.Click(P::kTimeSignatures);
    EXPECT_TRUE(p.settings.timeSignatures);
}

// Switches off what prints step by step. Without chords the chord options go grey, but sizing
// stays because sections still print; without sections too, the layout options follow.
TEST(RynPrintBriefPageTest, ThePartsAndTheIncludeBoxesEnableTheRest)
{
    BriefPage p(false);
    p.settings.chords = true;
    p.Open();
    for (int id : {B::kLyrics, B::kRejoin, B::kAboveLyrics})
        EXPECT_FALSE(p.Enabled(id)) << "no lyric track: " << id;
    EXPECT_TRUE(p.Enabled(B::kBeatChar));

    p.Click(B::kChords);
    EXPECT_FALSE(p.settings.chords);
    for (int id : {B::kBeatChar, B::kSlashBass, B::kSlashBassLabel, B::kBeatMarkers, B::kAboveLyrics})
        EXPECT_FALSE(p.Enabled(id)) << id;
    EXPECT_TRUE(p.Enabled(B::kSizing)) << "the sections still print";
    p.Click(B::kSections);
    for (int id : {B::kSizing, B::kSizingLabel, B::kSpacing, B::kMarkerLabels, B::kGaps, B::kWholeSections})
        EXPECT_FALSE(p.Enabled(id)) << "nothing prints: " << id;

    // With both parts present the option to print above the lyrics becomes available, which
    // neither a missing lyric track nor switched-off chords allowed before.
    BriefPage both(true);
    both.settings.chords = true;
    both.Open();
    EXPECT_TRUE(both.Enabled(B::kAboveLyrics));
    // Beat markers govern just the beat character; the slash bass belongs to the chords and stays
    // enabled.
    both.Click(B::kBeatMarkers);
    EXPECT_FALSE(both.settings.beatMarks);
    EXPECT_FALSE(both.Enabled(B::kBeatChar));
    EXPECT_TRUE(both.Enabled(B::kSlashBass));
}

TEST(RynPrintBriefPageTest, SizingAndBeatCharactersMapToTheirItems)
{
    // Sizes run from -25 to 25, which makes 51 items. The index is the size plus 25 and the text
    // is 100 plus twice the size: 25 gives index 50 and 150%.
    const struct {
        int16_t size;
        int index;
        const char* text;
    } sizes[] = {{-25, 0, " 50%"}, {0, 25, " 100%"}, {25, 50, " 150%"}};
    for (const auto& c : sizes) {
        BriefPage p(true);
        p.settings.sizeLine = c.size;
        p.settings.beatChar = ':';
        p.Open();
        EXPECT_EQ(p.Combo(B::kSizing)->count(), 51);
        EXPECT_EQ(p.Combo(B::kSizing)->currentIndex(), c.index);
        EXPECT_EQ(p.Combo(B::kSizing)->currentText().toStdString(), c.text);
        EXPECT_EQ(p.Combo(B::kBeatChar)->currentIndex(), 5) << "':' is the sixth character";
    }

    BriefPage p(true);
    p.Open();
    p.Choose(B::kSizing, 10);
    // Index 10 minus 25 gives -15.
    EXPECT_EQ(p.settings.sizeLine, -15);
    // Clearing the list sends no activated signal, so the page hears of a change through the
    // marker label choice that follows; the beat character must then be '/'.
    p.Combo(B::kBeatChar)->setCurrentIndex(-1);
    p.Choose(B::kMarkerLabels, 0);
    EXPECT_EQ(p.settings.beatChar, '/') << "no beat character chosen";
    EXPECT_EQ(p.settings.markLabel, 0);

    // Written straight into the settings behind the open page, so the reset has to restore the
    // value and the Gaps list has to show it.
    p.settings.spaceSection = 2;
    p.page.SetModified(false);
    p.Click(B::kReset);
    EXPECT_EQ(p.settings.spaceSection, 0);
    EXPECT_EQ(p.Combo(B::kGaps)->currentText().toStdString(), " Normal");
    EXPECT_TRUE(p.page.IsModified());
}
