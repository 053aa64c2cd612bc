/*
 * Drives the formula edit and reset dialogs and checks what they show, refuse and return. The
 * fixture holds a set of two chord types, a set of scale types and a message host. A dialog is
 * opened with Create, fed commands through Press and read back through GetFormula, GetFlags,
 * GetLevel and GetResult. A result of 0 means the dialog is still open, so a refused OK shows as 0
 * plus a message in the host. Drawing is checked through a recording DC and, for colours, pixel by
 * pixel.
 */
#include "music/songdialogs/RynFormulaEditDlg.h"
#include "music/songdialogs/RynFormulaResetDlg.h"

#include "app/product/FormulaSettings.h"
#include "music/theory/RynFormulaDegrees.h"

#include "tests/music/optionpages/OptionPageSupport.h"

#include "framework/controls/KepButton.h"
#include "framework/drawing/KepIcon.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepRecordingDC.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Masks of present degrees, one bit to a degree: the minor mask has 0x10000000 where the major one
// has 0x08000000. The same number is the id by which the edit dialog finds its type in the set.
constexpr uint32_t kMajorFormula = 0x89000000;
constexpr uint32_t kMinorFormula = 0x91000000;

class FormulaDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseProgramForms();
        set.Init(1, 3);
        // Init leaves entries in the set, as the use of scales.GetAt(0) shows. They go, so that a
        // new type can clash with just the two added here.
        set.RemoveAll();
        CRynFormula formula;
        // The first mask lists the present degrees, the second the required ones. 0x08000000 is in
        // both, so that degree opens in state 2, required, and the other two in state 1, present.
        formula.Set(true, kMajorFormula, 0x08000000, 0, "maj");
        set.Add(formula);
        formula.Set(true, kMinorFormula, 0x10000000, 0, "m");
        set.Add(formula);
        scales.Init(0, 3);
    }
    // Calls the window procedure directly with a zero high word, which is BN_CLICKED, so the
    // command has been handled on return. No button takes part, so a real mouse click needs a
    // check of its own.
    static void Press(KepDialogWnd& dialog, int id) { dialog.WindowProc(WM_COMMAND, WPARAM(id), 0); }
    static CRynFormulaEditDlg::Options Chord(const CRynFormulaSettings* set, uint32_t id, bool locked)
    {
        CRynFormulaEditDlg::Options options;
        options.set = set;
        options.id = id;
        options.locked = locked;
        return options;
    }

    CFormulaSettings set;
    CFormulaSettings scales;
    MessageHost host;
};

