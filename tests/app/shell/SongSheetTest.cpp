// Song Setup: the song sheet opened from its command on the fixture song, its Tracks and Links
// pages driven through their controls, what the song takes on OK and Apply, and undo.
#include "tests/app/shell/SongViewHarness.h"

#include "GoldenImage.h"
#include "app/shell/KestrovaSong.h"
#include "app/shell/SongLinkPage.h"
#include "app/shell/SongSheet.h"
#include "app/shell/SongTrackPage.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepComboBox.h"
#include "framework/controls/KepLightButton.h"
#include "framework/controls/KepValueComboBox.h"
#include "framework/controls/KepListBox.h"
#include "music/events/RynChordSegment.h"
#include "music/songsheet/RynSongCreditPage.h"
#include "music/songsheet/RynSongTypePage.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/document/KepDocHost.h"
#include "music/document/RynCreditSettings.h"
#include "music/events/RynSongParts.h"
#include "music/printpages/RynStaffPage.h"
#include "music/services/RynStyleManager.h"
#include "music/songdialogs/RynDeleteBarsDlg.h"
#include "music/songdialogs/RynInsertBarsDlg.h"
#include "music/songdialogs/RynPartSetupSheet.h"
#include "music/events/SegmentEventKinds.h"
#include "music/theory/RynFormulaSettings.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepRecordingDC.h"
#include "platform/ui/VrxApp.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

using songview::SongViewTest;

// Tests send these ids through Command(). The undo and redo commands go to the main window once
// the sheet has closed, so a whole visit to the sheet can be undone at once.
constexpr int kSongSetup = 59908;
constexpr int kSheetUndo = 57643;
constexpr int kSheetRedo = 57644;

// The parts as text: id, channel, mute, style, links.
std::string PartsText(const CRynSongSettings& settings)
{
    // One line goes out per part in stored order, so comparing two texts checks the order of the
    // parts as well as their fields. Ids and links are four hex digits. Controller state and note
    // range are not in the text, and tests that care about those read the record itself.
    std::string text;
    const CRynSongParts& parts = settings.GetParts();
    for (int i = 0; i < parts.GetCount(); ++i) {
        const RynPartRecord& part = *parts.GetAt(i);
        char line[160];
        // A line longer than 159 characters would be cut and lose its newline, so the style names
        // used with this helper have to stay short. The channel is printed as stored, counted from
        // 0: "channel 6" on the page reads ch5 here.
        std::snprintf(line, sizeof line, "%04X ch%d%s '%s' %04X/%04X/%04X\n", part.trackId, part.channel,
                      (part.stateFlags & RYN_PART_MUTED) != 0 ? " muted" : "", part.styleName.c_str(), part.firstLink,
                      part.secondLink, part.linkFlags);
        text += line;
    }
    return text;
}

QAbstractButton* Button(const QWidget& page, int id)
{
    // Gives null when the control is not a button. Click reports that as a test failure, but
    // callers that read isChecked or isEnabled straight from the result need an id that exists on
    // the page.
    return qobject_cast<QAbstractButton*>(KepGetDlgItem(&page, id));
}

// Fixture for driving the sheet. Tracks, Links and Click are public because the edit lambdas in
// the case tables reach them through a plain SongSheetTest reference, where protected members
// would not be accessible even from a derived test.
class SongSheetTest : public SongViewTest {
protected:
    // Opens Song Setup from its command and runs the body on the open sheet; the body closes it.
    void RunSongSetup(const std::function<void(CSongSheet&)>& body)
    {
        bool ran = false;
        // The sheet is modal, so Command does not return until it closes. The timer has to be
        // queued first; it fires inside the sheet's own event loop and runs the body there. The
        // locals captured by reference are still alive then, since this function is waiting in
        // Command.
        QTimer::singleShot(0, [&] {
            auto* sheet = dynamic_cast<CSongSheet*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr) << "Song Setup did not open";
            ran = true;
            body(*sheet);
            // A failed ASSERT in the body returns from the body alone and leaves the sheet open.
            // Cancelling it here ends the modal loop, without which Command would never return. A
            // body that closed the sheet itself skips this.
            if (QApplication::activeModalWidget() == sheet)
                sheet->PressButton(IDCANCEL);
        });
        EXPECT_TRUE(Command(kSongSetup));
        // A failed assertion inside the timer does not stop the test, so this flag is what shows
        // that the body was reached.
        EXPECT_TRUE(ran);
        KepDeliverPosted();
    }
    std::string SavedBytes(const char* name)
    {
        // Writes the song out under the given name and reads the file back. Two results that match
        // therefore agree on everything the file holds, which is far more than PartsText covers.
        const std::string path = Path(name);
        const std::string keep = Song().GetPath();
        EXPECT_TRUE(Song().DoSaveAs(path));
        const std::vector<char> bytes = songview::FileBytes(path);
        // Kept as a string so that binary content, zero bytes included, can be compared with ==.
        return std::string(bytes.begin(), bytes.end());
    }

public:
    CSongTrackPage& Tracks(CSongSheet& sheet)
    {
        // Switches the page on each call, so a test can go to a page and use its controls in one
        // expression. Loops over several clicks call it again for each of them.
        sheet.SetActivePage(sheet.GetPageIndex(sheet.GetTrackPage()));
        return *sheet.GetTrackPage();
    }
    CSongLinkPage& Links(CSongSheet& sheet)
    {
        sheet.SetActivePage(sheet.GetPageIndex(sheet.GetLinkPage()));
        return *sheet.GetLinkPage();
    }
    static void Click(QWidget* widget)
    {
        // On a null widget this returns from Click only; the calling test goes on with the failure
        // recorded.
        ASSERT_NE(widget, nullptr);
        // A check box reacts only over its box and text, so a click in the middle of a wide one
        // could land on empty space. Four pixels in from the left edge at half height hits the
        // box, and also the start of a label.
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(4, widget->height() / 2));
        // Lets messages posted by the click run before returning, so the caller can look at the
        // result at once.
        KepDeliverPosted();
    }
};

TEST_F(SongSheetTest, SongSetupIsEnabledAndOpensOnTracksOrOnStaffFromTheStaffView)
{
    Start();
    OpenFixtureSong();
    EXPECT_TRUE(Enabled(kSongSetup));
    RunSongSetup([](CSongSheet& sheet) {
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Song Setup"));
        EXPECT_EQ(sheet.GetActivePage(), sheet.GetTrackPage());
        EXPECT_FALSE(sheet.IsWizardForm());
    });
    // The same command starts on a different page depending on the zone in front when it runs, so
    // the zone has to be selected before the sheet opens.
    ASSERT_TRUE(View().SelectZone(203));
    RunSongSetup([](CSongSheet& sheet) { EXPECT_EQ(sheet.GetActivePage(), sheet.GetStaffPage()); });
}

