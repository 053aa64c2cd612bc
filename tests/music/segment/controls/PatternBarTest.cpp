/*
 * Tests the bar that edits a chord's root name, bass and voicing, and that offers a scale just its
 * root name. BarFixture owns the event, the inverter and the formulas, and Show hands their
 * addresses to the bar. When the user changes something, the bar sends a command and BarHost saves
 * a snapshot of the bar's values. Tests that go on from a change call Show with the reported
 * value, playing the parent that stores it. Commands and drop-down requests need KepDeliverPosted
 * before their effect is checked, which Click does by itself.
 */
#include <gtest/gtest.h>

#include "framework/controls/KepButton.h"
#include "framework/controls/KepDropCtrl.h"
#include "framework/controls/KepDropHolder.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/foundation/KepEventKernel.h"
#include "music/basics/NoteSpelling.h"
#include "music/segment/controls/RynPatternBar.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynStandardFormulas.h"
#include "music/tools/dialogs/RynCustomInversionDlg.h"
#include "music/tools/dialogs/RynPitchListBox.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/KepWnd.h"
#include "platform/ui/VrxApp.h"
#include "AssertCapture.h"
#include "TestData.h"

#include <QAbstractButton>
#include <QImage>
#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QToolTip>
#include <QTest>
#include <QListWidget>
#include <QTimer>

#include <functional>

namespace {

constexpr int kBarId = 14;
constexpr uint16_t kChordTrack = 0x0100;
constexpr uint16_t kScaleTrack = 0x0300;
// The low digit is the root, counted from 1 for C, so these are the same major triad on C and on
// C#, a white and a black key.
constexpr uint32_t kCMajor = 0x89000001;
constexpr uint32_t kCSharpMajor = 0x89000002;

// The defaults stand for nothing chosen: bass 128 lies just above the highest MIDI pitch, 127, an
// empty voicing attaches no data, and root 0 leaves the name to the default spelling.
CKepEventKernel BarChord(uint32_t pattern, uint8_t bass = 128, std::vector<uint8_t> voicing = {}, uint16_t root = 0)
{
    CKepEventKernel chord;
    chord.SetType(0x31830001);
    chord.SetDword(0, pattern);
    chord.SetWord(1, uint16_t(PackRootCode(root)));
    chord.SetByte(2, bass);
    if (!voicing.empty())
        chord.SetDataArray(voicing);
    return chord;
}

class BarHost : public KepWnd {
public:
    // The command carries just a code, so all three values are copied from the bar as it arrives.
    // Later changes to the bar don't alter earlier reports.
    struct Report {
        uint16_t code;
        uint16_t root;
        uint8_t bass;
        std::vector<uint8_t> voicing;
    };
    std::vector<Report> reports;
    // Read without a null check in OnCommand, so it has to be set before the bar sends its first
    // command. The fixture does this right after Create.
    CRynPatternBar* bar = nullptr;

protected:
    bool OnCommand(int id, uint16_t code, LPARAM) override
    {
        if (id != kBarId)
            return false;
        reports.push_back({code, bar->GetRootName(), bar->GetBass(), bar->GetVoicing().GetByteArray()});
        return true;
    }
};

// The host is declared after the event, inverter and formulas, so it is destroyed before the
// objects whose addresses the bar received.
struct BarFixture {
    CRynFormulaSettings chords;
    CKepEventKernel settings;
    CRynInverter context;
    CKepEventKernel event;
    BarHost host;
    CRynPatternBar* bar = new CRynPatternBar;