TEST_F(FormulaDialogsTest, LockedTypesKeepTheirDegrees)
{
    CRynFormulaEditDlg chord(Chord(&set, kMajorFormula, true));
    ASSERT_TRUE(chord.Create());
    EXPECT_EQ(chord.windowTitle().toStdString(), "Edit Standard Chord Type");
    // While locked, a degree outside the mask has no state button and cannot be added. Name
    // buttons depend on the degree having an alternate name, not on the mask.
    for (int i = 0; i < 18; ++i) {
        const bool present = (kMajorFormula & RynGetDegreeMask(i, true)) != 0;
        EXPECT_EQ(chord.GetDlgItem(CRynFormulaEditDlg::kFirstStateButton + i) != nullptr, present) << i;
        EXPECT_EQ(chord.GetDlgItem(CRynFormulaEditDlg::kFirstNameButton + i) != nullptr, RynHasAlternateName(i, true))
            << i;
    }
    // The form's controls sit below the grid, whatever the font makes of its dialog units.
    const QRect name = chord.GetDlgItem(CRynFormulaEditDlg::kName)->geometry();
    for (int i = 0; i < 18; ++i) {
        if (const QWidget* button = chord.GetDlgItem(CRynFormulaEditDlg::kFirstNameButton + i)) {
            EXPECT_LT(button->geometry().right(), chord.width()) << i;
        }
        if (const QWidget* button = chord.GetDlgItem(CRynFormulaEditDlg::kFirstStateButton + i)) {
            EXPECT_LT(button->geometry().bottom(), name.top()) << i;
        }
    }
    // Locked, a present chord degree only moves between present and required. The degree
    // and Play buttons are the program's own icon buttons, and a click on one reaches the dialog.
    const int third = RynGetDegreeIndex(0x08000000, true);
    auto* stateButton = dynamic_cast<CKepButton*>(chord.GetDlgItem(CRynFormulaEditDlg::kFirstStateButton + third));
    ASSERT_NE(stateButton, nullptr);
    EXPECT_EQ(stateButton->GetImageId(), 5391u);
    EXPECT_NE(dynamic_cast<CKepButton*>(chord.GetDlgItem(CRynFormulaEditDlg::kFirstNameButton + 5)), nullptr);
    EXPECT_NE(dynamic_cast<CKepButton*>(chord.GetDlgItem(CRynFormulaEditDlg::kPlay)), nullptr);
    chord.show();
    QTest::mouseClick(stateButton, Qt::LeftButton);
    KepDeliverPosted();
    EXPECT_EQ(chord.GetFormula().GetDegreeState(third), 1);
    // Required at first, the degree goes 2, 1, 2. State 0 is left out, since it would take the
    // degree from a locked type.
    Press(chord, CRynFormulaEditDlg::kFirstStateButton + third);
    EXPECT_EQ(chord.GetFormula().GetDegreeState(third), 2);
    chord.hide();

    CRynFormulaEditDlg::Options options = Chord(&scales, scales.GetAt(0)->GetPresentMask(), true);
    options.chord = false;
    CRynFormulaEditDlg scale(options);
    ASSERT_TRUE(scale.Create());
    // A scale degree has no required state, so when locked there is nothing left to switch and no
    // state button, not even for the degrees that are present.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(scale.GetDlgItem(CRynFormulaEditDlg::kFirstStateButton + i), nullptr) << i;
}

TEST_F(FormulaDialogsTest, TheGridNamesTheDegreesInTheDialogsOwnFontSize)
{
    // The interface font is 8.5 points: the grid must not round it up to 9.
    CVrxApp fonts("Kestrova");
    fonts.CreateUiFonts({"DejaVu Sans"});
    CRynFormulaEditDlg dialog(Chord(&set, kMajorFormula, false));
    ASSERT_TRUE(dialog.Create());
    KepRecordingDC dc;
    dialog.DrawGrid(dc);
    const std::vector<KepDrawCall> names = dc.CallsOf("TextOut");
    ASSERT_EQ(names.size(), 18u);
    // A negative GDI height gives the character size in pixels. At 96 dpi 8.5 points are about 11
    // pixels and 9 points are 12, so rounding the point size up would show here.
    const int pixels = QFontInfo(VrxGetAppFont(false, false)).pixelSize();
    for (const KepDrawCall& name : names) {
        EXPECT_EQ(name.font.height, -pixels) << name.text;
        EXPECT_FALSE(name.font.faceName.empty()) << name.text;
    }
}