// Each edit through the page's controls, then OK: the song's parts afterwards, one undo step,
// and undo gives the saved song back byte for byte.
TEST_F(SongSheetTest, EditsOnTheTracksAndLinksPagesAreOneUndoStep)
{
    // The edit takes the fixture and the sheet as arguments, so the table can be built before any
    // sheet exists. The expected text lists all the parts, not just the edited one, which also
    // catches an edit that spills over to a neighbour.
    struct Case {
        const char* name;
        std::function<void(SongSheetTest&, CSongSheet&)> edit;
        std::string parts;
        int tracks;
    };
    // The fixture's parts, in layout order, with the product's default links.
    const std::string lyrics = "0600 ch128 '' 0000/0400/0088\n";
    // The last three numbers are the first link, the second link and the link flags. Here there is
    // no first link, the second points to part 0300, and the flags are 0008.
    const std::string melody = "0400 ch0 '' 0000/0300/0008\n";
    const std::string riff = "0401 ch1 '' 0000/0300/0008\n";
    // Both links point to part 0100. When that part is left out the links and flags all fall to
    // 0000, so that case spells out its own line instead of using this one.
    const std::string scales = "0300 ch128 '' 0100/0100/0808\n";
    const std::string chords = "0100 ch128 '' 0000/0000/0000\n";
    const std::string rhythm = "0200 ch2 '' 0100/0100/8008\n";
    const std::string bass = "0402 ch3 '' 0000/0300/0008\n";
    const std::string drums = "0500 ch9 '' 0000/0000/0000\n";
    // The fixture has eight parts. Leaving one out gives 7 tracks; leaving out Chords takes Rhythm
    // along and gives 6; the mute, channel and link edits keep all 8.
    const std::vector<Case> cases = {
        {"leave out Riff",
         [](SongSheetTest& t, CSongSheet& s) { t.Click(Button(t.Tracks(s), 27662)); },
         lyrics + melody + scales + chords + rhythm + bass + drums, 7},
        {"leave out Chords takes Rhythm too",
         [](SongSheetTest& t, CSongSheet& s) { t.Click(Button(t.Tracks(s), 27651)); },
         lyrics + melody + riff + "0300 ch128 '' 0000/0000/0000\n" + bass + drums, 6},
        {"a click on the Bass label leaves it out",
         [](SongSheetTest& t, CSongSheet& s) { t.Click(KepGetDlgItem(&t.Tracks(s), 27660)); },
         lyrics + melody + riff + scales + chords + rhythm + drums, 7},
        {"mute Rhythm",
         [](SongSheetTest& t, CSongSheet& s) { t.Click(t.Tracks(s).GetMuteLamp(5)); },
         lyrics + melody + riff + scales + chords + "0200 ch2 muted '' 0100/0100/8008\n" + bass + drums, 8},
        {"Bass on channel 6",
         [](SongSheetTest& t, CSongSheet& s) {
             CKepComboBox* combo = t.Tracks(s).GetChannelCombo(6);
             // Looks the entry up by its stored value, not by its text or position. Stored
             // channels count from 0, so the choice called channel 6 has the value 5 and the part
             // then reads ch5.
             combo->setCurrentIndex(combo->findData(5));
             // Setting the index from code does not emit activated, which Qt keeps for a choice
             // made by the user. Emitting it by hand lets the page treat this as such a choice.
             emit combo->activated(combo->currentIndex());
         },
         lyrics + melody + riff + scales + chords + rhythm + "0402 ch5 '' 0000/0300/0008\n" + drums, 8},
        {"Melody no longer shows the scales",
         [](SongSheetTest& t, CSongSheet& s) { t.Click(Button(t.Links(s), 27707)); },
         lyrics + "0400 ch0 '' 0000/0000/0000\n" + riff + scales + chords + rhythm + bass + drums, 8},
        {"Riff reharmonizes and Bass no longer shows the scales, by their labels",
         [](SongSheetTest& t, CSongSheet& s) {
             // Of these two clicks one adds a link and one removes one. Riff goes from
             // 0000/0300/0008 to 0300/0300/0808: the first link adds 0800 to the flags and the
             // second link keeps its 0008. Bass loses its single link and falls to all zeros.
             t.Click(KepGetDlgItem(&t.Links(s), 27725));
             t.Click(KepGetDlgItem(&t.Links(s), 27719));
         },
         lyrics + melody + "0401 ch1 '' 0300/0300/0808\n" + scales + chords + rhythm + "0402 ch3 '' 0000/0000/0000\n"
             + drums,
         8},
    };
    Start();
    OpenFixtureSong();
    // The expected texts are built from these lines, so a fixture that differs stops the test here
    // instead of failing every case below.
    ASSERT_EQ(PartsText(Song().GetSongSettings()),
              lyrics + melody + riff + scales + chords + rhythm + bass + drums);
    const std::string before = SavedBytes("before.vrs");
    // The cases share one open song. The undo at the end of a round puts the song back, so the
    // next edit starts from the same parts; a round that fails to undo would upset those after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Read again in each round, because the count is compared with its value just before this
        // edit and not with a fixed number.
        const int steps = Song().GetUndoManager().GetCount(true);
        RunSongSetup([&](CSongSheet& sheet) {
            c.edit(*this, sheet);
            sheet.PressButton(IDOK);
        });
        EXPECT_EQ(PartsText(Song().GetSongSettings()), c.parts);
        // The tracks of the section have to follow the parts, so this checks that OK reached the
        // music itself and not just the settings.
        EXPECT_EQ(Section().GetTrackCount(), c.tracks);
        EXPECT_EQ(Song().GetUndoManager().GetCount(true), steps + 1);
        EXPECT_TRUE(Command(kSheetUndo));
        // Comparing the files shows that undo restored the whole song, including anything the
        // parts text leaves out.
        EXPECT_EQ(SavedBytes("after.vrs"), before);
    }
}