    BarFixture()
    {
        // The folder with the dialog resources is registered before Create, because the bar takes
        // its layout from a dialog template.
        KepForms::AddFolder(std::string(KES_TEST_DATA) + "/../../app/resources/dialogs");
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        chords.Init(1, 3);
        settings.SetType(0x31050000);
        settings.SetDword(0, 3);
        settings.SetByte(1, 48);
        settings.SetByte(2, 5);
        // Setup comes last, when the formulas are initialised and all the settings fields are
        // filled in.
        context.Setup(&chords, &settings);
        host.resize(600, 40);
        bar->Create(&host, kBarId);
        host.bar = bar;
        host.show();
    }
    void Show(const CKepEventKernel& chord, uint16_t track = kChordTrack, bool readOnly = false)
    {
        // The chord is copied into a member first, since callers pass temporaries. The address
        // given to the bar thus stays valid after Show returns, while clicks are handled.
        event = chord;
        bar->SetEvent(&event, track, false, readOnly, &context, &chords);
    }
    // Sends a real mouse click, which a disabled button ignores. Tests that need the bar's handler
    // to run regardless call KepNotifyParent instead.
    void Click(int id)
    {
        QTest::mouseClick(bar->Button(id), Qt::LeftButton);
        KepDeliverPosted();
    }
    // Gives the voicing expected for the event shown last. It works on a copy of the inverter, so
    // whatever VoiceChord changes there can't influence what the bar computes from context.
    std::vector<uint8_t> Voiced()
    {
        CRynInverter copy;
        copy.Copy(context);
        copy.VoiceChord(&event);
        return copy.GetVoicing().GetByteArray();
    }
};

TEST(PatternBar, RootNameButtonOnlyForBlackKeysAndTheControlRespellsTheName)
{
    BarFixture f;
    f.Show(BarChord(kCMajor));
    // C is a white key and has no second name to choose, so both root controls are locked and the
    // field just shows the name.
    EXPECT_FALSE(f.bar->Button(CRynPatternBar::kSetRootName)->isEnabled());
    EXPECT_FALSE(f.bar->Drop(CRynPatternBar::kRootName)->isEnabled());
    EXPECT_EQ(f.bar->Drop(CRynPatternBar::kRootName)->GetText(), " C");

    f.Show(BarChord(kCSharpMajor));
    ASSERT_TRUE(f.bar->Button(CRynPatternBar::kSetRootName)->isEnabled());
    EXPECT_FALSE(f.bar->Button(CRynPatternBar::kSetRootName)->GetCheck());
    f.Click(CRynPatternBar::kSetRootName);
    ASSERT_EQ(f.host.reports.size(), 1u);
    EXPECT_EQ(f.host.reports[0].code, CRynPatternBar::kRootNameChanged);
    const uint16_t spelled = f.host.reports[0].root;
    // The 2 is the root digit of kCSharpMajor; pressing the button turns the default spelling into
    // an explicit one.
    EXPECT_EQ(spelled, SpellNote(2, 0));

    // The parent stores the name; the control then toggles between the two spellings.
    f.Show(BarChord(kCSharpMajor, 128, {}, spelled));
    EXPECT_TRUE(f.bar->Button(CRynPatternBar::kSetRootName)->GetCheck());
    CKepDropCtrl* name = f.bar->Drop(CRynPatternBar::kRootName);
    ASSERT_TRUE(name->isEnabled());
    const std::string first = name->GetText();
    // The notification stands for a press and release on the name field, which asks for the other
    // spelling.
    KepNotifyParent(name, KEP_DC_DROPRELEASE);
    KepDeliverPosted();
    ASSERT_EQ(f.host.reports.size(), 2u);
    const uint16_t respelled = f.host.reports[1].root;
    f.Show(BarChord(kCSharpMajor, 128, {}, respelled));
    EXPECT_NE(name->GetText(), first);
    KepNotifyParent(name, KEP_DC_DROPRELEASE);
    KepDeliverPosted();
    EXPECT_EQ(f.host.reports[2].root, spelled);
    // No Show follows the second toggle, so the field still reads Db although the report already
    // carries the code for C#. The text follows the event the parent hands in.
    EXPECT_EQ((std::vector<std::string>{first, name->GetText()}), (std::vector<std::string>{" C#", " Db"}));

    // Pressed again with an explicit name: back to the default spelling (0).
    f.Click(CRynPatternBar::kSetRootName);
    EXPECT_EQ(f.host.reports.back().root, 0);
}

TEST(PatternBar, BassAndInversionButtonsSetAndClearTheirValues)
{
    BarFixture f;
    f.Show(BarChord(kCMajor));
    const std::vector<uint8_t> voiced = f.Voiced();
    ASSERT_EQ(voiced.size(), 3u);
    EXPECT_FALSE(f.bar->Drop(CRynPatternBar::kBass)->isEnabled());
    // The inversion field shows the computed voicing even though the chord stores none.
    EXPECT_FALSE(f.bar->Drop(CRynPatternBar::kInversion)->GetText().empty());
    f.Click(CRynPatternBar::kSetBass);
    f.Click(CRynPatternBar::kSetInversion);
    ASSERT_EQ(f.host.reports.size(), 2u);
    EXPECT_EQ(f.host.reports[0].code, CRynPatternBar::kBassChanged);
    // Pressing the buttons fixes what was computed until then: the bass becomes the lowest voiced
    // pitch, the voicing the whole computed array.
    EXPECT_EQ(f.host.reports[0].bass, voiced[0]);
    EXPECT_EQ(f.host.reports[1].code, CRynPatternBar::kVoicingChanged);
    EXPECT_EQ(f.host.reports[1].voicing, voiced);

    f.Show(BarChord(kCMajor, voiced[0], voiced));
    EXPECT_TRUE(f.bar->Button(CRynPatternBar::kSetBass)->GetCheck());
    EXPECT_TRUE(f.bar->Button(CRynPatternBar::kSetInversion)->GetCheck());
    EXPECT_TRUE(f.bar->Drop(CRynPatternBar::kBass)->isEnabled());
    EXPECT_TRUE(f.bar->Drop(CRynPatternBar::kInversion)->isEnabled());
    f.Click(CRynPatternBar::kSetBass);
    f.Click(CRynPatternBar::kSetInversion);
    // Releasing the buttons brings back the values for nothing chosen, 128 and an empty voicing.
    EXPECT_EQ(f.host.reports[2].bass, 128);
    EXPECT_TRUE(f.host.reports[3].voicing.empty());
}

TEST(PatternBar, ANarrowBarKeepsEveryButtonWholeAndTipsTheTextItCutsOff)
{
    BarFixture f;
    // Five voices make the inversion text long enough to be cut off in the narrow bar, yet it
    // still fits at full width.
    f.Show(BarChord(kCMajor, 48, {48, 52, 55, 60, 64}));
    const KepSize full = CKepDialogBar::MapDialogUnits({275, 18});
    const KepSize button = CKepDialogBar::MapDialogUnits({18, 16});
    CKepDropCtrl* inversion = f.bar->Drop(CRynPatternBar::kInversion);
    f.bar->resize(full.cx, full.cy);
    ASSERT_FALSE(inversion->IsTextTruncated());
    EXPECT_EQ(f.bar->ToolTipText(CRynPatternBar::kInversion), "Inversion");
    EXPECT_EQ(f.bar->ToolTipText(CRynPatternBar::kBass), "Bass Pitch");
    EXPECT_EQ(f.bar->ToolTipText(CRynPatternBar::kSetInversion), "Set Inversion");

    // Two thirds of the template: the fields give up the width, the buttons keep theirs.
    f.bar->resize(full.cx * 2 / 3, full.cy);
    for (int id : {CRynPatternBar::kSetRootName, CRynPatternBar::kSetBass, CRynPatternBar::kSetInversion,
                   CRynPatternBar::kCustomInversion}) {
        const QRect place = f.bar->Button(id)->geometry();
        EXPECT_EQ(place.width(), button.cx) << id;
        // QRect::right() is the last column inside the rectangle, so a button ending flush in a
        // bar 300 wide has 299 here.
        EXPECT_LE(place.right(), f.bar->width() - 1) << id;
    }
    const QRect field = inversion->geometry();
    EXPECT_LT(field.right(), f.bar->Button(CRynPatternBar::kCustomInversion)->geometry().left());
    ASSERT_TRUE(inversion->IsTextTruncated());
    // Once the text is cut off, the tip gives all of it instead of the label, without the blank
    // that the field puts in front.
    EXPECT_EQ(" " + f.bar->ToolTipText(CRynPatternBar::kInversion), inversion->GetText());

    // Wide again: the template's places and the label as the tip.
    f.bar->resize(full.cx + 40, full.cy);
    // The 40 extra pixels stay unused: the field goes back to its template width of 87 units and
    // doesn't grow past it.
    EXPECT_EQ(inversion->width(), CKepDialogBar::MapDialogUnits({87, 11}).cx);
    EXPECT_EQ(f.bar->ToolTipText(CRynPatternBar::kInversion), "Inversion");
}

TEST(PatternBar, ACustomVoicingWithoutBassLeavesOnlyTheBassControlOpen)
{
    BarFixture f;
    f.Show(BarChord(kCMajor, 128, {64, 55, 72}));
    EXPECT_TRUE(f.bar->Button(CRynPatternBar::kSetBass)->isEnabled());
    EXPECT_FALSE(f.bar->Button(CRynPatternBar::kSetBass)->GetCheck());
    // A plain chord without a bass locks this field; with a custom voicing it is open but empty,
    // since no bass has been chosen.
    EXPECT_TRUE(f.bar->Drop(CRynPatternBar::kBass)->isEnabled());
    EXPECT_EQ(f.bar->Drop(CRynPatternBar::kBass)->GetText(), "");
    EXPECT_FALSE(f.bar->Button(CRynPatternBar::kSetInversion)->isEnabled());
    EXPECT_FALSE(f.bar->Drop(CRynPatternBar::kInversion)->isEnabled());
}

TEST(PatternBar, StepBassMovesByChordTonesWithinItsRange)
{
    struct Case {
        uint8_t bass;
        bool up;
        int expected; // -1: beeps, nothing reported
    };
    // Chord tones of C major are C, E and G, so 48 steps up to 52 (E) and down to 43 (G). From 84
    // the next tone up is 88, above the limit of 87, and from 12 the next one down is 7; both are
    // refused.
    const Case cases[] = {
        {48, true, 52}, {52, true, 55}, {48, false, 43}, {84, true, -1}, {79, true, 84}, {12, false, -1}, {16, false, 12},
    };
    for (const Case& c : cases) {
        // A new fixture for each case starts with no reports, so the counts below belong to a
        // single step.
        BarFixture f;
        f.Show(BarChord(kCMajor, c.bass));
        EXPECT_EQ(f.bar->StepBass(c.up), c.expected >= 0) << int(c.bass);
        KepDeliverPosted();
        if (c.expected < 0) {
            EXPECT_TRUE(f.host.reports.empty()) << int(c.bass);
        } else {
            ASSERT_EQ(f.host.reports.size(), 1u) << int(c.bass);
            EXPECT_EQ(f.host.reports[0].code, CRynPatternBar::kBassChanged);
            EXPECT_EQ(f.host.reports[0].bass, c.expected) << int(c.bass);
        }
    }
    // Without a bass the step starts from the lowest voiced pitch.
    BarFixture f;
    f.Show(BarChord(kCMajor));
    const uint8_t lowest = f.Voiced()[0];
    EXPECT_TRUE(f.bar->StepBass(true));
    KepDeliverPosted();
    ASSERT_EQ(f.host.reports.size(), 1u);
    // The starting pitch depends on the inverter's settings, so just the direction of the step is
    // checked.
    EXPECT_GT(f.host.reports[0].bass, lowest);
}

TEST(PatternBar, ScaleCellsAndReadOnlyCellsOfferNoVoicing)
{
    BarFixture f;
    CKepEventKernel scale;
    scale.SetType(0x33020001);
    scale.SetDword(0, 0xAD500002);
    f.event = scale;
    f.bar->SetEvent(&f.event, kScaleTrack, false, false, &f.context, &f.chords);
    for (int id : {CRynPatternBar::kSetBass, CRynPatternBar::kSetInversion, CRynPatternBar::kCustomInversion})
        EXPECT_FALSE(f.bar->Button(id)->isEnabled()) << id;
    // The scale's root digit is 2, C#, a black key, so its name can still be respelled.
    EXPECT_TRUE(f.bar->Button(CRynPatternBar::kSetRootName)->isEnabled());
    {
        // Bass and voicing steps are for chord cells: asked of a scale cell they are a caller's
        // fault, and the fault report says which.
        AssertCapture capture;
        EXPECT_FALSE(f.bar->StepBass(true));
        // The button is disabled and would ignore a click, so the command is sent in its name to
        // reach the handler.
        KepNotifyParent(f.bar->Button(CRynPatternBar::kSetBass), BN_CLICKED);
        KepNotifyParent(f.bar->Button(CRynPatternBar::kSetInversion), BN_CLICKED);
        KepDeliverPosted();
        ASSERT_EQ(capture.Count(), 3u);
        // rfind with position 0 can match at the very start alone, so this tests the prefix. The
        // text after the @ may change freely.
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(capture.Faults()[i].rfind(std::vector<const char*>{"A264@", "A808@", "A983@"}[i], 0), 0u)
                << capture.Faults()[i];
        EXPECT_TRUE(f.host.reports.empty());
        // A chord event handed in for a scale track is shown as no event at all.
        CKepEventKernel chord = BarChord(kCMajor);
        // This chord is gone when the block ends; the Show that follows gives the bar the
        // fixture's event before the bar is used again.
        f.bar->SetEvent(&chord, kScaleTrack, false, false, &f.context, &f.chords);
        ASSERT_EQ(capture.Count(), 4u);
        EXPECT_EQ(capture.Faults()[3].rfind("A197@", 0), 0u) << capture.Faults()[3];
        EXPECT_FALSE(f.bar->Drop(CRynPatternBar::kRootName)->isEnabled());
    }

    f.Show(BarChord(kCSharpMajor), kChordTrack, true);
    for (int id : {CRynPatternBar::kSetRootName, CRynPatternBar::kSetBass, CRynPatternBar::kSetInversion,
                   CRynPatternBar::kCustomInversion})
        EXPECT_FALSE(f.bar->Button(id)->isEnabled()) << id;
    // Goes round the disabled button once more: the handler itself must also refuse to change a
    // read-only cell.
    KepNotifyParent(f.bar->Button(CRynPatternBar::kSetBass), BN_CLICKED);
    KepDeliverPosted();
    EXPECT_TRUE(f.host.reports.empty());
}

TEST(PatternBar, CustomInversionReportsAPlainInversionOrACustomVoicing)
{
    BarFixture f;
    f.Show(BarChord(kCMajor));
    const auto answer = [](bool uncheckTop) {
        // Has to be queued before the click. The dialog is modal and holds up Click until it
        // closes, so the answer must come from a timer that fires inside the dialog's own event
        // loop.
        QTimer::singleShot(0, [uncheckTop] {
            auto* dialog = dynamic_cast<CRynCustomInversionDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // Voices are numbered from the bottom, so the last check box is the top voice.
            if (uncheckTop)
                dialog->GetCheck(dialog->GetVoiceCount() - 1)->click();
            // Item 1 is the number Win32 gives to the OK button.
            qobject_cast<QAbstractButton*>(dialog->GetDlgItem(1))->click();
        });
    };
    answer(false);
    f.Click(CRynPatternBar::kCustomInversion);
    ASSERT_EQ(f.host.reports.size(), 1u);
    EXPECT_EQ(f.host.reports[0].code, CRynPatternBar::kVoicingChanged);
    EXPECT_EQ(f.host.reports[0].voicing, f.Voiced());
    answer(true);
    f.Click(CRynPatternBar::kCustomInversion);
    ASSERT_EQ(f.host.reports.size(), 2u);
    EXPECT_EQ(f.host.reports[1].code, CRynPatternBar::kCustomVoicing);
    std::vector<uint8_t> expected = f.Voiced();
    // An unchecked voice keeps its place as 128, so the length is unchanged: 48, 52, 55 without
    // its top voice is reported as 48, 52, 128.
    expected.back() = 128;
    EXPECT_EQ(f.host.reports[1].voicing, expected);
}

TEST(PatternBar, TheBassListOffersChordTonesAndReportsOnlyAChangedChoice)
{
    BarFixture f;
    f.Show(BarChord(kCMajor, 48));
    std::vector<int32_t> values;
    std::vector<std::string> texts;
    f.bar->FillBassList(values, texts);
    ASSERT_GE(values.size(), 2u);
    // The first row means no bass. The pitches follow from high to low, which is why Down in the
    // list further below lowers the bass.
    EXPECT_EQ(values[0], 128);
    EXPECT_EQ(values[1], 84); // the highest C, E or G at or below 87
    EXPECT_EQ(values.back(), 12);
    EXPECT_EQ(texts.size(), values.size());

    CKepDropCtrl* bass = f.bar->Drop(CRynPatternBar::kBass);
    // Asks for the list as a press on the field would, and gives null if the holder didn't open,
    // so callers assert before using it.
    const auto open = [&]() -> QListWidget* {
        KepNotifyParent(bass, KEP_DC_DROPDOWN);
        KepDeliverPosted();
        return f.bar->GetHolder()->IsOpen() ? qobject_cast<QListWidget*>(f.bar->GetHolder()->GetList()) : nullptr;
    };
    // Escape closes the list on the opening value: nothing is reported.
    QListWidget* list = open();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Escape);
    KepDeliverPosted();
    EXPECT_FALSE(f.bar->GetHolder()->IsOpen());
    EXPECT_TRUE(f.host.reports.empty());
    // One step down from C3 (48) is G2 (43), committed with Enter.
    list = open();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    KepDeliverPosted();
    ASSERT_EQ(f.host.reports.size(), 1u);
    EXPECT_EQ(f.host.reports[0].code, CRynPatternBar::kBassChanged);
    EXPECT_EQ(f.host.reports[0].bass, 43);
}

