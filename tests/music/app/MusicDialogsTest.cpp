/*
 * Drives the music dialogs by control id, as a user would: controls are clicked or changed,
 * WM_COMMAND messages go straight to WindowProc, and then texts, results and stored settings are
 * read back. The fixture first points the form loader at the dialog resources and initialises the
 * general settings that the note name dialogs start from. Presets such as a level or a style name
 * are given before Create, and controls are looked up after it. Layout and drawing are checked
 * against a second dialog or neighbouring pixels, so the tests do not depend on fixed coordinates
 * or colours.
 */
#include "music/app/RynNoteNamesDlg.h"
#include "music/app/RynPlayingLevelDlg.h"
#include "music/app/RynStyleOptionsDlg.h"
#include "music/app/RynWelcomeDlg.h"

#include "app/product/GeneralSettings.h"
#include "framework/controls/KepButton.h"
#include "framework/drawing/KepThemeXP.h"
#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "music/services/RynStyleManager.h"
#include "music/song/RynSectionRefex.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/VrxApp.h"

#include "AssertCapture.h"
#include "tests/support/TestData.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// General options whose product offers no degree note names.
class NoDegreeNames : public CGeneralSettings {
public:
    // Only item 203 is reported as absent; the base class answers for all other ids, so the dialog
    // differs from the full one in that single respect.
    bool IsItem(uint16_t id) const override { return id != 203 && CGeneralSettings::IsItem(id); }
};

class MusicDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder is found relative to the test data and has to be set before a dialog is
        // created, as the forms are read from there.
        KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
        general_.Init(0, 0);
    }
    // A failed ASSERT in this helper leaves only the helper: the failure is recorded, but the
    // calling test runs on with the button not clicked.
    static void Click(KepDialogWnd& dialog, int id)
    {
        auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id));
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    static void Choose(KepDialogWnd& dialog, int id, int index)
    {
        auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(id));
        ASSERT_NE(combo, nullptr) << id;
        combo->setCurrentIndex(index);
        // The notification is sent by hand once the index is set, so the dialog handles the change
        // with the new row already current.
        dialog.WindowProc(WM_COMMAND, MakeWParam(id, CBN_SELCHANGE), 0);
    }
    static std::string ComboText(KepDialogWnd& dialog, int id, int index)
    {
        auto* combo = qobject_cast<QComboBox*>(dialog.GetDlgItem(id));
        // A missing control gives "?", which fails the caller's comparison with a readable value
        // instead of crashing on a null pointer.
        return combo != nullptr ? combo->itemText(index).toStdString() : std::string("?");
    }
    // Packs the words as Win32 does, notification code high and control id low. The id must fit in
    // 16 bits, or it would spill into the code: 11300 is 0x2C24, so with code 1 the result is
    // 0x00012C24.
    static WPARAM MakeWParam(int id, uint16_t code) { return static_cast<WPARAM>((static_cast<uint32_t>(code) << 16) | static_cast<uint32_t>(id)); }

    CGeneralSettings general_;
};