TEST_F(SongSheetTest, ChordAndScaleTypesChangedInSongSetupUndoAndRedoWithTheStep)
{
    Start();
    OpenFixtureSong();
    // With no chord type to rename, the edit below would be skipped and the test would have
    // nothing to undo.
    ASSERT_GT(Song().GetSongFormulas(true).GetCount(), 0) << "the fixture song names chord types";
    const std::string chordName = Song().GetSongFormulas(true).GetAt(0)->GetName();
    const std::string before = SavedBytes("before.vrs");
    RunSongSetup([](CSongSheet& sheet) {
        // Chord types are changed first, then scale types, both on the sheet. One OK must carry
        // both lists into a single step, since one undo below has to bring the original file back.
        for (const bool chords : {true, false}) {
            CRynFormulaSettings& formulas = sheet.GetFormulas(chords);
            // A list may be empty, the scale types for instance, and then there is no entry 0 to
            // copy.
            if (formulas.GetCount() == 0)
                continue;
            CRynFormula renamed;
            // The new entry starts as a copy of the old one, so only its name differs once it is
            // put back in the same place.
            renamed.Copy(*formulas.GetAt(0));
            renamed.SetName(renamed.GetName() + " edited");
            formulas.SetAt(0, &renamed);
        }
        sheet.PressButton(IDOK);
    });
    EXPECT_EQ(Song().GetSongFormulas(true).GetAt(0)->GetName(), chordName + " edited");
    const std::string after = SavedBytes("after.vrs");
    // Guards the comparisons that follow: if the edit did not reach the file, the undone and
    // redone files would match for the wrong reason.
    ASSERT_NE(after, before);
    EXPECT_TRUE(Command(kSheetUndo));
    EXPECT_EQ(Song().GetSongFormulas(true).GetAt(0)->GetName(), chordName);
    EXPECT_EQ(SavedBytes("undone.vrs"), before);
    // Redo is checked against the file saved right after OK, so it must bring back the renamed
    // types exactly and not merely change something.
    EXPECT_TRUE(Command(kSheetRedo));
    EXPECT_EQ(SavedBytes("redone.vrs"), after);
}

TEST_F(SongSheetTest, CancelAndEscapeChangeNothingAndApplyThenCancelKeepsTheApplied)
{
    Start();
    OpenFixtureSong();
    const std::string before = PartsText(Song().GetSongSettings());
    const int steps = Song().GetUndoManager().GetCount(true);
    // The two ways of giving up are tried with different edits, a part left out and then a mute.
    // The parts and the undo count are compared once after both, so a leak from either shows.
    RunSongSetup([this](CSongSheet& sheet) {
        Click(Button(Tracks(sheet), 27662));
        sheet.PressButton(IDCANCEL);
    });
    RunSongSetup([this](CSongSheet& sheet) {
        Click(Tracks(sheet).GetMuteLamp(1));
        QTest::keyClick(&sheet, Qt::Key_Escape);
    });
    EXPECT_EQ(PartsText(Song().GetSongSettings()), before);
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), steps);
    RunSongSetup([this](CSongSheet& sheet) {
        Click(Button(Tracks(sheet), 27662));
        // Apply has to be tested with the sheet still open: the lookup of part 0x0401 in the song,
        // not in the sheet's copy, shows that the change went through before any button closed the
        // sheet.
        ASSERT_TRUE(sheet.PressButton(ID_APPLY_NOW));
        EXPECT_EQ(sheet.GetApplyCount(), 1);
        EXPECT_EQ(Song().GetSongSettings().GetParts().Lookup(0x0401), nullptr) << "Apply reached the song";
        EXPECT_EQ(sheet.GetButton(IDCANCEL)->text(), QStringLiteral("Close")) << "Cancel reads Close after Apply";
        EXPECT_EQ(sheet.GetButton(IDOK)->text(), QStringLiteral("OK"));
        // After Apply this button closes the sheet and takes nothing back. The undo count below
        // goes up by exactly one, so closing adds no second step.
        EXPECT_TRUE(sheet.PressButton(IDCANCEL));
        EXPECT_FALSE(sheet.isVisible());
    });
    EXPECT_EQ(Song().GetSongSettings().GetParts().Lookup(0x0401), nullptr) << "Close keeps what was applied";
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), steps + 1);
}

// The include rules of the Tracks page, on the sheet's working copy.
TEST_F(SongSheetTest, TracksPageKeepsChordsWithRhythmAndNeverLeavesTheSongEmpty)
{
    struct Case {
        const char* name;
        std::vector<uint16_t> parts;
        // A click toggles the box, so the same row leaves a part out or brings it in depending on
        // whether the case starts with it.
        std::vector<int> clicks; // include boxes by row
        std::vector<uint16_t> after;
    };
    // Rows 1, 4, 5 and 7 are Melody, Chords, Rhythm and Drums. With only 0100 and 0200 present,
    // unchecking row 4 would take both and leave nothing, so both stay. With 0400 there as well
    // the same click leaves {0400}. Checking row 1 puts 0400 in front of 0100, not at the end.
    const std::vector<Case> cases = {
        {"only Chords and Rhythm: unchecking Chords is undone", {0x0100, 0x0200}, {4}, {0x0100, 0x0200}},
        {"only Chords and Rhythm: unchecking Rhythm is undone", {0x0100, 0x0200}, {5}, {0x0100, 0x0200}},
        {"with Melody: unchecking Chords takes Rhythm", {0x0400, 0x0100, 0x0200}, {4}, {0x0400}},
        {"the last part stays", {0x0500}, {7}, {0x0500}},
        {"checking Rhythm brings Chords", {0x0500}, {5}, {0x0100, 0x0200, 0x0500}},
        {"Melody added in layout order", {0x0100, 0x0200}, {1}, {0x0400, 0x0100, 0x0200}},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the parts of the song directly, so no fixture song is needed. The
        // section is refreshed from the new parts before the views are told, since they would
        // otherwise be told of tracks that do not match yet.
        Song().GetSongSettings().CreateLayoutParts(c.parts);
        Song().GetSections().RefreshSection(0, Song().GetSongSettings(), KEP_NONE, nullptr);
        // The views hear of the new layout as they do after any change of the song's structure.
        KepGetDocHost()->SendAppCommand(kRynNoticeSongStructure, false);
        RunSongSetup([&](CSongSheet& sheet) {
            for (int row : c.clicks)
                Click(Button(Tracks(sheet), CSongTrackPage::kRows[size_t(row)].include));
            // The ids are compared as an ordered list, so a part brought back in the wrong place
            // fails as surely as a missing one.
            std::vector<uint16_t> ids;
            sheet.GetSongSettings().GetParts().GetIds(ids);
            EXPECT_EQ(ids, c.after);
            // All rows are checked, not just the clicked ones, because a click may change a second
            // part or be taken back. The box and the set-up button must both agree with the parts
            // the sheet holds.
            for (int row = 0; row < CSongTrackPage::kRowCount; ++row) {
                const bool present = sheet.GetSongSettings().GetParts().Lookup(CSongTrackPage::kRows[size_t(row)].trackId);
                EXPECT_EQ(Button(*sheet.GetTrackPage(), CSongTrackPage::kRows[size_t(row)].include)->isChecked(), present)
                    << row;
                // isVisibleTo asks whether the button would show if the page did, so the answer
                // does not depend on the state of the windows around it.
                EXPECT_EQ(sheet.GetTrackPage()->GetSetupButton(row)->isVisibleTo(sheet.GetTrackPage()), present) << row;
            }
            // Cancelling keeps the clicks out of the song; the next case sets its own parts
            // anyway.
            sheet.PressButton(IDCANCEL);
        });
    }
}

