// The pattern page edits the sheet's copy of a chord or scale cell: the matrix, the root's
// spelling, repeat, a chord's bass (buttons, raise and lower, the bass list) and its voicing
// (Set Inversion, the pitch check list, the custom inversion dialog's answer).
#include "music/tools/dialogs/RynPatternPage.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepDropCtrl.h"
#include "framework/controls/KepDropHolder.h"
#include "framework/drawing/KepIcon.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/windows/KepPropertySheet.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynScaleSegment.h"
#include "music/theory/RynInverter.h"
#include "music/tools/dialogs/RynMarkedMatrixCtrl.h"
#include "music/tools/dialogs/RynPitchListBox.h"
#include "music/tracks/RynLinkContext.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "tests/music/tools/ToolTypeSets.h"
#include "tests/support/AssertCapture.h"
#include "tests/support/TestData.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

namespace {

// A pattern number joins a type in its high bits to a root in its low bits, counted in semitones
// from 1 for C. So 1 is C, 2 is C# or Db, and 6 is F, five semitones above C. A pattern of 0
// stands for no chord.
constexpr uint32_t kCMajor = chords::kMaj | 1;
constexpr uint32_t kFMajor = chords::kMaj | 6;
constexpr uint32_t kDbMajor = chords::kMaj | 2;
// Scales carry the root the same way, so adding 1 gives the same scale a semitone higher; the
// scale page test uses 0xAD500002 for that.
constexpr uint32_t kCMajorScale = 0xAD500001;

// Writes the segment out as text, so that a test can compare its state before and after an edit
// instead of picking single fields.
std::string Text(const CRynSegment& segment)
{
    std::string text;
    segment.ToText(text);
    return text;
}

// A chord or scale page in a sheet, over a cell of one bar at 480 ticks a quarter.
class PatternPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KepForms::SetFolders({ std::string(KES_TEST_DATA) + "/../../app/resources/dialogs" });
        LoadToolSet(chords_, true);
        LoadToolSet(scales_, false);
        settings_.SetType(0x31050000);
        settings_.SetDword(0, 3);
        settings_.SetByte(1, 48);
        settings_.SetByte(2, 5);
        context_.Setup(&chords_, &settings_);
        chord_.SetLength(1920, 480);
        previous_.SetLength(1920, 480);
        scale_.SetLength(1920, 480);
    }

    // Puts a fresh page into a fresh sheet. The page gets a pointer to the fixture's own chord_ or
    // scale_, so a test sets the cell up first, opens the page, and then reads edits straight from
    // that member. The reference returned dies with the next Open or Close.
    CRynPatternPage& Open(
        bool scale, const CRynSegment* repeatSource = nullptr, const CRynLinkContext* linked = nullptr)
    {
        Close();
        sheet_ = std::make_unique<CKepPropertySheet>("Edit Chord");
        page_ = std::make_unique<CRynPatternPage>(
            scale, 0x100, 0x300, scale ? static_cast<CRynSegment*>(&scale_) : &chord_, repeatSource, linked, &context_);
        page_->SetTypes(scale ? &scales_ : &chords_);
        sheet_->AddPage(page_.get());
        sheet_->SetActivePage(0);
        return *page_;
    }
    // The page goes before the sheet. Once added it has a Qt parent, and a Qt parent deletes its
    // children, while page_ owns the page too. Deleting the page first takes it off its parent and
    // leaves a single delete.
    void Close()
    {
        page_.reset();
        sheet_.reset();
    }
    void TearDown() override { Close(); }
    // Qt counts a control as disabled when one of its parents is, but does not ask whether it is
    // visible, so this works in a sheet that was never shown.
    bool On(int id) const { return page_->GetDlgItem(id)->isEnabled(); }
    bool Pressed(int id) const { return page_->Button(id)->GetCheck(); }
    std::string Box(int id) const { return page_->Drop(id)->GetText(); }
    // Sends a real click and then empties the queue of posted messages, so that work the click put
    // off is done before the caller checks anything. Qt passes no mouse events to a disabled
    // widget, so the button must be enabled for the click to count.
    void Click(int id)
    {
        QTest::mouseClick(page_->GetDlgItem(id), Qt::LeftButton);
        KepDeliverPosted();
    }
    // Sends the control's notification to its parent directly, which spares the test from hitting
    // the drop button of a box with the mouse. Posted work is delivered before returning, as in
    // Click.
    void Notify(int id, uint16_t code)
    {
        KepNotifyParent(page_->GetDlgItem(id), code);
        KepDeliverPosted();
    }
    // Works out the voicing the context gives a chord. It voices on a copy, so that working out
    // the expected value leaves context_, which the page holds a pointer to, as it was. The
    // segment must have an event at 0.
    std::vector<uint8_t> Voiced(const CRynSegment& segment)
    {
        CRynInverter copy;
        copy.Copy(context_);
        copy.VoiceChord(segment.GetEvent(0));
        return copy.GetVoicing().GetByteArray();
    }

    CRynFormulaSettings chords_;
    CRynFormulaSettings scales_;
    CKepEventKernel settings_;
    CRynInverter context_;
    CRynChordSegment chord_;
    CRynChordSegment previous_;
    CRynScaleSegment scale_;
    // Declared ahead of page_, since members are destroyed in reverse order: the page still goes
    // before its sheet, as in Close.
    std::unique_ptr<CKepPropertySheet> sheet_;
    std::unique_ptr<CRynPatternPage> page_;
};

