/*
 * Drives the custom inversion dialog as a user would, by clicking its check boxes and buttons and
 * pressing Tab, and checks the voices it shows and the voicing it returns. InversionFixture builds
 * what the dialog needs, namely chord types, settings, an inverter and a chord event, and creates
 * the dialog from them. Tests click voices on or off, read them with Voices, and finish with Ok,
 * which also tells whether the voicing is custom. Voices count from the lowest, but grid rows run
 * from the highest, so with four voices row 0 is voice 3. An unchecked voice holds 128.
 */
#include <gtest/gtest.h>

#include "framework/controls/KepPropGridCtrl.h"
#include "framework/foundation/KepEventKernel.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynStandardFormulas.h"
#include "music/tools/dialogs/RynCustomInversionDlg.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "TestData.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QTest>

namespace {

// The top bits 0x892 stand for semitones 0, 4, 7 and 10, and the low byte 1 is the root C.
constexpr uint32_t kC7 = 0x89200001;
constexpr uint32_t kCRootOnly = 0x00000001;

CKepEventKernel InversionChord(uint32_t pattern, std::vector<uint8_t> voicing = {})
{
    CKepEventKernel chord;
    chord.SetType(0x31830001);
    chord.SetDword(0, pattern);
    chord.SetWord(1, 0); // spelled by default
    chord.SetByte(2, 128);
    // Without a voicing the event carries no data array, and the dialog starts from the pitches
    // the inverter finds.
    if (!voicing.empty())
        chord.SetDataArray(voicing);
    return chord;
}

// The inverter and the dialog are given pointers to the members above them. The dialog is declared
// last, so it is destroyed first, while those are still alive.
struct InversionFixture {
    CRynFormulaSettings chords;
    CKepEventKernel settings;
    CRynInverter context;
    CKepEventKernel chord;
    CRynCustomInversionDlg dialog;

    explicit InversionFixture(const CKepEventKernel& event, uint32_t voices = 4)
        : chord(event)
    {
        KepForms::AddFolder(std::string(KES_TEST_DATA) + "/../../app/resources/dialogs");
        // The tables must be recorded before Init, which fills the set from them.
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
                                    g_rynStandardScales);
        chords.Init(1, 3);
        settings.SetType(0x31050000);
        settings.SetDword(0, voices);
        settings.SetByte(1, 48);
        settings.SetByte(2, 5);
        context.Setup(&chords, &settings);
        dialog.Setup(&chord, &context, 0x000000, 0xFFFFFF, &chords);
        // A constructor cannot use ASSERT, so a dialog that fails to be created is reported but
        // the test runs on.
        EXPECT_TRUE(dialog.Create());
    }

    std::vector<int32_t> Voices() const
    {
        std::vector<int32_t> voices;
        for (int v = 0; v < dialog.GetVoiceCount(); ++v)
            voices.push_back(dialog.GetVoice(v));
        return voices;
    }
    void Click(int voice) { dialog.GetCheck(voice)->click(); }
    CRynPitchArray Ok(bool& custom)
    {
        // Control 1 is the OK button. The result is read after the click: the return value is the
        // custom flag, and the pitches go into the argument.
        qobject_cast<QAbstractButton*>(dialog.GetDlgItem(1))->click();
        CRynPitchArray result;
        custom = dialog.GetResult(result);
        return result;
    }
};

TEST(CustomInversionDialog, RowsRunFromTheHighestVoiceDownAndStartFromTheContextsVoicing)
{
    InversionFixture f(InversionChord(kC7));
    CRynInverter voiced;
    // Voicing a copy gives the expected pitches without touching the inverter the dialog works
    // with.
    voiced.Copy(f.context);
    voiced.VoiceChord(&f.chord);
    ASSERT_EQ(f.dialog.GetVoiceCount(), 4);
    CKepPropGridCtrl* grid = f.dialog.GetGrid();
    ASSERT_EQ(grid->GetRowCount(), 4);
    EXPECT_EQ(grid->GetRow(0).name, "Tone 4");
    EXPECT_EQ(grid->GetRow(3).name, "Tone 1");
    EXPECT_EQ(grid->GetRowId(0), 3);
    // The top check box belongs to voice 3, each next one a row lower.
    EXPECT_LT(f.dialog.GetCheck(3)->y(), f.dialog.GetCheck(2)->y());
    EXPECT_EQ(f.dialog.GetCheck(2)->y() - f.dialog.GetCheck(3)->y(), grid->GetRowHeight() + 2);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(f.dialog.GetVoice(v), voiced.GetVoicing().GetAt(v)) << v;
        EXPECT_TRUE(f.dialog.GetCheck(v)->isChecked()) << v;
    }
    // The context's voicing rises from voice 0: OK gives a plain inversion.
    bool custom = true;
    const CRynPitchArray result = f.Ok(custom);
    EXPECT_FALSE(custom);
    EXPECT_TRUE(result.IsEqual(voiced.GetVoicing()));
}