// A part set up from the Tracks page without visiting its Note Range tab keeps its range.
TEST_F(SongSheetTest, TrackSetupOkKeepsTheNoteRangeOfThePart)
{
    Start();
    OpenFixtureSong();
    // This is part 0x0401, the one on row 2 whose set-up button is clicked below. Its range is
    // copied into locals because OK on the sheet may replace the record this pointer refers to.
    const RynPartRecord* melody = Song().GetSongSettings().GetParts().Lookup(0x0401);
    ASSERT_NE(melody, nullptr);
    const uint32_t type = melody->rangeSetting.GetType();
    const uint8_t lowest = melody->rangeSetting.GetByte(0);
    const uint8_t highest = melody->rangeSetting.GetByte(1);
    ASSERT_EQ(type, RYN_SEG_NOTE_RANGE);
    bool sheetOpened = false;
    RunSongSetup([&](CSongSheet& sheet) {
        // The set-up button opens a second modal sheet on top of the first, and the click returns
        // only when that one closes. Its timer is therefore queued before the click, in the same
        // way as for the outer sheet.
        QTimer::singleShot(0, [&] {
            auto* part = dynamic_cast<CRynPartSetupSheet*>(QApplication::activeModalWidget());
            ASSERT_NE(part, nullptr);
            sheetOpened = true;
            part->PressButton(IDOK);
        });
        Click(Tracks(sheet).GetSetupButton(2));
        sheet.PressButton(IDOK);
    });
    ASSERT_TRUE(sheetOpened);
    // The part is looked up again after OK, so the values come from the song as it is now and not
    // through the earlier pointer.
    melody = Song().GetSongSettings().GetParts().Lookup(0x0401);
    ASSERT_NE(melody, nullptr);
    EXPECT_EQ(melody->rangeSetting.GetType(), type);
    EXPECT_EQ(melody->rangeSetting.GetByte(0), lowest);
    EXPECT_EQ(melody->rangeSetting.GetByte(1), highest);
}

TEST_F(SongSheetTest, AnUncheckedPartComesBackWithEverythingItHad)
{
    Start();
    OpenFixtureSong();
    RunSongSetup([this](CSongSheet& sheet) {
        CSongTrackPage& page = Tracks(sheet);
        Click(page.GetMuteLamp(6));
        CKepComboBox* channel = page.GetChannelCombo(6);
        channel->setCurrentIndex(channel->findData(11));
        emit channel->activated(channel->currentIndex());
        // Taken after the mute and channel edits, so the part has to come back with what was
        // changed in this visit and not with what the song was opened with.
        const std::string edited = PartsText(sheet.GetSongSettings());
        // A copy, because the record it is read from is gone once the box is unchecked.
        const CKepEventState setup(sheet.GetSongSettings().GetParts().Lookup(0x0402)->controllerState);
        Click(Button(page, 27653));
        EXPECT_EQ(sheet.GetSongSettings().GetParts().Lookup(0x0402), nullptr);
        // The row's controls are hidden with the part. Checking the box again must fill them from
        // the restored part, which the lamp and channel checks below confirm.
        EXPECT_FALSE(page.GetChannelCombo(6)->isVisibleTo(&page));
        Click(Button(page, 27653));
        EXPECT_EQ(PartsText(sheet.GetSongSettings()), edited);
        EXPECT_TRUE(page.GetMuteLamp(6)->IsLit());
        EXPECT_EQ(page.GetChannelCombo(6)->currentData().toInt(), 11);
        // PartsText does not cover controller state, so it is compared separately, by the number
        // of its events.
        EXPECT_EQ(sheet.GetSongSettings().GetParts().Lookup(0x0402)->controllerState.GetCount(), setup.GetCount());
        sheet.PressButton(IDCANCEL);
    });
}

TEST_F(SongSheetTest, TracksPageCombosFillTheirRowBandAndTheOtherControlsSitOnItsMiddle)
{
    Start();
    OpenFixtureSong();
    RunSongSetup([this](CSongSheet& sheet) {
        CSongTrackPage& page = Tracks(sheet);
        // The label's middle stands for the middle of its row, and the band edges are worked out
        // from neighbouring labels.
        const auto centre = [&page](int row) {
            return KepGetDlgItem(&page, CSongTrackPage::kRows[size_t(row)].label)->geometry().center().y();
        };
        // The first and last rows are left out because a band needs a label on both sides to give
        // its edges.
        for (int row = 1; row + 1 < CSongTrackPage::kRowCount; ++row) {
            SCOPED_TRACE(row);
            // An edge lies halfway between two label centres. With centres at 20, 40 and 60 the
            // band runs from 30 to 50, so a combo must start at 31 and be 18 high.
            const int top = (centre(row - 1) + centre(row)) / 2;
            const int bottom = (centre(row) + centre(row + 1)) / 2;
            // Inside the band's frame lines: from the line below its top to the line above its bottom.
            for (QWidget* combo : {static_cast<QWidget*>(page.GetChannelCombo(row)), static_cast<QWidget*>(page.GetStyleCombo(row))})
                if (combo != nullptr) {
                    EXPECT_EQ(combo->y(), top + 1);
                    EXPECT_EQ(combo->height(), bottom - top - 2);
                }
            // Some rows lack some of these controls and the page returns null for them. The others
            // may be one pixel off the middle, since both centres are rounded to whole pixels.
            for (QWidget* control : {static_cast<QWidget*>(page.GetMuteLamp(row)), static_cast<QWidget*>(page.GetSetupButton(row)),
                                     static_cast<QWidget*>(page.GetTestButton(row))})
                if (control != nullptr)
                    EXPECT_LE(std::abs(control->geometry().center().y() - (top + bottom) / 2), 1);
        }
        sheet.PressButton(IDCANCEL);
    });
}