TEST_F(PatternPageTest, AChordPageShowsTheCellAndAMatrixClickChangesOnlyTheCopy)
{
    chord_.SetPattern(kCMajor);
    CRynPatternPage& page = Open(false);
    EXPECT_EQ(qobject_cast<QLabel*>(page.GetDlgItem(CRynPatternPage::kKindLabel))->text().toStdString(), "Chord :");
    EXPECT_EQ(page.Button(CRynPatternPage::kPlay)->GetText(), "Play Chord");
    EXPECT_EQ(page.GetMatrix()->GetSelectedPattern(), kCMajor);
    EXPECT_EQ(Box(CRynPatternPage::kRootName), " C");
    // C is a white key with no second spelling to fix, so the button is off; the tests with a root
    // on C# find it on.
    EXPECT_FALSE(On(CRynPatternPage::kSetRootName));
    EXPECT_TRUE(On(CRynPatternPage::kSetBass));
    EXPECT_FALSE(Pressed(CRynPatternPage::kSetBass));
    EXPECT_FALSE(On(CRynPatternPage::kBass));
    // The box shows a bass even though none is fixed and the box itself is disabled.
    EXPECT_FALSE(Box(CRynPatternPage::kBass).empty());
    EXPECT_TRUE(On(CRynPatternPage::kSetInversion));
    EXPECT_FALSE(On(CRynPatternPage::kInversion));
    EXPECT_TRUE(On(CRynPatternPage::kRaise));
    EXPECT_TRUE(On(CRynPatternPage::kPlay));
    if (const char* folder = std::getenv("KES_TOOL_PICTURES"))
        page.grab().save(QString(folder) + "/pattern-chord.png");

    // A click on the F major cell of the matrix.
    CRynMarkedMatrixCtrl* matrix = page.GetMatrix();
    // Selecting F major makes it the chosen cell, which tells where it lies. C major is then
    // selected again, so that the click below has to make a real change.
    matrix->SelectPattern(kFMajor);
    const KepRect cell = matrix->GetCellRect(matrix->GetChosenCell());
    matrix->SelectPattern(kCMajor);
    QTest::mouseClick(matrix, Qt::LeftButton, {}, QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    KepDeliverPosted();
    EXPECT_EQ(page.GetCell()->GetPattern(), kFMajor);
    EXPECT_EQ(chord_.GetPattern(), kFMajor); // the page's cell is the sheet's copy

    // A root or type heading is no chord: a click on either leaves the cell as it is.
    for (const RynMatrixCell heading : { RynMatrixCell { 1, 0 }, RynMatrixCell { 0, 1 } }) {
        const KepRect r = matrix->GetCellRect(heading);
        QTest::mouseClick(matrix, Qt::LeftButton, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        KepDeliverPosted();
        EXPECT_EQ(chord_.GetPattern(), kFMajor) << heading.column << "," << heading.row;
        EXPECT_EQ(matrix->GetSelectedPattern(), kFMajor);
    }
}

// The right button chooses a cell as well (the matrix reports it apart): the cell takes that
// chord, so that the root box, Play and OK act on the chord the matrix shows.
TEST_F(PatternPageTest, AMatrixCellChosenWithTheRightButtonBecomesTheCellsChord)
{
    chord_.SetPattern(kCMajor);
    CRynPatternPage& page = Open(false);
    CRynMarkedMatrixCtrl* matrix = page.GetMatrix();
    matrix->SelectPattern(kDbMajor);
    const KepRect cell = matrix->GetCellRect(matrix->GetChosenCell());
    matrix->SelectPattern(kCMajor);
    QTest::mouseClick(matrix, Qt::RightButton, {}, QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    KepDeliverPosted();
    EXPECT_EQ(matrix->GetSelectedPattern(), kDbMajor);
    EXPECT_EQ(chord_.GetPattern(), kDbMajor);
    // While no spelling is fixed the box shows this root as C#. The names carry a leading space.
    EXPECT_EQ(Box(CRynPatternPage::kRootName), " C#");
    EXPECT_TRUE(On(CRynPatternPage::kSetRootName));
}

// In the classic look the matrix and the boxes sit in edit-box frames (shadow outside, the
// window-frame line inside) and the preview in a sunken panel frame around its rectangle.
TEST_F(PatternPageTest, TheMatrixAndBoxesHaveEditFramesAndThePreviewAPanelFrame)
{
    chord_.SetPattern(kCMajor);
    CRynPatternPage& page = Open(false);
    ASSERT_NE(page.parentWidget(), nullptr);
    // The theme has to be off before the grab, since the picture is a snapshot and the classic
    // frames are what the pixels below are compared with.
    CKepThemeXP().DisableWindowTheme(page.parentWidget());
    const QImage picture = page.grab().toImage();
    // Reads one pixel as a KepColor, to compare with the system colours. Widget coordinates serve
    // as picture coordinates, which holds at a device pixel ratio of 1.
    const auto at = [&picture](int x, int y) {
        const QRgb pixel = picture.pixel(x, y);
        return KepRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
    };
    const KepColor shadow = KepGetSysColor(COLOR_BTNSHADOW);
    const KepColor frame = KepGetSysColor(COLOR_WINDOWFRAME);
    const KepColor light = KepGetSysColor(COLOR_BTNHIGHLIGHT);
    for (const QWidget* boxed : { static_cast<const QWidget*>(page.GetMatrix()),
             static_cast<const QWidget*>(page.Drop(CRynPatternPage::kRootName)),
             static_cast<const QWidget*>(page.Drop(CRynPatternPage::kInversion)) }) {
        // QRect's right() is the last pixel inside. A box at x 10 and 20 wide has right() 29, so
        // its two-pixel frame covers 8 and 9 on the left and 30 and 31 on the right; the outer
        // pixels are right() + 2 and left() - 2.
        const QRect r = boxed->geometry();
        const int y = r.center().y();
        EXPECT_EQ(at(r.left() - 1, y), frame) << boxed->objectName().toStdString();
        EXPECT_EQ(at(r.left() - 2, y), shadow) << boxed->objectName().toStdString();
        EXPECT_EQ(at(r.right() + 2, y), light) << boxed->objectName().toStdString();
    }
    // KepRect's right and bottom lie one past the inside, unlike QRect's. A preview from 10 to 30
    // has its one-pixel frame at 9 and at 30, hence left - 1 but plain right.
    const KepRect preview = page.GetPreviewRect();
    ASSERT_GT(preview.Width(), 4);
    const int middle = (preview.top + preview.bottom) / 2;
    const int centre = (preview.left + preview.right) / 2;
    EXPECT_EQ(at(preview.left - 1, middle), shadow);
    EXPECT_EQ(at(centre, preview.top - 1), shadow);
    EXPECT_EQ(at(preview.right, middle), light);
    EXPECT_EQ(at(centre, preview.bottom), light);
}

TEST_F(PatternPageTest, AScalePageHasNoBassOrVoicingAndMarksTheScalesHoldingTheLinkedChord)
{
    scale_.SetPattern(kCMajorScale);
    previous_.SetPattern(kCMajor);
    CRynLinkContext linked;
    // The C major chord is linked over ticks 0 to 1920, the whole length of the scale cell.
    linked.LinkSegment(0x100, 0, 1920, &previous_, nullptr);
    CRynPatternPage& page = Open(true, nullptr, &linked);
    EXPECT_EQ(page.Button(CRynPatternPage::kPlay)->GetText(), "Play Scale");
    // The sheet is not shown here, so isVisible() would be false for any control. isHidden() tells
    // that these two were hidden on purpose.
    EXPECT_TRUE(page.GetDlgItem(CRynPatternPage::kRaise)->isHidden());
    EXPECT_TRUE(page.GetDlgItem(CRynPatternPage::kLower)->isHidden());
    for (int id : { CRynPatternPage::kSetBass, CRynPatternPage::kBass, CRynPatternPage::kSetInversion,
             CRynPatternPage::kInversion, CRynPatternPage::kCustomInversion })
        EXPECT_FALSE(On(id)) << id;
    EXPECT_EQ(Box(CRynPatternPage::kBass), "");
    EXPECT_EQ(page.GetMatrix()->GetSelectedPattern(), kCMajorScale);
    // C major lies in the C major scale; it holds no C#.
    EXPECT_NE(page.GetMatrix()->GetMark(kCMajorScale), 0);
    // The same scale type on C# has a C but neither E nor G, so it cannot hold the C major chord
    // and gets no mark.
    EXPECT_EQ(page.GetMatrix()->GetMark(0xAD500002), 0);
}

// The bass and voicing edits belong to chord pages: a scale page that reaches one is a fault
// in its caller, reported as such, and the scale stays as it was.
TEST_F(PatternPageTest, ChordOnlyEditsOnAScalePageAreInternalChecks)
{
    scale_.SetPattern(kCMajorScale);
    CRynPatternPage& page = Open(true);
    const std::string before = Text(scale_);
    // Must exist before the calls below, as it collects the checks they fail.
    AssertCapture faults;
    page.OnShiftInversion(true);
    page.OnShiftInversion(false);
    page.OnSetBassPitch();
    page.OnSetInversion();
    // Stops the test here if the count is off, so that the loop below does not index past the
    // faults collected.
    ASSERT_EQ(faults.Count(), 4u);
    // Raising and lowering end in the same check, so its number comes twice. Searching backwards
    // from position 0 with rfind is a prefix test: what follows the @ is not compared.
    const std::vector<std::string> prefixes{"A841@", "A841@", "A977@", "A1162@"};
    for (size_t i = 0; i < prefixes.size(); ++i)
        EXPECT_EQ(faults.Faults()[i].rfind(prefixes[i], 0), 0u) << faults.Faults()[i];
    EXPECT_EQ(Text(scale_), before);
}

TEST_F(PatternPageTest, AFixedRootNameOfABlackKeyRespellsBackAndForth)
{
    chord_.SetPattern(kDbMajor);
    CRynPatternPage& page = Open(false);
    ASSERT_TRUE(On(CRynPatternPage::kSetRootName));
    EXPECT_FALSE(On(CRynPatternPage::kRootName));
    Click(CRynPatternPage::kSetRootName);
    EXPECT_TRUE(Pressed(CRynPatternPage::kSetRootName));
    // A root note of 0 means the spelling is free; anything else is a fixed spelling.
    ASSERT_NE(page.GetRootNote(), 0);
    const std::string first = Box(CRynPatternPage::kRootName);
    // Releasing the box's button swaps to the other spelling, so a second release must bring the
    // first one back.
    Notify(CRynPatternPage::kRootName, KEP_DC_DROPRELEASE);
    const std::string second = Box(CRynPatternPage::kRootName);
    Notify(CRynPatternPage::kRootName, KEP_DC_DROPRELEASE);
    EXPECT_EQ(Box(CRynPatternPage::kRootName), first);
    // Either spelling may come first. The set also proves that the two differ, since equal names
    // would leave it with one element.
    EXPECT_EQ((std::set<std::string> { first, second }), (std::set<std::string> { " C#", " Db" }));
    // Freed again, the name follows the flats setting.
    Click(CRynPatternPage::kSetRootName);
    EXPECT_EQ(page.GetRootNote(), 0);
    EXPECT_FALSE(On(CRynPatternPage::kRootName));
}

TEST_F(PatternPageTest, RaiseAndLowerMoveTheBassOneChordToneWithinTwelveToEightyFour)
{
    struct Case {
        int bass;
        bool raise;
        int expected; // 0: a beep and no change
    };
    // C major has C, E and G. From E 52 the next tone up is G 55, and from C 24 the next one down
    // is G 19. Below C 12 comes G 7 and above C 84 comes E 88; both are outside 12 to 84, so those
    // two moves are refused.
    const Case cases[] = { { 52, true, 55 }, { 24, false, 19 }, { 12, false, 0 }, { 84, true, 0 }, { 55, false, 52 } };
    for (const Case& c : cases) {
        chord_.SetPattern(kCMajor);
        chord_.SetBass(uint8_t(c.bass));
        CRynPatternPage& page = Open(false);
        // Taken with the page already open, so that the comparison covers the move alone.
        const std::string before = Text(chord_);
        const bool moved = page.OnShiftInversion(c.raise);
        EXPECT_EQ(moved, c.expected != 0) << c.bass;
        if (c.expected != 0)
            EXPECT_EQ(chord_.GetBass(), c.expected) << c.bass;
        else
            EXPECT_EQ(Text(chord_), before) << c.bass;
        // The next case rewrites chord_, which this page still points to, so the page goes first.
        Close();
    }
}

TEST_F(PatternPageTest, SetBassAndSetInversionFixAndFreeTheVoicingTheContextGives)
{
    chord_.SetPattern(kCMajor);
    Open(false);
    // Worked out while bass and voicing are still free, because fixing either one would change
    // what the chord asks of the context.
    const std::vector<uint8_t> voiced = Voiced(chord_);
    ASSERT_FALSE(voiced.empty());
    Click(CRynPatternPage::kSetBass);
    // The first voice is the bass.
    EXPECT_EQ(chord_.GetBass(), voiced.front());
    EXPECT_TRUE(Pressed(CRynPatternPage::kSetBass));
    EXPECT_TRUE(On(CRynPatternPage::kBass));
    Click(CRynPatternPage::kSetBass);
    // 128 lies one above the highest MIDI pitch, 127, and stands for a free bass.
    EXPECT_EQ(chord_.GetBass(), 128);

    Click(CRynPatternPage::kSetInversion);
    // Set Inversion fixes the bass along with the voicing, though the bass was free just before. A
    // null voicing is a free one, as the second click shows.
    ASSERT_NE(chord_.GetVoicing(), nullptr);
    EXPECT_EQ(*chord_.GetVoicing(), voiced);
    EXPECT_EQ(chord_.GetBass(), voiced.front());
    EXPECT_TRUE(Pressed(CRynPatternPage::kSetInversion));
    EXPECT_TRUE(On(CRynPatternPage::kInversion));
    Click(CRynPatternPage::kSetInversion);
    EXPECT_EQ(chord_.GetVoicing(), nullptr);
    EXPECT_FALSE(Pressed(CRynPatternPage::kSetInversion));
}

TEST_F(PatternPageTest, ARepeatCellShowsThePreviousChordAndAnEditMakesItACopyOfIt)
{
    previous_.SetPattern(kFMajor);
    chord_.SetFillMode(CRynSegment::kFillRepeat);
    CRynPatternPage& page = Open(false, &previous_);
    EXPECT_TRUE(Pressed(CRynPatternPage::kRepeat));
    // The pattern comes from the repeat source, while the cell itself still holds only the repeat
    // mark.
    EXPECT_EQ(page.GetPattern(), kFMajor);
    EXPECT_EQ(page.GetMatrix()->GetSelectedPattern(), 0u); // no selection shown
    EXPECT_TRUE(On(CRynPatternPage::kPlay));

    // An edit needs a chord of the cell's own. The cell first turns from repeat to events with a
    // copy of the F major chord, and the bass is then fixed in that copy; editing the shared chord
    // would alter the previous cell too.
    Click(CRynPatternPage::kSetBass);
    EXPECT_EQ(chord_.GetFillMode(), CRynSegment::kFillEvents);
    EXPECT_EQ(chord_.GetPattern(), kFMajor);
    EXPECT_EQ(chord_.GetLength(), 1920);
    EXPECT_NE(chord_.GetBass(), 128);
    EXPECT_EQ(previous_.GetBass(), 128); // the previous cell is left alone
    EXPECT_FALSE(Pressed(CRynPatternPage::kRepeat));

    // Repeat again: the cell's own chord goes; once more: it takes the previous chord.
    Click(CRynPatternPage::kRepeat);
    EXPECT_EQ(chord_.GetFillMode(), CRynSegment::kFillRepeat);
    EXPECT_TRUE(chord_.IsEmpty());
    Click(CRynPatternPage::kRepeat);
    EXPECT_EQ(chord_.GetFillMode(), CRynSegment::kFillEvents);
    // Compares from the first bar sign on and leaves out what stands before it. Both texts must
    // contain one, since substr throws when find gives npos.
    EXPECT_EQ(Text(chord_).substr(Text(chord_).find('|')), Text(previous_).substr(Text(previous_).find('|')));
}

TEST_F(PatternPageTest, ACustomVoicingWithoutBassTurnsTheBassControlsOffAndAnEmptyCellTakesOne)
{
    chord_.SetPattern(kCMajor);
    CRynPatternPage& page = Open(false);
    // E, G and C: tones of the chord, but the lowest is not meant as its bass. The true passed
    // with them leaves the bass free at 128.
    CRynPitchArray free;
    for (uint8_t pitch : { 64, 67, 72 })
        free.Add(pitch);
    page.ApplyCustomInversion(free, true);
    EXPECT_TRUE(chord_.Validate());
    EXPECT_EQ(chord_.GetBass(), 128);
    ASSERT_NE(chord_.GetVoicing(), nullptr);
    EXPECT_EQ(*chord_.GetVoicing(), (std::vector<uint8_t> { 64, 67, 72 }));
    // Set Bass stays available though nothing is fixed, while the controls that work from a bass
    // go off. The inversion box still shows the voicing.
    EXPECT_TRUE(On(CRynPatternPage::kSetBass));
    EXPECT_FALSE(Pressed(CRynPatternPage::kSetBass));
    EXPECT_FALSE(On(CRynPatternPage::kBass));
    EXPECT_FALSE(On(CRynPatternPage::kRaise));
    EXPECT_FALSE(On(CRynPatternPage::kLower));
    EXPECT_FALSE(On(CRynPatternPage::kSetInversion));
    EXPECT_FALSE(Pressed(CRynPatternPage::kSetInversion));
    EXPECT_FALSE(Box(CRynPatternPage::kInversion).empty());

    // A voicing with an empty voice cannot keep a fixed bass: the bass stays free.
    CRynPitchArray gap;
    // In a voicing 128 marks an empty voice. The false below asks for a fixed bass, which would be
    // 48, but the gap between 48 and 55 prevents it.
    for (uint8_t pitch : { 48, 128, 55 })
        gap.Add(pitch);
    page.ApplyCustomInversion(gap, false);
    EXPECT_EQ(chord_.GetBass(), 128);
    EXPECT_EQ(*chord_.GetVoicing(), (std::vector<uint8_t> { 48, 128, 55 }));
    EXPECT_TRUE(chord_.Validate());
    CRynPitchArray plain;
    // The same call without a gap: the lowest pitch, 52, becomes the bass.
    for (uint8_t pitch : { 52, 55, 60 })
        plain.Add(pitch);
    page.ApplyCustomInversion(plain, false);
    EXPECT_EQ(chord_.GetBass(), 52);
    EXPECT_TRUE(chord_.Validate());

    // A voicing with a note outside the chord changes nothing.
    const std::string before = Text(chord_);
    CRynPitchArray foreign;
    // 61 is C#, which is not in C, E, G. The voicing 52, 55, 60 and its bass from the call above
    // must survive whole.
    foreign.Add(61);
    page.ApplyCustomInversion(foreign, false);
    EXPECT_EQ(Text(chord_), before);
    Close();

    // An empty cell: the bass and inversion controls are off, the dialog's answer still lands.
    chord_.RemoveAll();
    CRynPatternPage& empty = Open(false);
    for (int id : { CRynPatternPage::kSetBass, CRynPatternPage::kBass, CRynPatternPage::kSetInversion,
             CRynPatternPage::kInversion, CRynPatternPage::kRaise, CRynPatternPage::kLower, CRynPatternPage::kPlay })
        EXPECT_FALSE(On(id)) << id;
    EXPECT_TRUE(On(CRynPatternPage::kCustomInversion));
    // With no chord in the cell there are no chord tones to hold the pitches against. The cell
    // gains one event with pattern 0 that carries just the voicing.
    empty.ApplyCustomInversion(free, true);
    ASSERT_EQ(chord_.GetCount(), 1);
    EXPECT_EQ(chord_.GetPattern(), 0u);
    EXPECT_EQ(*chord_.GetVoicing(), (std::vector<uint8_t> { 64, 67, 72 }));
}

TEST_F(PatternPageTest, TheBassListOffersTheChordTonesAndItsChoiceBecomesTheBass)
{
    chord_.SetPattern(kCMajor);
    chord_.SetBass(52);
    CRynPatternPage& page = Open(false);
    sheet_->show();
    Notify(CRynPatternPage::kBass, KEP_DC_DROPDOWN);
    ASSERT_TRUE(page.GetHolder()->IsOpen());
    const std::vector<int32_t>& values = page.GetChoiceValues();
    ASSERT_FALSE(values.empty());
    // The E at 88 is over the limit, which leaves C 84 on top.
    EXPECT_EQ(values.front(), 84); // the highest C, E or G up to 87
    EXPECT_EQ(values.back(), 12);
    // Strictly falling, so no pitch is listed twice and Down moves to a lower pitch.
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_GT(values[i - 1], values[i]);
    EXPECT_EQ(page.GetChoiceTexts().front().substr(0, 2), " C");

    // Down one (from E to C below it) and Enter.
    QWidget* list = page.GetHolder()->GetList();
    // The list opens on the present bass, 52, so one row down is 48.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    KepDeliverPosted();
    EXPECT_FALSE(page.GetHolder()->IsOpen());
    EXPECT_EQ(chord_.GetBass(), 48);

    // Escape keeps the bass.
    Notify(CRynPatternPage::kBass, KEP_DC_DROPDOWN);
    ASSERT_TRUE(page.GetHolder()->IsOpen());
    // The row moved to is G 43; had Escape taken it, the bass would no longer be 48.
    QTest::keyClick(page.GetHolder()->GetList(), Qt::Key_Down);
    QTest::keyClick(page.GetHolder()->GetList(), Qt::Key_Escape);
    KepDeliverPosted();
    EXPECT_EQ(chord_.GetBass(), 48);
}

TEST_F(PatternPageTest, TheInversionListTicksTheVoicingAndKeepsItsBass)
{
    chord_.SetPattern(kCMajor);
    Open(false);
    Click(CRynPatternPage::kSetInversion);
    ASSERT_NE(chord_.GetVoicing(), nullptr);
    // A copy, because the edits below replace the voicing that the pointer leads to.
    const std::vector<uint8_t> start = *chord_.GetVoicing();
    sheet_->show();
    Notify(CRynPatternPage::kInversion, KEP_DC_DROPDOWN);
    ASSERT_TRUE(page_->GetHolder()->IsOpen());
    auto* list = dynamic_cast<CRynPitchListBox*>(page_->GetHolder()->GetList());
    ASSERT_NE(list, nullptr);
    // Every chord tone from 127 down to the bass, the voicing ticked.
    EXPECT_EQ(page_->GetChoiceValues().back(), start.front());
    CRynPitchArray ticked;
    list->GetChecked(ticked);
    EXPECT_EQ(ticked.GetByteArray(), start);

    // The bass cannot be unticked; the top voice gives way to the C an octave above the bass.
    auto row = [this](int pitch) {
        const auto& values = page_->GetChoiceValues();
        return int(std::find(values.begin(), values.end(), int32_t(pitch)) - values.begin());
    };
    // Holds the list by reference, so that after list is set again for the second opening the same
    // lambda works on the new one. Space flips the tick of the current row.
    auto toggle = [&list](int at) {
        list->setCurrentRow(at);
        QTest::keyClick(list, Qt::Key_Space);
        KepDeliverPosted();
    };
    const std::string shown = Box(CRynPatternPage::kInversion);
    toggle(row(start.front()));
    toggle(row(start.back()));
    toggle(row(start.front() + 12));
    list->GetChecked(ticked);
    // Reckons with three voices to start from. Were they 48, 52 and 55, unticking 48 would do
    // nothing, unticking 55 would leave 48 and 52, and ticking 60 would give 48, 52, 60.
    EXPECT_EQ(ticked.GetByteArray(), (std::vector<uint8_t> { start[0], start[1], uint8_t(start[0] + 12) }));
    // The voicing in progress follows the ticks, and the box shows it, before Enter hands it to
    // the chord.
    EXPECT_EQ(page_->GetVoicingInProgress().GetByteArray(), ticked.GetByteArray());
    EXPECT_NE(Box(CRynPatternPage::kInversion), shown);
    QTest::keyClick(list, Qt::Key_Return);
    KepDeliverPosted();
    EXPECT_FALSE(page_->GetHolder()->IsOpen());
    ASSERT_NE(chord_.GetVoicing(), nullptr);
    EXPECT_EQ(*chord_.GetVoicing(), ticked.GetByteArray());
    EXPECT_EQ(chord_.GetBass(), start.front());

    // Escape puts back the voicing the list opened with, whatever was ticked meanwhile.
    const std::vector<uint8_t> kept = *chord_.GetVoicing();
    const std::string keptText = Box(CRynPatternPage::kInversion);
    Notify(CRynPatternPage::kInversion, KEP_DC_DROPDOWN);
    ASSERT_TRUE(page_->GetHolder()->IsOpen());
    // Fetched again, since the pointer from the first opening need not be valid any more.
    list = dynamic_cast<CRynPitchListBox*>(page_->GetHolder()->GetList());
    ASSERT_NE(list, nullptr);
    // Unticks the top voice, the C added above. The box must change at once, or its return to the
    // kept text after Escape would prove nothing.
    toggle(row(kept.back()));
    EXPECT_NE(Box(CRynPatternPage::kInversion), keptText);
    QTest::keyClick(list, Qt::Key_Escape);
    KepDeliverPosted();
    EXPECT_FALSE(page_->GetHolder()->IsOpen());
    ASSERT_NE(chord_.GetVoicing(), nullptr);
    EXPECT_EQ(*chord_.GetVoicing(), kept);
    EXPECT_EQ(Box(CRynPatternPage::kInversion), keptText);
}

TEST_F(PatternPageTest, TheInversionListOpensWithItsBassWhollyInView)
{
    chord_.SetPattern(kCMajor);
    Open(false);
    Click(CRynPatternPage::kSetInversion);
    sheet_->show();
    Notify(CRynPatternPage::kInversion, KEP_DC_DROPDOWN);
    ASSERT_TRUE(page_->GetHolder()->IsOpen());
    auto* list = dynamic_cast<CRynPitchListBox*>(page_->GetHolder()->GetList());
    ASSERT_NE(list, nullptr);
    // Lets pending layout and scrolling finish, as the line's place is measured next.
    QCoreApplication::processEvents();
    // A list box has no horizontal bar, which would cover the lowest line: the bass.
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    // The pitches fall down the list, so the last line is the bass. Its rectangle is in viewport
    // coordinates, where a negative top means scrolled out above.
    const QRect bass = list->visualItemRect(list->item(list->count() - 1));
    // QRect's bottom() is the last pixel inside: in a view 160 high the line may end at 159 at
    // most, hence the strict comparison.
    EXPECT_TRUE(bass.top() >= 0 && bass.bottom() < list->viewport()->height()) << "bass line at " << bass.top() << ".." << bass.bottom()
                                                         << ", view height " << list->viewport()->height();
}

// Each button of the page shows a picture at the bar size.
TEST(PatternPageIcons, EveryButtonPictureIsCompiledInAndShowsSomething)
{
    for (uint32_t id : { 9525u, 9523u, 9524u, 9533u, 9515u, 9528u, 9529u, 5385u }) {
        CKepIcon icon;
        ASSERT_TRUE(icon.Load(id, 0x808080, 0xFFFFFF, 0x808080, 0xFFFFFF)) << id;
        // The index is negative when no image fits, so it is checked before it is used.
        const int index = icon.FindBestImage(16, 16, 32);
        ASSERT_GE(index, 0) << id;
        ASSERT_TRUE(icon.PrepareImage(index)) << id;
        const CKepIconImage* image = icon.GetImage(index);
        // Counts the pixels whose mask is 0, the ones that cover what lies behind.
        int opaque = 0;
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                opaque += image->mask.GetPixel(x, y) == 0 ? 1 : 0;
        EXPECT_GT(opaque, 10) << id;
        // At least one pixel must let the background through, so a solid block fails as surely as
        // a blank picture. In a 16 by 16 image the count has to lie between 11 and 255.
        EXPECT_LT(opaque, image->width * image->height) << id;
    }
}

} // namespace