TEST(CustomInversionDialog, CheckedVoicesTakeANeighboursPitchOrTheMiddleTone)
{
    InversionFixture f(InversionChord(kC7));
    // All boxes start checked, so one click on each empties every voice.
    for (int v = 0; v < 4; ++v)
        f.Click(v);
    EXPECT_EQ(f.Voices(), (std::vector<int32_t>{128, 128, 128, 128}));
    EXPECT_FALSE(f.dialog.GetCheck(0)->isChecked());
    // No neighbour has a pitch: the middle of the tone list (C E G Bb over 128 pitches).
    std::vector<int32_t> values;
    std::vector<std::string> texts;
    CRynCustomInversionDlg::BuildToneList(kC7, 1, &f.chords, values, texts);
    // Ten full octaves give 40 tones, and 120, 124 and 127 make 43; B flat at 130 is out of range.
    // The middle, index 21, is pitch 64.
    ASSERT_EQ(values.size(), 43u);
    f.Click(2);
    EXPECT_EQ(f.dialog.GetVoice(2), values[values.size() / 2]);
    // Row 1 shows voice 2, because rows count down from voice 3.
    EXPECT_EQ(f.dialog.GetGrid()->GetValueText(1), texts[values.size() / 2]);
    // Voice 3 has only voice 2 beside it; voice 1 prefers voice 0, which is empty, so voice 2.
    f.Click(3);
    f.Click(1);
    EXPECT_EQ(f.Voices(), (std::vector<int32_t>{128, values[21], values[21], values[21]}));
    bool custom = false;
    f.Ok(custom);
    EXPECT_TRUE(custom);
}

TEST(CustomInversionDialog, EveryVoiceUncheckedGivesEmptyVoicesAndACustomVoicing)
{
    InversionFixture f(InversionChord(kC7));
    for (int v = 0; v < 4; ++v)
        f.Click(v);
    bool custom = false;
    const CRynPitchArray result = f.Ok(custom);
    EXPECT_TRUE(custom);
    // Empty voices stay in the result as 128, so it keeps one entry per voice rather than becoming
    // an empty list.
    EXPECT_EQ(result.GetByteArray(), (std::vector<uint8_t>{128, 128, 128, 128}));
}

TEST(CustomInversionDialog, ToneListsFollowThePattern)
{
    InversionFixture f(InversionChord(kC7));
    std::vector<int32_t> values;
    std::vector<std::string> texts;
    // Without a pattern every pitch is listed, highest first, by its plain name.
    CRynCustomInversionDlg::BuildToneList(0, 0, &f.chords, values, texts);
    ASSERT_EQ(values.size(), 128u);
    EXPECT_EQ(values.front(), 127);
    EXPECT_EQ(values.back(), 0);
    // The list falls from 127 by one at a time, so a pitch stands at index 127 - pitch; names
    // start with a space.
    EXPECT_EQ(texts[127 - 61], " C#5");
    // C7: only C, E, G and B flat, named as degrees over the root.
    CRynCustomInversionDlg::BuildToneList(kC7, 1, &f.chords, values, texts);
    for (int32_t pitch : values)
        EXPECT_TRUE(pitch % 12 == 0 || pitch % 12 == 4 || pitch % 12 == 7 || pitch % 12 == 10) << pitch;
    // The pitch must be in the list, as the position found is used as an index unchecked.
    const auto at = [&](int32_t pitch) { return texts[size_t(std::find(values.begin(), values.end(), pitch) - values.begin())]; };
    EXPECT_EQ(at(70), " A#5"); // degree spelling simplified to sharps without settings
    EXPECT_EQ(at(60), " C5");
}