TEST(PatternBar, TheInversionListTicksTheVoicingAndReportsOnlyAChangedOne)
{
    BarFixture f;
    f.Show(BarChord(kCMajor, 48, {48, 52, 55}));
    CRynPitchArray candidates;
    f.bar->FillInversionList(candidates);
    // Makes sure that the three entries read below exist.
    ASSERT_GE(candidates.GetCount(), 3);
    EXPECT_EQ(candidates.GetAt(0), 48) << "from the bass up";
    EXPECT_EQ(candidates.GetAt(1), 52);
    EXPECT_EQ(candidates.GetAt(2), 55);
    EXPECT_EQ(candidates.GetLast(), 127) << "G9, the highest chord tone";

    CKepDropCtrl* inversion = f.bar->Drop(CRynPatternBar::kInversion);
    const auto open = [&]() -> CRynPitchListBox* {
        KepNotifyParent(inversion, KEP_DC_DROPDOWN);
        KepDeliverPosted();
        return f.bar->GetHolder()->IsOpen() ? dynamic_cast<CRynPitchListBox*>(f.bar->GetHolder()->GetList())
                                            : nullptr;
    };
    const auto toggle = [](CRynPitchListBox* list, int pitch) {
        // The search starts at the top with -1. A failed assertion leaves just this lambda, not
        // the test that calls it.
        const int index = list->FindItemData(-1, pitch);
        ASSERT_GE(index, 0) << pitch;
        list->SetCheck(index, list->GetCheck(index) == 1 ? 0 : 1);
        // Setting the check from code is followed by the call that reports it, so the bar reacts
        // as it would to a user's tick.
        list->OnCheckChanged(index, list->GetCheck(index));
        KepDeliverPosted();
    };
    CRynPitchListBox* list = open();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), candidates.GetCount());
    CRynPitchArray ticked;
    list->GetChecked(ticked);
    EXPECT_EQ(ticked.GetByteArray(), (std::vector<uint8_t>{48, 52, 55})) << "the voicing ticked";
    // Escape: nothing reported, even after a change.
    toggle(list, 60);
    QTest::keyClick(list, Qt::Key_Escape);
    KepDeliverPosted();
    EXPECT_FALSE(f.bar->GetHolder()->IsOpen());
    EXPECT_TRUE(f.host.reports.empty());
    // Enter without a change: nothing reported either.
    list = open();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Return);
    KepDeliverPosted();
    EXPECT_TRUE(f.host.reports.empty());
    // G3 swapped for C4 keeps three voices and is reported as it stands.
    list = open();
    ASSERT_NE(list, nullptr);
    toggle(list, 55);
    // Between the two toggles just 48 and 52 are ticked. That state is not reported, because the
    // choice is judged at Enter.
    toggle(list, 60);
    EXPECT_EQ(inversion->GetText().empty(), false) << "the control shows the ticked tones at once";
    QTest::keyClick(list, Qt::Key_Return);
    KepDeliverPosted();
    ASSERT_EQ(f.host.reports.size(), 1u);
    EXPECT_EQ(f.host.reports[0].code, CRynPatternBar::kVoicingChanged);
    EXPECT_EQ(f.host.reports[0].voicing, (std::vector<uint8_t>{48, 52, 60}));
}