TEST_F(SongSheetTest, ALockedSongShowsItsIncludeAndLinkBoxesDisabled)
{
    Start();
    OpenFixtureSong();
    // Set on the song before the sheet opens, so the pages are built with the lock already in
    // place.
    Song().GetSongSettings().protectionFlags = RYN_PROTECT_LOCK_STRUCTURE;
    RunSongSetup([this](CSongSheet& sheet) {
        CSongTrackPage& tracks = Tracks(sheet);
        for (const auto& row : CSongTrackPage::kRows) {
            EXPECT_FALSE(Button(tracks, row.include)->isEnabled());
            EXPECT_FALSE(KepGetDlgItem(&tracks, row.label)->isEnabled());
        }
        // In an unlocked song a click on this label leaves Bass out, so the part still being there
        // shows that the lock stops labels as well as boxes.
        Click(KepGetDlgItem(&tracks, 27660));
        EXPECT_NE(sheet.GetSongSettings().GetParts().Lookup(0x0402), nullptr) << "a locked label does nothing";
        CSongLinkPage& links = Links(sheet);
        for (const auto& option : CSongLinkPage::kOptions) {
            // Locking disables the link boxes without hiding them. All the options can be expected
            // to show because the fixture has all eight parts.
            EXPECT_TRUE(Button(links, option.check)->isVisibleTo(&links));
            EXPECT_FALSE(Button(links, option.check)->isEnabled());
        }
        // The flags between these two parts are read before the click and compared after it, so
        // the test does not depend on their actual value.
        const uint16_t flags = sheet.GetSongSettings().GetParts().GetLinkFlags(0x0300, 0x0400);
        Click(KepGetDlgItem(&links, 27717));
        EXPECT_EQ(sheet.GetSongSettings().GetParts().GetLinkFlags(0x0300, 0x0400), flags);
        sheet.PressButton(IDCANCEL);
    });
}


// Which style boxes the Tracks page lets the user change: with one style for the song only the
// first style-driven part's; with a style per part every one; none with the set-up locked; a
// style file shows neither its style boxes, its test buttons nor the Style heading.
TEST_F(SongSheetTest, TracksPageStyleBoxesFollowTheSongsStyleOptions)
{
    struct Case {
        const char* name;
        bool ownStyles;
        uint32_t protection;
        bool isStyle;
        std::vector<int> enabled; // rows whose style box can be changed
    };
    // Rows 1, 2, 5, 6 and 7 are the style-driven ones. With one style for the song only row 1 can
    // change it; with a style for each part all five can. The locked case also has own styles
    // switched on, so its empty list is due to the lock alone.
    const std::vector<Case> cases = {
        {"one style for the song", false, 0, false, {1}},
        {"a style for each part", true, 0, false, {1, 2, 5, 6, 7}},
        {"set-up locked", true, RYN_PROTECT_PREVENT_EDITING, false, {}},
        {"a style file", false, 0, true, {}},
    };
    Start();
    OpenFixtureSong();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRynSongSettings& settings = Song().GetSongSettings();
        // All three settings are written in each round, so nothing carries over from the case
        // before.
        settings.SetStyleFlag(CRynSongSettings::kApplyToEachTrack, c.ownStyles);
        settings.protectionFlags = c.protection;
        settings.isStyle = c.isStyle;
        RunSongSetup([&](CSongSheet& sheet) {
            CSongTrackPage& page = Tracks(sheet);
            for (int row = 0; row < CSongTrackPage::kRowCount; ++row) {
                CKepValueComboBox* style = page.GetStyleCombo(row);
                if (style == nullptr)
                    continue;
                EXPECT_EQ(style->isVisibleTo(&page), !c.isStyle) << row;
                EXPECT_EQ(page.GetTestButton(row)->isVisibleTo(&page), !c.isStyle) << row;
                // With the boxes hidden there is nothing for the user to change, so whether they
                // are enabled is not checked for a style file.
                if (c.isStyle)
                    continue;
                const bool enabled = std::find(c.enabled.begin(), c.enabled.end(), row) != c.enabled.end();
                EXPECT_EQ(style->isEnabled(), enabled) << row;
            }
            EXPECT_EQ(KepGetDlgItem(&page, 27685)->isVisibleTo(&page), !c.isStyle);
            sheet.PressButton(IDCANCEL);
        });
    }
}
// A part whose style is not installed shows the name it has, wherever the name sorts among the
// installed styles, and keeps it when another part is changed on the page.
TEST_F(SongSheetTest, TracksPageKeepsAStyleThatIsNotInstalled)
{
    Start();
    OpenFixtureSong();
    CRynSongSettings& settings = Song().GetSongSettings();
    // Lets rows 1 and 2 each have a style of their own, so two missing names can be tried in one
    // visit.
    settings.SetStyleFlag(CRynSongSettings::kApplyToEachTrack, true);
    // One name starts with A and the other with Z, so a lookup that lands on a neighbouring
    // installed style would be seen at either end of the list.
    const std::vector<std::pair<int, std::string>> missing = {{1, "Aardvark Stomp"}, {2, "Zydeco Nights"}};
    for (const auto& [row, name] : missing)
        settings.GetParts().Lookup(CSongTrackPage::kRows[size_t(row)].trackId)->styleName = name;
    RunSongSetup([&](CSongSheet& sheet) {
        CSongTrackPage& page = Tracks(sheet);
        for (const auto& [row, name] : missing)
            EXPECT_EQ(page.GetStyleCombo(row)->GetValueText(), name) << row;
        // Muting row 6 makes the page record a change to a different part, the moment at which a
        // missing name could be lost or swapped for an installed one.
        Click(page.GetMuteLamp(6));
        for (const auto& [row, name] : missing)
            EXPECT_EQ(sheet.GetSongSettings().GetParts().Lookup(CSongTrackPage::kRows[size_t(row)].trackId)->styleName,
                      name)
                << row;
        sheet.PressButton(IDCANCEL);
    });
}