TEST_F(FormulaDialogsTest, TheMarkRowShowsTheDegreeIconsInTheGridsTextColour)
{
    CRynFormulaEditDlg::Options options = Chord(&set, kMajorFormula, false);
    // Both are COLORREF values, 0x00BBGGRR: 0x0000C0 is red 0xC0 and 0xE0FFFF is red 0xFF, green
    // 0xFF, blue 0xE0. The Qt colours below name the same values red first.
    options.text = 0x0000C0;
    options.background = 0xE0FFFF;
    CRynFormulaEditDlg dialog(options);
    ASSERT_TRUE(dialog.Create());
    KepRecordingDC cells;
    dialog.DrawGrid(cells);
    const std::vector<KepDrawCall> rectangles = cells.CallsOf("Rectangle");
    // Two cells to a degree, 18 * 2 = 36, drawn in pairs: the mark cell of degree d is rectangle 2
    // * d + 1.
    ASSERT_EQ(rectangles.size(), 36u);
    QImage grid(dialog.width() + 40, dialog.height() + 40, QImage::Format_RGB32);
    grid.fill(Qt::white);
    {
        // The inner scope ends the DC, and with it the painting, before pixels are read from the
        // image.
        KepPainterDC dc(grid);
        dialog.DrawGrid(dc);
    }
    // The root is present, the third required, the second absent.
    const struct {
        int degree;
        uint32_t icon;
    } marks[] = {{0, 9477}, {RynGetDegreeIndex(0x08000000, true), 9476}, {1, 0}};
    for (const auto& mark : marks) {
        // The mark cell runs from x[i] + 1 to x[i + 1] across and y2 + 1 to y3 down.
        const KepDrawCall& cell = rectangles[size_t(2 * mark.degree + 1)];
        // Taking 1 from the left edge gives back x[i], so the icon is placed from the middle
        // between x[i] and x[i + 1]. A cell from 21 to 41 gives (20 + 41) / 2 - 7 = 23, the half
        // pixel being dropped.
        const int x = (cell.args[0] - 1 + cell.args[2]) / 2 - 7;
        const int y = (cell.args[1] - 1 + cell.args[3]) / 2 - 8;
        QImage expected(grid.size(), QImage::Format_RGB32);
        expected.fill(QColor(0xFF, 0xFF, 0xE0));
        if (mark.icon != 0) {
            CKepIcon icon;
            ASSERT_TRUE(icon.Load(mark.icon, 0x808080, 0xFFFFFF, 0x808080, 0xFFFFFF)) << mark.icon;
            const int index = icon.FindBestImage(16, 16, 32);
            // The duotone step puts the dialog's text and background colours into the picture, so
            // it has to come between Load and Draw.
            ASSERT_TRUE(icon.PrepareImageDuotone(index, options.text, options.background));
            KepPainterDC dc(expected);
            ASSERT_TRUE(icon.Draw(index, dc, {x, y, x + 16, y + 16}, 1, 0));
        }
        // Equal images would also pass if neither showed a mark. Counting pixels in the pure text
        // colour proves that an icon was drawn, and that the absent degree has none.
        int inked = 0;
        for (int py = y; py < y + 16; ++py) {
            for (int px = x; px < x + 16; ++px) {
                ASSERT_EQ(grid.pixel(px, py), expected.pixel(px, py)) << mark.degree << " at " << px << "," << py;
                inked += expected.pixel(px, py) == qRgb(0xC0, 0, 0) ? 1 : 0;
            }
        }
        EXPECT_EQ(inked > 0, mark.icon != 0) << mark.degree;
    }
}

TEST_F(FormulaDialogsTest, ADegreeDrivesOutItsOctavePartner)
{
    CRynFormulaEditDlg dialog(Chord(&set, 0, false));
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "New Chord Type");
    EXPECT_TRUE(dialog.GetDlgItem(CRynFormulaEditDlg::kAddToEnd)->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.GetDlgItem(CRynFormulaEditDlg::kPlay)->isEnabled());
    const int second = 1;
    const int ninth = 12;
    // Two presses take an unlocked chord degree from 0 through 1 to 2, so the ninth has both a
    // present and a required bit to clear.
    Press(dialog, CRynFormulaEditDlg::kFirstStateButton + second);
    Press(dialog, CRynFormulaEditDlg::kFirstStateButton + second);
    EXPECT_EQ(dialog.GetFormula().GetDegreeState(second), 2);
    Press(dialog, CRynFormulaEditDlg::kFirstStateButton + ninth);
    EXPECT_EQ(dialog.GetFormula().GetDegreeState(second), 0);
    EXPECT_EQ(dialog.GetFormula().GetRequiredMask() & RynGetDegreeMask(second, true), 0u);
    EXPECT_TRUE(dialog.GetDlgItem(CRynFormulaEditDlg::kPlay)->isEnabled());
}