TEST(CustomInversionDialog, ARootWithoutTypeListsNoTonesAndAVoiceCheckedAloneStaysEmpty)
{
    InversionFixture f(InversionChord(kCRootOnly, {48, 60}), 2);
    EXPECT_EQ(f.Voices(), (std::vector<int32_t>{48, 60}));
    // Both voices are emptied, then voice 1 is checked again. Voice 0 has no pitch to lend and the
    // tone list has no middle, so the box goes back to unchecked.
    f.Click(0);
    f.Click(1);
    f.Click(1);
    EXPECT_EQ(f.dialog.GetVoice(1), 128);
    EXPECT_FALSE(f.dialog.GetCheck(1)->isChecked());
}

TEST(CustomInversionDialog, AChordWithoutPatternListsEveryPitch)
{
    InversionFixture f(InversionChord(0, {50, 55, 61}), 3);
    EXPECT_EQ(f.Voices(), (std::vector<int32_t>{50, 55, 61}));
    // Rising, every voice set, but no complete pattern: a custom voicing.
    bool custom = false;
    f.Ok(custom);
    EXPECT_TRUE(custom);
}

TEST(CustomInversionDialog, PlainInversionNeedsEveryVoiceRisingOnACompletePattern)
{
    struct Case {
        std::vector<uint8_t> pitches;
        bool patternValid;
        bool plain;
    };
    // The second case is the first with its C moved up an octave: the lowest voice need not be the
    // root.
    const Case cases[] = {
        {{48, 52, 55, 58}, true, true},
        {{52, 55, 58, 60}, true, true},
        {{48, 55, 52, 58}, true, false}, // an upper voice below a lower one
        {{48, 48, 55, 58}, true, false}, // not strictly rising
        {{48, 128, 55, 58}, true, false},
        {{48, 52, 55, 58}, false, false},
        {{}, true, false},
    };
    for (const Case& c : cases) {
        CRynPitchArray pitches;
        pitches.SetBytes(c.pitches);
        EXPECT_EQ(CRynCustomInversionDlg::IsPlainInversion(pitches, c.patternValid), c.plain)
            << testing::PrintToString(c.pitches);
    }
}

// Tab past the last tone goes on to OK, Shift+Tab before the first to the last check box:
// the keyboard never stays caught in the tones.
TEST(CustomInversionDialog, TabLeavesTheTonesForTheDialogsOtherControls)
{
    InversionFixture f(InversionChord(kC7));
    f.dialog.show();
    f.dialog.activateWindow();
    // Qt reports a focus widget only for an active window, so the key presses below need this wait
    // to succeed.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.dialog));
    // The focus widget is looked up anew for each key, since a Tab may have moved it, and posted
    // messages are delivered so that a move is finished before the next key or check.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        KepDeliverPosted();
    };
    f.dialog.GetGrid()->setFocus(Qt::TabFocusReason);
    // Four tones: three Tabs go from the first to the last, and the fourth leaves the grid.
    for (int row = 0; row < 3; ++row)
        press(Qt::Key_Tab);
    EXPECT_TRUE(f.dialog.GetGrid()->isAncestorOf(QApplication::focusWidget())) << "still on the last tone";
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.dialog.GetDlgItem(1));
    f.dialog.GetGrid()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    // Voice 0 has the lowest row, so its check box is the last one.
    EXPECT_EQ(QApplication::focusWidget(), f.dialog.GetCheck(0));
}

TEST(CustomInversionDialog, CancelLeavesNoResult)
{
    InversionFixture f(InversionChord(kC7));
    // A change is made first, so that Cancel has something to discard.
    f.Click(0);
    qobject_cast<QAbstractButton*>(f.dialog.GetDlgItem(2))->click();
    EXPECT_EQ(f.dialog.GetResult(), IDCANCEL);
    CRynPitchArray result;
    f.dialog.GetResult(result);
    EXPECT_TRUE(result.IsEmpty());
}

} // namespace