// The rows the Links page shows for a set of parts, and the diagram drawn for them.
TEST_F(SongSheetTest, LinksPageShowsTheRowsAndArrowsOfPresentPairsOnly)
{
    struct Case {
        const char* name;
        std::vector<uint16_t> parts;
        std::vector<int> shown; // rows of the options table
        std::vector<int> checked;
        int arrows;
        bool emptyText;
        const char* golden;
    };
    // A pair of parts can have several options but gets one arrow. Chords, Rhythm and Scales show
    // four options with three checked, yet draw two arrows, one per linked pair. Drums alone have
    // no options and get the notice.
    const std::vector<Case> cases = {
        {"Chords and Rhythm", {0x0100, 0x0200}, {5}, {5}, 1, false, nullptr},
        {"Chords, Rhythm and Scales", {0x0300, 0x0100, 0x0200}, {2, 3, 4, 5}, {3, 4, 5}, 2, false, nullptr},
        {"drums only", {0x0500}, {}, {}, 0, true, nullptr},
        {"every part", {0x0600, 0x0400, 0x0401, 0x0300, 0x0100, 0x0200, 0x0402, 0x0500},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {0, 1, 3, 4, 5, 6, 8, 10}, 6, false, "../app/song_links_diagram"},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Song().GetSongSettings().CreateLayoutParts(c.parts);
        Song().GetSections().RefreshSection(0, Song().GetSongSettings(), KEP_NONE, nullptr);
        // The views hear of the new layout as they do after any change of the song's structure.
        KepGetDocHost()->SendAppCommand(kRynNoticeSongStructure, false);
        RunSongSetup([&](CSongSheet& sheet) {
            CSongLinkPage& page = Links(sheet);
            std::vector<int> shown, checked;
            for (int row = 0; row < int(CSongLinkPage::kOptions.size()); ++row) {
                const auto& option = CSongLinkPage::kOptions[size_t(row)];
                if (Button(page, option.check)->isVisibleTo(&page)) {
                    shown.push_back(row);
                    EXPECT_TRUE(KepGetDlgItem(&page, option.label)->isVisibleTo(&page));
                }
                // Checked boxes are collected whether or not they show, so a box left checked on a
                // hidden row would appear in the list and fail the case.
                if (Button(page, option.check)->isChecked())
                    checked.push_back(row);
            }
            EXPECT_EQ(shown, c.shown);
            EXPECT_EQ(checked, c.checked);
            // The recorder keeps the drawing calls instead of painting, so arrows can be counted
            // as Polygon calls and texts read back with their fonts.
            KepRecordingDC dc(page.width(), page.height());
            page.DrawDiagram(dc);
            EXPECT_EQ(int(dc.CallsOf("Polygon").size()), c.arrows);
            const auto texts = dc.CallsOf("DrawText");
            // The notice has to be the only text. A diagram that drew part names along with it
            // would not count as empty.
            const bool empty = texts.size() == 1 && texts.front().text == "(currently no linkable parts)";
            EXPECT_EQ(empty, c.emptyText);
            // Boxes and texts in the large interface font: bold for the parts, plain for the notice.
            const QFont large = VrxGetAppFont(true, true);
            for (const auto& text : texts) {
                EXPECT_EQ(text.font.faceName, large.family().toStdString()) << text.text;
                // A negative height in a GDI font means the height of the characters themselves,
                // which matches Qt's pixel size; a positive one would include internal leading.
                EXPECT_EQ(text.font.height, -QFontInfo(large).pixelSize()) << text.text;
                EXPECT_EQ(text.font.weight, c.emptyText ? FW_NORMAL : FW_BOLD) << text.text;
            }
            if (c.golden != nullptr) {
                QImage picture(page.size(), QImage::Format_RGB32);
                // A new QImage holds undefined pixels, so the background is filled before anything
                // is drawn on it.
                picture.fill(QColor(240, 240, 240));
                {
                    // The inner block ends the painter before the picture is compared, so that all
                    // the drawing has reached the image.
                    KepPainterDC painter(picture);
                    page.DrawDiagram(painter);
                }
                EXPECT_TRUE(MatchesGolden(picture, c.golden, 24, 600));
            }
            sheet.PressButton(IDCANCEL);
        });
    }
}

} // namespace