TEST_F(FormulaDialogsTest, AScaleDegreeIsNeverRequired)
{
    CRynFormulaEditDlg::Options options = Chord(&scales, 0, false);
    options.chord = false;
    CRynFormulaEditDlg dialog(options);
    ASSERT_TRUE(dialog.Create());
    // The cycle is 0, 1, 0 here; for a chord the second press would give 2.
    Press(dialog, CRynFormulaEditDlg::kFirstStateButton + 3);
    EXPECT_EQ(dialog.GetFormula().GetDegreeState(3), 1);
    Press(dialog, CRynFormulaEditDlg::kFirstStateButton + 3);
    EXPECT_EQ(dialog.GetFormula().GetDegreeState(3), 0);
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.GetDlgItem(CRynFormulaEditDlg::kName))->maxLength(), 20);
}

TEST_F(FormulaDialogsTest, OKChecksTheTypeAndItsPlaceInTheSet)
{
    struct Case {
        const char* what;
        uint32_t id;       // edited type, 0 for a new one
        uint32_t present;  // degrees set before OK (0: as opened)
        const char* name;
        int result;
        const char* message; // the start of the message shown, or none
    };
    // OK with nothing changed, or with a new type still blank, closes as Cancel and shows nothing.
    // The last case sets each minor degree with one press, so none is required, unlike in the
    // stored type: the present degrees alone decide that a type exists already.
    const Case cases[] = {
        {"unchanged", kMajorFormula, 0, "maj", IDCANCEL, nullptr},
        {"new and empty", 0, 0, "", IDCANCEL, nullptr},
        {"a name but no degree", 0, 0, "x", 0, "This chord type is invalid. It does not contain enough notes."},
        {"blank name", kMajorFormula, 0, "", 0, "This chord type name is invalid."},
        {"spaces are a name", kMajorFormula, 0, "   ", IDOK, nullptr},
        {"a note-like name", kMajorFormula, 0, "b5", 0, "This chord type name cannot be used."},
        {"another's name", kMajorFormula, 0, "m", 0, "This chord type name is in use."},
        {"names differ by case", kMajorFormula, 0, "M", IDOK, nullptr},
        {"another's degrees", 0, kMinorFormula, "minor", 0, "This chord type already exists."},
    };
    // The cases share one set without affecting each other, because the dialog gets it as a const
    // pointer. The host does collect across dialogs and is cleared each time.
    for (const Case& c : cases) {
        host.shown.clear();
        host.texts.clear();
        CRynFormulaEditDlg dialog(Chord(&set, c.id, c.id != 0 && c.id == kMajorFormula));
        ASSERT_TRUE(dialog.Create());
        for (int i = 0; i < 18; ++i) {
            if ((c.present & RynGetDegreeMask(i, true)) != 0)
                Press(dialog, CRynFormulaEditDlg::kFirstStateButton + i);
        }
        dialog.SetDlgItemText(CRynFormulaEditDlg::kName, c.name);
        Press(dialog, IDOK);
        EXPECT_EQ(dialog.GetResult(), c.result) << c.what;
        if (c.message != nullptr) {
            ASSERT_EQ(host.texts.size(), 1u) << c.what;
            EXPECT_EQ(host.texts[0].rfind(c.message, 0), 0u) << c.what << ": " << host.texts[0];
        } else {
            EXPECT_TRUE(host.texts.empty()) << c.what;
        }
    }
}