TEST_F(MusicDialogsTest, NoteNamesSpellTheNoteOrderWithTheChosenBlackKeys)
{
    general_.SetItem(202, 0); // every black key sharp
    // The note order counts from 1 for C, so a chosen row index is stored one higher: row 2, the D
    // picked below, is read back as 3 at the end.
    general_.SetItem(201, 1);
    CRynNoteNamesDlg dialog(general_);
    ASSERT_TRUE(dialog.Create());
    auto* notes = qobject_cast<QComboBox*>(dialog.GetDlgItem(11300));
    ASSERT_EQ(notes->count(), 12);
    EXPECT_EQ(ComboText(dialog, 11300, 1), " C#");
    // The order spans twelve notes, so the last one is always the semitone below the first: B when
    // it starts on C.
    EXPECT_EQ(dialog.GetDlgItemText(11301), "B");
    EXPECT_EQ(ComboText(dialog, 11801, 0), " C4");
    EXPECT_EQ(ComboText(dialog, 11801, 1), " C5");

    Choose(dialog, 11300, 2); // from D: the note order ends on the black key above C
    EXPECT_EQ(dialog.GetDlgItemText(11301), "C#");
    Click(dialog, 11305); // that key's flat name
    EXPECT_EQ(ComboText(dialog, 11300, 1), " Db");
    EXPECT_EQ(notes->currentIndex(), 2) << "the chosen note stays chosen";
    EXPECT_EQ(dialog.GetDlgItemText(11301), "Db");

    Click(dialog, 11798);
    Choose(dialog, 11801, 0);
    dialog.WindowProc(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(dialog.GetResult(), IDOK);
    // The result goes into a second settings object, so the values put into general_ above cannot
    // be mistaken for ones the dialog wrote.
    CGeneralSettings stored;
    stored.Init(0, 0);
    dialog.Store(stored);
    // A set bit means the flat name. Only Db was chosen, so its bit, 0x4000, is the only one set
    // although the item started at 0.
    EXPECT_EQ(stored.GetItem(202), 0x4000);
    EXPECT_EQ(stored.GetItem(201), 3);
    EXPECT_EQ(stored.GetItem(203), 2);
    EXPECT_EQ(stored.GetItem(212), 1);
}

TEST_F(MusicDialogsTest, NoteNamesFrameTheLastNoteOfTheOrderLikeAReadOnlyBox)
{
    CRynNoteNamesDlg dialog(general_);
    ASSERT_TRUE(dialog.Create());
    const QWidget* label = dialog.GetDlgItem(11301);
    ASSERT_NE(label, nullptr);
    // Grabbing renders the dialog with its child controls into one image, so the label's position
    // has to be mapped to dialog coordinates before pixels are compared.
    const QImage picture = dialog.grab().toImage();
    const QPoint origin = label->mapTo(&dialog, QPoint(0, 0));
    // Samples are taken at half the label's height, clear of its top and bottom edges. The point
    // four pixels left of the label serves as the plain background that both others are compared
    // with.
    const QPoint inside(origin.x() + 2, origin.y() + label->height() / 2);
    const QPoint outside(origin.x() - 1, inside.y());
    EXPECT_NE(picture.pixel(outside), picture.pixel(origin.x() - 4, inside.y()))
        << "a frame one pixel outside the box";
    EXPECT_EQ(picture.pixel(inside), picture.pixel(origin.x() - 4, inside.y())) << "no second frame inside it";
}

TEST_F(MusicDialogsTest, NoteNamesOkWithoutAChangeEndsAsCancel)
{
    CRynNoteNamesDlg dialog(general_);
    ASSERT_TRUE(dialog.Create());
    // Nothing was touched before OK, so the result is IDCANCEL, and a caller that stores only on
    // IDOK leaves its settings alone.
    dialog.WindowProc(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(dialog.GetResult(), IDCANCEL);
    EXPECT_FALSE(dialog.IsChanged());
}

TEST_F(MusicDialogsTest, NoteNamesWithoutDegreeNamesHideTheGroupAndNeverWriteIt)
{
    // The complete dialog is the yardstick: the height the other one loses must equal the distance
    // its OK button moves up.
    CRynNoteNamesDlg full(general_);
    ASSERT_TRUE(full.Create());
    NoDegreeNames lacking;
    lacking.Init(0, 0);
    // The value can still be read although IsItem denies the item, so it is kept here to prove
    // later that Store left it unchanged.
    const int32_t degreeNames = lacking.GetItem(203);
    CRynNoteNamesDlg dialog(lacking);
    ASSERT_TRUE(dialog.Create());
    EXPECT_TRUE(dialog.IsNamingStyleHidden());
    EXPECT_FALSE(dialog.GetDlgItem(11882)->isVisible());
    const int shift = full.height() - dialog.height();
    EXPECT_GT(shift, 0);
    EXPECT_EQ(full.GetDlgItem(IDOK)->y() - dialog.GetDlgItem(IDOK)->y(), shift);
    // The key above A must start with its flat name, otherwise the click below would change
    // nothing, OK would end as cancel and Store would not be reached.
    ASSERT_NE(lacking.GetItem(202) & 0x0020, 0);
    Click(dialog, 11302);
    dialog.WindowProc(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
    ASSERT_EQ(dialog.GetResult(), IDOK);
    // Capturing starts right before Store, so any fault recorded comes from what the dialog
    // writes.
    AssertCapture faults;
    dialog.Store(lacking);
    EXPECT_TRUE(faults.Empty());
    EXPECT_EQ(lacking.GetItem(203), degreeNames);
    EXPECT_EQ(lacking.GetItem(202) & 0x0020, 0) << "the key above A is named A#";
}

TEST_F(MusicDialogsTest, PlayingLevelBoundsTheLevelAndReadsTheChoiceBack)
{
    struct Case {
        uint16_t level;
        int radio;
    };
    // The levels run from 1 to 3. Level 0 is raised to the first button and 7 lowered to the
    // third, while 2 is taken as it is.
    for (const Case& c : {Case{0, 11380}, Case{2, 11381}, Case{7, 11382}}) {
        CRynPlayingLevelDlg dialog;
        // A null title leaves the dialog's own caption, "Level"; a given one replaces it.
        dialog.SetLevel(c.level, c.level == 2 ? "Your Level" : nullptr);
        ASSERT_TRUE(dialog.Create());
        EXPECT_TRUE(dialog.IsDlgButtonChecked(c.radio)) << c.level;
        EXPECT_EQ(dialog.windowTitle().toStdString(), c.level == 2 ? "Your Level" : "Level");
    }
    CRynPlayingLevelDlg dialog;
    dialog.SetLevel(1);
    ASSERT_TRUE(dialog.Create());
    // The third button reads back as level 3, so the buttons count from 1 in both directions.
    Click(dialog, 11382);
    dialog.WindowProc(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(dialog.GetResult(), IDOK);
    EXPECT_EQ(dialog.GetLevel(), 3);
}

TEST_F(MusicDialogsTest, DefaultStyleListsTheLibraryAndGivesNamesBackWithoutTheBlank)
{
    // The process id in the name keeps test runs going on at the same time out of each other's
    // folder.
    const fs::path folder = fs::temp_directory_path() / ("kes-style-options-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    // The names are deliberately not in alphabetical order. The list must show Ballad, Bossa,
    // Country Swing, which puts the preset Bossa on row 1.
    for (const char* name : {"Bossa", "Country Swing", "Ballad"})
        std::ofstream(folder / (std::string(name) + ".vry")) << "x";
    CRynStyleManager styles(CSongSettings::ThisClass(), CStaffSettings::ThisClass(), CRynSectionRefex::ThisClass(),
                            folder.string());
    // The scan has to follow the writing of the files, as it is what finds them.
    styles.ScanStyles();

    CRynStyleOptionsDlg known(nullptr, &styles);
    known.SetStyleName("Bossa");
    ASSERT_TRUE(known.Create());
    auto* list = qobject_cast<QListWidget*>(known.GetDlgItem(11864));
    ASSERT_EQ(list->count(), 3);
    // The leading blank belongs to the list text only; the name read back after OK comes without
    // it.
    EXPECT_EQ(list->item(0)->text().toStdString(), " Ballad");
    EXPECT_EQ(list->currentRow(), 1);
    list->setCurrentRow(2);
    known.WindowProc(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(known.GetStyleName(), "Country Swing");

    CRynStyleOptionsDlg unknown(nullptr, &styles);
    // No style in the folder has this name, so no row is selected. OK is still accepted and then
    // gives an empty name rather than the one passed in.
    unknown.SetStyleName("(default)");
    ASSERT_TRUE(unknown.Create());
    auto* none = qobject_cast<QListWidget*>(unknown.GetDlgItem(11864));
    EXPECT_TRUE(none->selectedItems().isEmpty());
    unknown.WindowProc(WM_COMMAND, MakeWParam(IDOK, BN_CLICKED), 0);
    EXPECT_EQ(unknown.GetResult(), IDOK);
    EXPECT_EQ(unknown.GetStyleName(), "");
    fs::remove_all(folder);
}

TEST_F(MusicDialogsTest, WelcomeChoosesARowByItsButtonOrItsHeight)
{
    CRynWelcomeDlg dialog(false);
    ASSERT_TRUE(dialog.Create());
    // The ways to begin are the program's own image buttons, pressed in for the chosen way.
    for (int id : {11636, 11634, 11928, 11635})
        EXPECT_NE(dynamic_cast<CKepButton*>(dialog.GetDlgItem(id)), nullptr) << id;
    EXPECT_EQ(dynamic_cast<CKepButton*>(dialog.GetDlgItem(11636))->GetImageId(), 9478u);
    EXPECT_EQ(dialog.windowTitle().toStdString().rfind("Welcome to ", 0), 0u);
    // A '#' left in the title would mean that a placeholder was not replaced.
    EXPECT_EQ(dialog.windowTitle().toStdString().find('#'), std::string::npos);
    EXPECT_EQ(dialog.GetCommand(), 57600);
    EXPECT_TRUE(dialog.IsDlgButtonChecked(11636));
    QWidget* download = dialog.GetDlgItem(11928);
    const int rowMiddle = download->mapTo(&dialog, QPoint(0, download->height() / 2)).y();
    // The click goes to the dialog itself, six pixels from its right edge and far from the picture
    // button, so only the height of the point can select the row.
    QTest::mouseClick(&dialog, Qt::LeftButton, Qt::NoModifier, QPoint(dialog.width() - 6, rowMiddle));
    EXPECT_EQ(dialog.GetCommand(), 60081);
    EXPECT_TRUE(dialog.IsDlgButtonChecked(11928));
    EXPECT_FALSE(dialog.IsDlgButtonChecked(11636));
    // The chosen way's title stands out in the large bold interface font, the others small bold.
    EXPECT_EQ(dialog.GetDlgItem(11929)->font(), VrxGetAppFont(true, true));
    EXPECT_EQ(dialog.GetDlgItem(11640)->font(), VrxGetAppFont(false, true));
    QTest::mouseClick(dialog.GetDlgItem(11635), Qt::LeftButton);
    EXPECT_EQ(dialog.GetCommand(), 59776);
    EXPECT_TRUE(dialog.IsDlgButtonChecked(11635));
    EXPECT_FALSE(dialog.IsDlgButtonChecked(11928));
    EXPECT_TRUE(dialog.GetShowAtStartup());
    // The box starts ticked, so a single click turns it off.
    Click(dialog, 11633);
    EXPECT_FALSE(dialog.GetShowAtStartup());
}

// Each way's picture button names its way in a tip, the button's own text, as the picture
// alone does not say which way it is.
TEST_F(MusicDialogsTest, WelcomeButtonsNameTheirWayInATip)
{
    CRynWelcomeDlg dialog(false);
    ASSERT_TRUE(dialog.Create());
    // Each text is expected twice, as the button's own text and as its tip, so the two cannot
    // drift apart.
    const std::pair<int, const char*> ways[] = {{11636, "Create a New Song"}, {11634, "Open a Song"},
                                                {11928, "Download a Song"}, {11635, "Import a Midi File"}};
    for (const auto& [id, text] : ways) {
        EXPECT_EQ(dialog.GetDlgItemText(id), text) << id;
        EXPECT_EQ(dialog.GetDlgItem(id)->toolTip().toStdString(), text) << id;
    }
}

// The chosen way is framed like a read-only edit box, as the program frames its other panels:
// its edges are the pixels of the theme's panel frame.
TEST_F(MusicDialogsTest, WelcomeFramesTheChosenRowAsThePanelsOfTheProgram)
{
    CRynWelcomeDlg dialog(false);
    ASSERT_TRUE(dialog.Create());
    dialog.ChooseRow(11928);
    // Rows count from 0 in the order 11636, 11634, 11928, 11635, so index 2 is the row just
    // chosen.
    const KepRect frame = dialog.ChosenFrame(2);
    // An empty or tiny frame would give the loops below almost nothing to compare, and the test
    // would pass without proving anything.
    ASSERT_GT(frame.right - frame.left, 16);
    const QImage shown = dialog.grab().toImage();
    // The theme's frame drawn over the dialog's plain background beside it.
    QImage expected(shown.size(), shown.format());
    // The background colour is taken from the grabbed picture, three pixels left of the frame, so
    // the comparison holds under any palette.
    expected.fill(shown.pixel(frame.left - 3, (frame.top + frame.bottom) / 2));
    {
        // The inner block ends the painter before the image is read; a QPainter should not be
        // active on an image whose pixels are being examined.
        QPainter painter(&expected);
        KepPainterDC dc(painter);
        CKepThemeXP().DrawPanelFrames(dc, 0, &dialog, {frame}, 0, 0);
    }
    // The frame's top and side edges (the description's text runs over the bottom one).
    int differing = 0;
    // The right and bottom of the frame are exclusive, so the last column is at right - 1. The top
    // corners are counted in both loops, which does not matter as the sum must be zero.
    for (int x = frame.left; x < frame.right; ++x)
        differing += shown.pixel(x, frame.top) != expected.pixel(x, frame.top) ? 1 : 0;
    for (int y = frame.top; y < frame.bottom; ++y)
        for (int x : {frame.left, frame.right - 1})
            differing += shown.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

TEST_F(MusicDialogsTest, WelcomeWithoutNewAndImportMovesTheRestUp)
{
    CRynWelcomeDlg full(false);
    ASSERT_TRUE(full.Create());
    CRynWelcomeDlg dialog(true);
    ASSERT_TRUE(dialog.Create());
    // With the New row hidden, the choice starts on the first row still shown, whose command is
    // 57601.
    EXPECT_EQ(dialog.GetCommand(), 57601);
    EXPECT_FALSE(dialog.GetDlgItem(11636)->isVisible());
    EXPECT_FALSE(dialog.GetDlgItem(11635)->isVisible());
    // The distance between two neighbouring rows is measured in the full dialog and serves as the
    // unit for every shift below.
    const int pitch = full.GetDlgItem(11634)->y() - full.GetDlgItem(11636)->y();
    EXPECT_EQ(dialog.GetShift(), 2 * pitch);
    // This row has just one hidden row above it and moves up by one pitch, into the place of
    // 11636. The check box lies below both hidden rows and moves by two.
    EXPECT_EQ(dialog.GetDlgItem(11634)->y(), full.GetDlgItem(11636)->y());
    EXPECT_EQ(full.GetDlgItem(11633)->y() - dialog.GetDlgItem(11633)->y(), 2 * pitch);
    EXPECT_EQ(full.height() - dialog.height(), 2 * pitch);
}

// The ways to begin are one group of radio buttons: the arrow keys move through the shown ways,
// round past the hidden ones, and choose them; Enter on a way is the dialog's OK, not another
// press of that way.
TEST_F(MusicDialogsTest, WelcomeArrowsChooseAWayAndEnterIsOk)
{
    CRynWelcomeDlg dialog(true);
    ASSERT_TRUE(dialog.Create());
    ASSERT_EQ(dialog.GetCommand(), 57601);
    QTest::keyClick(dialog.GetDlgItem(11634), Qt::Key_Down);
    EXPECT_EQ(dialog.GetCommand(), 60081);
    EXPECT_TRUE(dialog.IsDlgButtonChecked(11928));
    EXPECT_FALSE(dialog.IsDlgButtonChecked(11634));
    EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(11928));
    // Tab leaves the group from its chosen way, and Shift+Tab back comes to that way.
    QTest::keyClick(dialog.GetDlgItem(11928), Qt::Key_Tab);
    EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(11633));
    // Qt reports Shift+Tab as Key_Backtab, so that key is sent together with the modifier.
    QTest::keyClick(dialog.GetDlgItem(11633), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(dialog.focusWidget(), dialog.GetDlgItem(11928));
    // 11928 is the last row shown, so Right skips the hidden import row, wraps round past the
    // hidden first row and lands on 11634. Up from there goes the same way back.
    QTest::keyClick(dialog.GetDlgItem(11928), Qt::Key_Right);
    EXPECT_EQ(dialog.GetCommand(), 57601);
    QTest::keyClick(dialog.GetDlgItem(11634), Qt::Key_Up);
    EXPECT_EQ(dialog.GetCommand(), 60081);
    EXPECT_TRUE(dialog.isVisible());
    // The dialog closes with OK and keeps command 60081, which shows that Enter confirmed the
    // choice instead of changing it.
    QTest::keyClick(dialog.GetDlgItem(11928), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.GetResult(), IDOK);
    EXPECT_EQ(dialog.GetCommand(), 60081);

    CRynWelcomeDlg opened(false);
    ASSERT_TRUE(opened.Create());
    // Key_Enter is the keypad's key, while Key_Return above is the main one; both must act as OK.
    QTest::keyClick(opened.GetDlgItem(11636), Qt::Key_Enter);
    EXPECT_EQ(opened.GetResult(), IDOK);
    EXPECT_EQ(opened.GetCommand(), 57600);
}

} // namespace