namespace {

using songview::SongViewTest;

// The song keeps its texts in Windows-1252: a title typed with Greek and CJK letters keeps its
// accented letters and euro sign, and the letters it could only keep as "?" are refused as typed.
TEST_F(SongSheetTest, ATitleTypedOnTheCreditsPageKeepsOnlyWhatTheSongCanHold)
{
    Start();
    OpenFixtureSong();
    RunSongSetup([](CSongSheet& sheet) {
        sheet.SetActivePage(sheet.GetPageIndex(sheet.GetCreditPage()));
        KepDeliverPosted();
        auto* title = qobject_cast<QLineEdit*>(KepGetDlgItem(sheet.GetCreditPage(), 11555));
        ASSERT_NE(title, nullptr);
        // The fixture song takes its file name as title: unchecking Use Filename gives it one.
        SongSheetTest::Click(Button(*sheet.GetCreditPage(), 11618));
        ASSERT_TRUE(title->isEnabled());
        title->setFocus();
        // With everything selected, the first letter typed replaces the old title, so nothing of
        // it remains in the expected text.
        title->selectAll();
        // Goes by whole code points, so a letter that needs two UTF-16 units would still arrive as
        // one key press.
        for (const char32_t letter : QString::fromUtf8("Café Ωμέγα 日本€").toUcs4()) {
            const QString text = QString::fromUcs4(&letter, 1);
            // The letter travels as the event's text, with no real key code, because these
            // characters have no key of their own. The events are sent and not posted, so each is
            // handled before the next is made.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
            QApplication::sendEvent(title, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
            QApplication::sendEvent(title, &release);
        }
        // The two spaces are those on either side of the Greek word. Its letters and the two CJK
        // ones are refused, which leaves "Café", two spaces and the euro sign.
        EXPECT_EQ(title->text(), QString::fromUtf8("Café  €"));
        // Moving the focus to another control ends the edit in the title field before OK is
        // pressed.
        KepGetDlgItem(sheet.GetCreditPage(), 11619)->setFocus();
        KepDeliverPosted();
        sheet.PressButton(IDOK);
    });
    // In Windows-1252 é is the byte E9 and the euro sign is 80, so each takes one byte in the
    // song.
    EXPECT_EQ(Song().GetCredits().GetTitle(), "Caf\xE9  \x80");
}

// File New through the wizard: Type (a standard song), Tracks (Riff left out), Credits.
TEST_F(SongSheetTest, NewSongWizardMakesTheChosenSongAndCancelKeepsTheOpenOne)
{
    Start();
    OpenFixtureSong();
    // With this off, File New opens the wizard, which the timers below rely on finding as the
    // active modal window.
    app_->plainNew = false;
    const std::string path = Song().GetPath();
    QTimer::singleShot(0, [] {
        auto* sheet = dynamic_cast<CSongSheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        EXPECT_TRUE(sheet->IsWizardForm());
        sheet->PressButton(IDCANCEL);
    });
    ASSERT_TRUE(Command(kKepCmdFileNew));
    EXPECT_EQ(Song().GetPath(), path) << "Cancel keeps the open song";

    std::vector<std::string> captions;
    QTimer::singleShot(0, [&captions] {
        auto* sheet = dynamic_cast<CSongSheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        // Posted messages are delivered after the sheet opens and after each step, so the caption
        // and page read next belong to the current step.
        KepDeliverPosted();
        captions.push_back(sheet->windowTitle().toStdString());
        // The type has to be chosen before Next, because the parts offered on the Tracks page
        // depend on it. Row 0 is the standard song.
        sheet->GetTypePage()->GetTypeList()->setCurrentRow(0);
        KepDeliverPosted();
        ASSERT_TRUE(sheet->PressButton(ID_WIZNEXT));
        KepDeliverPosted();
        captions.push_back(sheet->windowTitle().toStdString());
        EXPECT_EQ(sheet->GetActivePage(), sheet->GetTrackPage());
        Click(Button(*sheet->GetTrackPage(), 27662));
        ASSERT_TRUE(sheet->PressButton(ID_WIZNEXT));
        KepDeliverPosted();
        captions.push_back(sheet->windowTitle().toStdString());
        // The Details grid offers the four standard credits, the copyright year filled in.
        EXPECT_EQ(sheet->GetCreditPage()->GetGrid()->GetRowCount(), 4);
        // Credit 40 holds the year, so four characters are expected. The digits are not compared,
        // since they change with the date of the run.
        EXPECT_EQ(sheet->GetCreditSettings().GetCreditText(40).size(), 4u);
        EXPECT_TRUE(sheet->PressButton(ID_WIZFINISH));
        // Finish may be refused and leave the wizard up; cancelling it then lets the File New
        // command return.
        if (QApplication::activeModalWidget() == sheet)
            sheet->PressButton(IDCANCEL);
    });
    ASSERT_TRUE(Command(kKepCmdFileNew));
    KepDeliverPosted();
    EXPECT_EQ(captions, (std::vector<std::string>{"New Song  -  Step 1 of 3  -  Type",
                                                   "New Song  -  Step 2 of 3  -  Tracks",
                                                   "New Song  -  Step 3 of 3  -  Credits"}));
    EXPECT_TRUE(Song().GetPath().empty()) << "a new song";
    std::vector<uint16_t> ids;
    Song().GetSongSettings().GetParts().GetIds(ids);
    // Part 0x0401 is missing because its box was unchecked in step 2. The other five make the five
    // tracks checked next.
    EXPECT_EQ(ids, (std::vector<uint16_t>{0x0400, 0x0100, 0x0200, 0x0402, 0x0500}));
    EXPECT_EQ(Section().GetTrackCount(), 5);
    EXPECT_EQ(Section().GetBarCount(), 8) << "the standard song's eight bars";
    EXPECT_TRUE(Song().IsModified());
    std::vector<uint16_t> credits;
    Song().GetCredits().GetCreditNumbers(credits);
    EXPECT_EQ(credits, (std::vector<uint16_t>{10, 20, 30, 40}));
}

// Words taken into a new style song with a melody follow that melody: Show Melody and Snap to
// Notes are on, whatever other melody parts (a bass, a riff) the style brings.
TEST_F(SongSheetTest, NewSongWizardLinksTheWordsToTheMelodyTakenInWithThem)
{
    Start();
    // The folder is set and then read with Refresh before the wizard opens, so that the style type
    // has styles to offer.
    app_->GetStyleManager()->SetFolder(KES_STYLES_DIR);
    app_->GetStyleManager()->Refresh();
    app_->plainNew = false;
    QTimer::singleShot(0, [] {
        auto* sheet = dynamic_cast<CSongSheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        KepDeliverPosted();
        sheet->GetTypePage()->GetTypeList()->setCurrentRow(1);
        KepDeliverPosted();
        ASSERT_TRUE(sheet->PressButton(ID_WIZNEXT));
        KepDeliverPosted();
        ASSERT_EQ(sheet->GetActivePage(), sheet->GetTrackPage());
        const CRynSongParts& offered = sheet->GetSongSettings().GetParts();
        // These checks make sure the case is the intended one: neither the words nor the melody is
        // offered yet, but a bass is. A link made to the wrong melody part would then point to
        // 0x0402.
        ASSERT_EQ(offered.Lookup(0x0600), nullptr);
        ASSERT_EQ(offered.Lookup(0x0400), nullptr);
        ASSERT_NE(offered.Lookup(0x0402), nullptr) << "the style's bass, a part of the melody kind";
        // The words first, then the melody, top to bottom as the page lists them.
        Click(Button(*sheet->GetTrackPage(), 27648));
        // When the words were added there was no melody to link to, so the link to 0x0400 has to
        // be settled when the melody arrives.
        Click(Button(*sheet->GetTrackPage(), 27649));
        ASSERT_TRUE(sheet->PressButton(ID_WIZNEXT));
        KepDeliverPosted();
        EXPECT_TRUE(sheet->PressButton(ID_WIZFINISH));
        if (QApplication::activeModalWidget() == sheet)
            sheet->PressButton(IDCANCEL);
    });
    ASSERT_TRUE(Command(kKepCmdFileNew));
    KepDeliverPosted();
    const CRynSongParts& parts = Song().GetSongSettings().GetParts();
    ASSERT_NE(parts.Lookup(0x0600), nullptr);
    ASSERT_NE(parts.Lookup(0x0400), nullptr);
    EXPECT_EQ(parts.Lookup(0x0600)->secondLink, 0x0400);
    // The flags 0x0088 are 0x0080 and 0x0008 together, the same pair the fixture song has between
    // its words and melody.
    EXPECT_EQ(parts.GetLinkFlags(0x0400, 0x0600), 0x0088) << "Show Melody and Snap to Notes";
}

// What each bar of a track plays: the number of events its cells sound there, autostyle
// and repeat cells through their renderings.
std::vector<int> EventsPerBar(const CRynSection& section, int track)
{
    std::vector<int> counts(size_t(section.GetBarCount()), 0);
    // The rendering is owned here and freed on return. Counting in it, and not in the stored
    // cells, is what makes autostyle and repeat cells count as the events they sound.
    const std::unique_ptr<CRynSegment> played = section.RenderTrack(track);
    for (int e = 0; e < played->GetCount(); ++e) {
        const int bar = section.GetTimeline().FindBar(played->GetTime(e));
        // Events that fall outside the bars of the section are left out, which also keeps the
        // index within the vector.
        if (bar >= 0 && bar < section.GetBarCount())
            ++counts[size_t(bar)];
    }
    return counts;
}

// Runs one of the bar dialogs from its command and presses its OK button.
void RunBarsDialog(CKepFrame& frame, int command)
{
    bool ran = false;
    // The dialog is modal like the sheet, so pressing OK is queued before the command runs. Both
    // kinds of bar dialog are accepted, as the same helper serves inserting and deleting.
    QTimer::singleShot(0, [&ran] {
        auto* dialog = dynamic_cast<CKepDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dynamic_cast<CRynInsertBarsDlg*>(dialog) != nullptr
                    || dynamic_cast<CRynDeleteBarsDlg*>(dialog) != nullptr);
        ran = true;
        qobject_cast<QPushButton*>(dialog->GetDlgItem(IDOK))->click();
    });
    EXPECT_TRUE(frame.OnCmdMsg(command));
    EXPECT_TRUE(ran);
    KepDeliverPosted();
}

// A song of the New Song wizard's style type: inserting bars moves every track's cells
// right and the new bar plays its style like the others; deleting bars takes the bars out and
// the rest plays on. Nothing goes silent, and undo and redo give each state back.
TEST_F(SongSheetTest, BarsInsertedAndDeletedInAWizardStyleSongKeepEveryTrackPlaying)
{
    CKepFrame& frame = Start();
    app_->GetStyleManager()->SetFolder(KES_STYLES_DIR);
    app_->GetStyleManager()->Refresh();
    app_->plainNew = false;
    QTimer::singleShot(0, [] {
        auto* sheet = dynamic_cast<CSongSheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        KepDeliverPosted();
        // Row 1 is the style type. Both Next steps keep what the wizard offers, so the tracks come
        // from the style itself.
        sheet->GetTypePage()->GetTypeList()->setCurrentRow(1);
        KepDeliverPosted();
        ASSERT_TRUE(sheet->PressButton(ID_WIZNEXT));
        KepDeliverPosted();
        ASSERT_TRUE(sheet->PressButton(ID_WIZNEXT));
        KepDeliverPosted();
        EXPECT_TRUE(sheet->PressButton(ID_WIZFINISH));
        if (QApplication::activeModalWidget() == sheet)
            sheet->PressButton(IDCANCEL);
    });
    ASSERT_TRUE(Command(kKepCmdFileNew));
    KepDeliverPosted();
    CRynSection& section = Section();
    const int bars = section.GetBarCount();
    // The test inserts at the third bar and later deletes two bars from there, so at least four
    // are needed for a bar to be left after the cut.
    ASSERT_GE(bars, 4);
    // The song's first chord is a plain C: no bass note of its own ("Cmaj", not "Cmaj/C0").
    const auto* first = dynamic_cast<const CRynChordSegment*>(section.GetSegment(section.FindTrack(0x0100), 0));
    ASSERT_NE(first, nullptr);
    // MIDI notes end at 127, so 128 cannot be mistaken for a real bass note.
    EXPECT_EQ(first->GetBass(), 128);
    std::vector<int> styled;
    for (int track = 0; track < section.GetTrackCount(); ++track) {
        const CRynSegmentArray& array = *section.GetTrackArray(track);
        for (int i = 0; i < array.GetCount(); ++i)
            if (array.GetAt(i)->GetFillMode() == CRynSegment::kFillAutostyle) {
                // One autostyle cell is enough to count a track, and stopping there keeps it from
                // being listed twice.
                styled.push_back(track);
                break;
            }
    }
    ASSERT_GE(styled.size(), 3u) << "the style plays the tracks of a wizard song";
    // Entry k belongs to track styled[k]. The counts are taken before any change and serve both
    // the insert and the delete checks.
    std::vector<std::vector<int>> before;
    for (const int track : styled)
        before.push_back(EventsPerBar(section, track));
    const std::string textBefore = songview::SectionText(section);

    // One bar before the third bar.
    const int at = 2;
    Grid().SetSelection(section.CellAtBar(styled[0], at, false), kRynNoneCellRange, false);
    RunBarsDialog(frame, 59913);
    ASSERT_EQ(section.GetBarCount(), bars + 1);
    for (size_t k = 0; k < styled.size(); ++k) {
        SCOPED_TRACE("track " + std::to_string(styled[k]));
        const std::vector<int> after = EventsPerBar(section, styled[k]);
        for (int bar = 0; bar < bars; ++bar) {
            if (before[k][size_t(bar)] > 0) {
                // Bars before the new one keep their number and the rest move up by one: old bar 1
                // is still 1, old bar 2 is now 3. Bars that were silent before are not asked to
                // play.
                EXPECT_GT(after[size_t(bar < at ? bar : bar + 1)], 0) << "bar " << bar << " still plays";
            }
        }
        // A part that plays every bar (its style's rests aside) plays the new bar too.
        if (std::count(before[k].begin(), before[k].end(), 0) == 0) {
            // A track that had a silent bar may rest in the new one too, so only tracks without
            // any silent bar are held to this.
            EXPECT_GT(after[size_t(at)], 0) << "the new bar plays the style";
        }
    }
    const std::string textInserted = songview::SectionText(section);
    EXPECT_TRUE(Command(kSheetUndo));
    // The section is fetched again and compared as text, so undo has to restore the cells and not
    // just the number of bars.
    EXPECT_EQ(songview::SectionText(Section()), textBefore);
    EXPECT_TRUE(Command(kSheetRedo));
    EXPECT_EQ(songview::SectionText(Section()), textInserted);

    // The inserted bar and the one after it go again.
    Grid().SetSelection(section.CellAtBar(styled[0], at, false),
                        {section.GetTimeline().GetBarStart(at), 0, section.GetTimeline().GetBarStart(at + 2),
                         section.GetTrackCount() - 1},
                        false);
    RunBarsDialog(frame, 59914);
    // The selection runs from the start of bar 2 to the start of bar 4, which covers the inserted
    // bar and the old bar 2. From bars + 1 that leaves bars - 1.
    ASSERT_EQ(section.GetBarCount(), bars - 1);
    for (size_t k = 0; k < styled.size(); ++k) {
        SCOPED_TRACE("track " + std::to_string(styled[k]));
        const std::vector<int> after = EventsPerBar(section, styled[k]);
        for (int bar = 0; bar < bars; ++bar) {
            // Old bar 2 was deleted and is skipped. Measured against the song before the insert,
            // later bars have moved down by one, so old bar 3 is looked for at 2.
            if (bar != at && before[k][size_t(bar)] > 0) {
                EXPECT_GT(after[size_t(bar < at ? bar : bar - 1)], 0) << "bar " << bar << " still plays";
            }
        }
    }
}

} // namespace