TEST(PatternBar, AnOpenListSitsUnderItsFieldAndGoesWhenTheBarMovesResizesOrHides)
{
    const std::vector<std::pair<const char*, std::function<void(CRynPatternBar*)>>> changes{
        {"move", [](CRynPatternBar* bar) { bar->move(bar->x() + 5, bar->y()); }},
        {"resize", [](CRynPatternBar* bar) { bar->resize(bar->width() - 10, bar->height()); }},
        {"hide", [](CRynPatternBar* bar) { bar->hide(); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        BarFixture f;
        // The fixture's host is 40 pixels high, too low for a list that reaches 12 field heights
        // below its field.
        f.host.resize(600, 600);
        f.Show(BarChord(kCMajor, 48));
        CKepDropCtrl* bass = f.bar->Drop(CRynPatternBar::kBass);
        KepNotifyParent(bass, KEP_DC_DROPDOWN);
        KepDeliverPosted();
        ASSERT_TRUE(f.bar->GetHolder()->IsOpen());
        // Two pixels under the field, down to 12 field heights and a pixel below its bottom.
        QWidget* holder = f.bar->GetHolder();
        // The field's corner is mapped to the window, so that it can be compared with the holder's
        // place there.
        const QPoint at = bass->mapTo(bass->window(), QPoint(0, 0));
        EXPECT_EQ(holder->geometry().top(), at.y() + bass->height() + 2);
        // bottom() is the last row inside, so one is added to get the edge. A field at y 10 and 20
        // high has its list from 32 to the edge at 10 + 20 + 240 + 1 = 271.
        EXPECT_EQ(holder->geometry().bottom() + 1, at.y() + bass->height() + 12 * bass->height() + 1);
        EXPECT_EQ(holder->geometry().left(), at.x() - 2);
        EXPECT_EQ(holder->geometry().right() + 1, at.x() + bass->width() + 5);
        // The inversion list is as high, and ends seven tenths of its field's width along it.
        f.bar->GetHolder()->CancelDrop(false);
        KepDeliverPosted();
        CKepDropCtrl* inversion = f.bar->Drop(CRynPatternBar::kInversion);
        KepNotifyParent(inversion, KEP_DC_DROPDOWN);
        KepDeliverPosted();
        ASSERT_TRUE(f.bar->GetHolder()->IsOpen());
        const QPoint from = inversion->mapTo(inversion->window(), QPoint(0, 0));
        // The holder pointer was fetched for the bass list; the bar opens the inversion list in
        // the same holder.
        EXPECT_EQ(holder->geometry().top(), from.y() + inversion->height() + 2);
        EXPECT_EQ(holder->geometry().bottom() + 1, from.y() + inversion->height() + 12 * inversion->height() + 1);
        EXPECT_EQ(holder->geometry().left(), from.x() - 2);
        // Whole-number division rounds down: a field 145 wide gives 1015 / 10 = 101.
        EXPECT_EQ(holder->geometry().right() + 1, from.x() + inversion->width() * 7 / 10);
        // Earlier reports are dropped, so the check at the end covers just what the move, resize
        // or hide causes.
        f.host.reports.clear();
        change(f.bar);
        KepDeliverPosted();
        EXPECT_FALSE(f.bar->GetHolder()->IsOpen());
        EXPECT_TRUE(f.host.reports.empty()) << "a cancelled list reports nothing";
    }
}

} // namespace

TEST(PatternBar, AScaleFramesItsBassAndInversionWithAPlainLineAndAChordWithEditFrames)
{
    BarFixture f;
    const KepColor plain = CKepThemeXP().GetSchemeColor(30, 1);
    // Unpacks the scheme colour, which has red in the lowest byte, into Qt's order, so that it can
    // be compared with a grabbed pixel.
    const QRgb plainRgb = qRgb(plain & 0xFF, (plain >> 8) & 0xFF, (plain >> 16) & 0xFF);
    // The pixel one left of the field's middle: the scale's plain line sits exactly there.
    auto besideField = [&f](int id) {
        const QImage picture = f.bar->grab().toImage();
        const QRect field = f.bar->Drop(id)->geometry();
        // The frame is drawn by the bar outside the field, so the pixel is taken one column left
        // of the field, at half its height.
        return picture.pixel(field.left() - 1, field.center().y());
    };

    CKepEventKernel scale;
    scale.SetType(0x33020001);
    scale.SetDword(0, 0xAD500002);
    f.event = scale;
    f.bar->SetEvent(&f.event, kScaleTrack, false, false, &f.context, &f.chords);
    EXPECT_EQ(besideField(CRynPatternBar::kBass), plainRgb);
    EXPECT_EQ(besideField(CRynPatternBar::kInversion), plainRgb);

    f.Show(BarChord(kCMajor));
    // The same pixel on a chord must differ, which shows that the frame follows the kind of event
    // and isn't fixed.
    EXPECT_NE(besideField(CRynPatternBar::kBass), plainRgb);
}

namespace {

// The three fields write in the large interface font, not the bar's; the tips, the bar's font.
TEST(PatternBar, FieldsTakeTheLargeInterfaceFontAndTipsTheBarsFont)
{
    BarFixture f;
    const QFont barFont(QStringLiteral("DejaVu Sans Mono"), 7);
    // Declared after the fixture and so destroyed before its host, as Qt needs for a child that
    // lives on the stack. Its id differs from kBarId, so BarHost ignores its commands.
    CRynPatternBar bar;
    // Set before Create, so the fields are made while the bar already has this font and must still
    // take their own.
    bar.setFont(barFont);
    bar.Create(&f.host, kBarId + 1);
    for (const int id : {int(CRynPatternBar::kRootName), int(CRynPatternBar::kBass), int(CRynPatternBar::kInversion)}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(bar.Drop(id)->font(), VrxGetAppFont(true, false));
        // A different font is set on each pass, so a tip that fails to set its own is noticed for
        // each field.
        QToolTip::setFont(QFont(QStringLiteral("DejaVu Serif"), 23));
        QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), bar.Drop(id)->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(bar.Drop(id), &tip);
        EXPECT_EQ(QToolTip::font().family(), barFont.family());
        QToolTip::hideText();
    }
}

} // namespace