TEST_F(FormulaDialogsTest, ANewTypeIsActiveOnlyWhenTicked)
{
    for (bool active : {true, false}) {
        CRynFormulaEditDlg dialog(Chord(&set, 0, false));
        ASSERT_TRUE(dialog.Create());
        Press(dialog, CRynFormulaEditDlg::kFirstStateButton + 0);
        Press(dialog, CRynFormulaEditDlg::kFirstStateButton + 4);
        Press(dialog, CRynFormulaEditDlg::kFirstStateButton + 6);
        dialog.SetDlgItemText(CRynFormulaEditDlg::kName, "sus4x");
        dialog.CheckDlgButton(CRynFormulaEditDlg::kActive, active);
        Press(dialog, IDOK);
        EXPECT_EQ(dialog.GetResult(), IDOK);
        EXPECT_EQ(dialog.GetFormula().IsActive(), active);
    }
}

TEST_F(FormulaDialogsTest, ResetDialogLevelsAndFlags)
{
    struct Case {
        uint16_t given, selected;
    };
    // Levels count from 1 and the list from 0, with the index held within 0 to 2: level 2 selects
    // 1, level 0 selects 0 rather than -1, level 9 selects 2 rather than 8.
    for (const Case c : {Case{0, 0}, Case{2, 1}, Case{9, 2}}) {
        CRynFormulaResetDlg dialog(true, c.given);
        ASSERT_TRUE(dialog.Create());
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Reset Chord Types");
        const auto* levels = qobject_cast<QComboBox*>(dialog.GetDlgItem(CRynFormulaResetDlg::kLevel));
        EXPECT_EQ(levels->currentIndex(), c.selected) << c.given;
        EXPECT_EQ(levels->itemText(0).toStdString(), " Beginner");
    }
    CRynFormulaResetDlg dialog(true, 3);
    ASSERT_TRUE(dialog.Create());
    dialog.CheckDlgButton(CRynFormulaResetDlg::kActivations, false);
    // CheckDlgButton changes the tick but sends no command, so Press follows to let the dialog
    // react and disable the level list.
    Press(dialog, CRynFormulaResetDlg::kActivations);
    EXPECT_FALSE(dialog.GetDlgItem(CRynFormulaResetDlg::kLevel)->isEnabled());
    Press(dialog, IDOK);
    EXPECT_EQ(host.shown, std::vector<int>{10250});
    EXPECT_EQ(host.texts.back(), "chord type");
    EXPECT_EQ(dialog.GetResult(), 0) << "stays open";
    dialog.CheckDlgButton(CRynFormulaResetDlg::kRequired, true);
    dialog.CheckDlgButton(CRynFormulaResetDlg::kOrder, true);
    Press(dialog, IDOK);
    EXPECT_EQ(dialog.GetResult(), IDOK);
    EXPECT_EQ(dialog.GetFlags(), CRynFormulaSettings::kRequiredDegrees | CRynFormulaSettings::kStandardOrder);
    EXPECT_EQ(dialog.GetLevel(), 3) << "kept while activations are off";
}

TEST_F(FormulaDialogsTest, ScaleResetHasNoRequiredDegrees)
{
    CRynFormulaResetDlg dialog(false, 1);
    ASSERT_TRUE(dialog.Create());
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Reset Scale Types");
    EXPECT_FALSE(dialog.GetDlgItem(CRynFormulaResetDlg::kRequired)->isVisibleTo(&dialog));
    // Required is ticked although it is hidden, to show that a scale reset drops the flag itself
    // and does not rely on the box being out of reach.
    for (int id : {CRynFormulaResetDlg::kOrder, CRynFormulaResetDlg::kNames, CRynFormulaResetDlg::kRequired,
                   CRynFormulaResetDlg::kDegreeNames, CRynFormulaResetDlg::kRemoveCustom})
        dialog.CheckDlgButton(id, true);
    Press(dialog, IDOK);
    EXPECT_EQ(dialog.GetFlags() & CRynFormulaSettings::kRequiredDegrees, 0);
    EXPECT_NE(dialog.GetFlags() & CRynFormulaSettings::kRemoveCustom, 0);
}

} // namespace
