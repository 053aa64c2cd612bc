#include <gtest/gtest.h>

#include "tests/music/grid/controls/GridHarness.h"

#include "music/grid/controls/RynMatrixCtrl.h"
#include "framework/controls/KepDropHolder.h"
#include "framework/drawing/KepColors.h"
#include "framework/foundation/KepValueMap.h"
#include "music/theory/RynFormulaSettings.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"

#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QPushButton>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <vector>

namespace {

using gridtest::GridHarness;

TEST(MatrixCtrl, ChoosesPatternsByCellsKeysAndMouse)
{
    GridHarness h;  // for the formula sets and the application object
    NotifySink owner;
    owner.resize(400, 300);
    auto* matrix = new CRynMatrixCtrl(&owner);
    KepSetControlId(matrix, 77);
    matrix->setGeometry(0, 0, 400, 300);
    matrix->SetData(false, false, false, &h.song.chordTypes);
    ASSERT_GT(matrix->GetRowCount(), 0);
    // Headings on the left, C first: column 1 is C, row 1 the first type.
    matrix->SelectPattern(0x89000001);
    EXPECT_EQ(matrix->GetSelectedPattern(), 0x89000001u);
    EXPECT_EQ(matrix->GetChosenCell().column, 1);
    // A type that is no row falls back to the corner while headings cannot be chosen.
    matrix->SelectPattern(0x00000003);
    EXPECT_EQ(matrix->GetChosenCell(), (RynMatrixCell {0, 0}));
    EXPECT_EQ(matrix->GetSelectedPattern(), 0u);
    // Every body cell hit-tests to itself.
    for (int row = 1; row <= std::min(3, matrix->GetRowCount()); ++row)
        for (int column = 1; column <= 12; ++column) {
            const KepRect r = matrix->GetCellRect({column, row});
            EXPECT_EQ(matrix->HitTest((r.left + r.right) / 2, (r.top + r.bottom) / 2), (RynMatrixCell {column, row}))
                << column << "," << row;
        }
    // Arrows move the focus only; Enter chooses it and confirms.
    matrix->SelectPattern(0x89000001);
    QTest::keyClick(matrix, Qt::Key_Right);
    QTest::keyClick(matrix, Qt::Key_Right);
    EXPECT_EQ(matrix->GetSelectedPattern(), 0x89000001u);
    QTest::keyClick(matrix, Qt::Key_Return);
    EXPECT_EQ(matrix->GetSelectedPattern(), 0x89000003u);
    KepDeliverPosted();
    EXPECT_EQ(owner.commands, (Commands {{77, RYN_MXN_CHOSEN}, {77, RYN_MXN_COMMIT}}));
    // A click chooses the cell under the pointer.
    owner.commands.clear();
    const KepRect d = matrix->GetCellRect({3, 2});
    QTest::mouseClick(matrix, Qt::LeftButton, Qt::NoModifier, QPoint(d.left + 2, d.top + 2));
    EXPECT_EQ(matrix->GetChosenCell(), (RynMatrixCell {3, 2}));
    KepDeliverPosted();
    EXPECT_EQ(owner.commands, (Commands {{77, RYN_MXN_CHOSEN}}));
}

// In a dialog the chooser leaves Enter and Escape to the dialog's default and Cancel buttons and
// chooses the focus cell with Space; a chooser opened over the dialog as its list keeps them.
TEST(MatrixCtrl, InADialogEnterAndEscapeReachTheDialogAndSpaceChooses)
{
    GridHarness h;
    struct Case {
        Qt::Key key;
        bool listOfTheDialog;
        int result;       // how the dialog ended, -1 still open
        uint32_t chosen;  // the pattern chosen after the key
        Commands reported;
    };
    const Case cases[] = {
        {Qt::Key_Return, false, QDialog::Accepted, 0x89000001u, {}},
        {Qt::Key_Escape, false, QDialog::Rejected, 0x89000001u, {}},
        {Qt::Key_Space, false, -1, 0x89000002u, {{77, RYN_MXN_CHOSEN}}},
        {Qt::Key_Return, true, -1, 0x89000002u, {{77, RYN_MXN_CHOSEN}, {77, RYN_MXN_COMMIT}}},
        {Qt::Key_Escape, true, -1, 0x89000001u, {{77, RYN_MXN_CANCEL}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.key)) + (c.listOfTheDialog ? " in the list" : ""));
        QDialog dialog;
        auto* owner = new NotifySink;
        owner->setParent(&dialog);
        owner->setGeometry(0, 0, 400, 300);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        auto* matrix = new CRynMatrixCtrl(owner);
        KepSetControlId(matrix, 77);
        matrix->setGeometry(0, 0, 400, 300);
        matrix->SetWantAllKeys(c.listOfTheDialog);
        matrix->SetData(false, false, false, &h.song.chordTypes);
        matrix->SelectPattern(0x89000001);
        int result = -1;
        QObject::connect(&dialog, &QDialog::finished, [&result](int r) { result = r; });
        dialog.show();
        matrix->setFocus();
        QTest::keyClick(matrix, Qt::Key_Right);
        QTest::keyClick(matrix, c.key);
        KepDeliverPosted();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(matrix->GetSelectedPattern(), c.chosen);
        // The focus leaving with the dialog is reported too; it is not what the key did.
        std::erase_if(owner->commands, [](const auto& command) { return command.second == RYN_MXN_KILLFOCUS; });
        EXPECT_EQ(owner->commands, c.reported);
    }
}

// Beside the song grid the chooser reports Tab to its host and keeps the focus; on a dialog
// Tab goes on to the dialog's next control, as it does from any control there.
TEST(MatrixCtrl, TabIsReportedOutsideADialogAndMovesOnInside)
{
    GridHarness h;
    for (const bool inDialog : {false, true}) {
        SCOPED_TRACE(inDialog ? "in a dialog" : "in a window");
        QDialog dialog;
        NotifySink window;
        QWidget* top = inDialog ? static_cast<QWidget*>(&dialog) : &window;
        auto* owner = inDialog ? new NotifySink : &window;
        if (inDialog)
            owner->setParent(&dialog);
        owner->setGeometry(0, 0, 400, 300);
        auto* next = new QPushButton(QStringLiteral("Next"), top);
        auto* matrix = new CRynMatrixCtrl(owner);
        KepSetControlId(matrix, 77);
        matrix->setGeometry(0, 0, 400, 260);
        matrix->SetData(false, false, false, &h.song.chordTypes);
        top->show();
        top->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(top));
        matrix->setFocus();
        QTest::keyClick(matrix, Qt::Key_Tab);
        KepDeliverPosted();
        std::erase_if(owner->commands, [](const auto& command) { return command.second == RYN_MXN_KILLFOCUS; });
        EXPECT_EQ(owner->commands, inDialog ? Commands {} : (Commands {{77, RYN_MXN_TAB}}));
        EXPECT_EQ(top->focusWidget(), inDialog ? static_cast<QWidget*>(next) : matrix);
    }
}

TEST(MatrixCtrl, TheGridsChooserSetsTheCellValue)
{
    GridHarness h;
    h.sink.setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 13));
    h.sink.show();
    const KepRect cell = h.grid->GetDrawer().GetSegmentCellRect(h.grid->GetCursor());
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, QPoint(cell.right - 3, cell.top + 10));
    auto* list = dynamic_cast<CRynMatrixCtrl*>(h.grid->GetChooserList());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetSelectedPattern(), 0x89000001u);  // the cell's C major
    EXPECT_EQ(list->font().family(), VrxGetAppFont(false, false).family()) << "the list writes in the interface font";
    h.Posted();
    QTest::keyClick(list, Qt::Key_Right);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    const std::vector<uint16_t> posted = h.Posted();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back(), RYN_SCN_VALUE);
    EXPECT_EQ(h.grid->GetChosenValue() & 0xF, 2u);  // one column right: C#
    EXPECT_EQ(h.grid->GetTypedValue(), nullptr);
    EXPECT_EQ(h.grid->GetChooserList(), nullptr);

    // The grid moving (its zone laid out anew) closes a list left open over the cell.
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, QPoint(cell.right - 3, cell.top + 10));
    ASSERT_NE(h.grid->GetChooserList(), nullptr);
    h.grid->move(h.grid->x(), h.grid->y() + 20);
    EXPECT_EQ(h.grid->GetChooserList(), nullptr);
}

// A click on the cell's chooser button, with the grid focused and other controls beside it in
// the window, leaves the keys with the list it opened: the button keeps the focus it took.
TEST(MatrixCtrl, TheChooserButtonHandsItsFocusToTheListItOpens)
{
    GridHarness h;
    auto* beside = new QPushButton(QStringLiteral("Beside"), &h.sink);
    beside->setGeometry(0, 0, 60, 20);
    h.sink.show();
    h.sink.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&h.sink));
    h.grid->setFocus();
    QWidget* button = KepGetDlgItem(h.grid, CRynSectionCtrl::kChooserId);
    ASSERT_NE(button, nullptr);
    ASSERT_FALSE(button->isHidden());
    // Nothing on the way may hand the focus to the control beside the grid.
    int besideFocused = 0;
    QObject::connect(qApp, &QApplication::focusChanged, beside,
                     [&besideFocused, beside](QWidget*, QWidget* now) { besideFocused += now == beside ? 1 : 0; });
    const QPoint middle = button->rect().center();
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, middle);
    h.Posted();
    auto* list = dynamic_cast<CRynMatrixCtrl*>(h.grid->GetChooserList());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(besideFocused, 0);
    // Closed with Escape, the list gives the focus back to the button over the cell.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    h.Posted();
    EXPECT_EQ(h.grid->GetChooserList(), nullptr);
    EXPECT_TRUE(button->hasFocus());
    // An arrow on the button moves the cursor to the next chord: the button goes with it and
    // keeps the focus. On a melody cell the button goes away and the grid takes the keys.
    QTest::keyClick(button, Qt::Key_Right);
    h.Posted();
    EXPECT_EQ(h.grid->GetCursor().bar, 1);
    EXPECT_TRUE(button->hasFocus());
    h.grid->SetSelection(h.song.section->CellAtBar(h.song.Track(0x400), 1, false), kRynNoneCellRange, false);
    EXPECT_TRUE(button->isHidden());
    EXPECT_TRUE(h.grid->hasFocus());
    EXPECT_EQ(besideFocused, 0);
}

// Escape leaves the cell as it was: nothing is written when no chord was picked while the list
// was open, and the chord it opened with is written back when one was.
TEST(MatrixCtrl, EscapeInTheGridsChooserChangesNoCellItDidNotChange)
{
    GridHarness h;
    h.sink.show();
    const KepRect cell = h.grid->GetDrawer().GetSegmentCellRect(h.grid->GetCursor());
    const auto open = [&] {
        QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, QPoint(cell.right - 3, cell.top + 10));
        h.Posted();
        return dynamic_cast<CRynMatrixCtrl*>(h.grid->GetChooserList());
    };
    CRynMatrixCtrl* list = open();
    ASSERT_NE(list, nullptr);
    QTest::keyClick(list, Qt::Key_Escape);
    std::vector<uint16_t> posted = h.Posted();
    EXPECT_EQ(std::count(posted.begin(), posted.end(), RYN_SCN_VALUE), 0);
    EXPECT_EQ(h.grid->GetChooserList(), nullptr);

    list = open();
    ASSERT_NE(list, nullptr);
    const KepRect other = list->GetCellRect({3, 2});
    QTest::mouseClick(list, Qt::RightButton, Qt::NoModifier, QPoint(other.left + 3, other.top + 3));
    posted = h.Posted();
    EXPECT_EQ(std::count(posted.begin(), posted.end(), RYN_SCN_VALUE), 1);
    ASSERT_NE(h.grid->GetChooserList(), nullptr);
    QTest::keyClick(h.grid->GetChooserList(), Qt::Key_Escape);
    posted = h.Posted();
    EXPECT_EQ(std::count(posted.begin(), posted.end(), RYN_SCN_VALUE), 1);
    EXPECT_EQ(h.grid->GetChosenValue(), 0x89000001u);  // back to the cell's C major
}

// The chooser's value belongs to the chord cell it was opened on, even when the cursor went to
// a cell of another track before the chooser closed.
TEST(MatrixCtrl, TheChoosersValueGoesToTheCellItWasOpenedOn)
{
    GridHarness h;
    h.sink.show();
    const RynCell chord = h.grid->GetCursor();
    ASSERT_EQ(chord.track, h.song.Track(0x100));
    const KepRect cell = h.grid->GetDrawer().GetSegmentCellRect(chord);
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, QPoint(cell.right - 3, cell.top + 10));
    auto* list = dynamic_cast<CRynMatrixCtrl*>(h.grid->GetChooserList());
    ASSERT_NE(list, nullptr);
    // A chord picked with the right button, the list staying open: the cancel that closes the
    // list later gives the cell its chord back.
    const KepRect picked = list->GetCellRect({3, 2});
    QTest::mouseClick(list, Qt::RightButton, Qt::NoModifier, QPoint(picked.left + 3, picked.top + 3));
    h.Posted();
    const RynCell melody = h.song.section->CellAtBar(h.song.Track(0x400), 1, false);
    const KepRect other = h.grid->GetDrawer().GetSegmentCellRect(melody);
    QTest::mouseClick(h.grid, Qt::LeftButton, Qt::NoModifier, QPoint(other.left + 4, other.bottom - 4));
    h.grid->Refresh(false, false, 0, 0);
    h.Posted();
    RynGridValue value;
    int taken = 0;
    for (; h.grid->TakeValue(value); ++taken)
        EXPECT_TRUE(value.cell.track == chord.track && value.cell.segment == chord.segment && value.cell.bar == chord.bar)
            << "track " << value.cell.track << ", bar " << value.cell.bar;
    EXPECT_EQ(taken, 2);
}

} // namespace

namespace {

TEST(MatrixCtrl, MultipleSelectionFillsRowsAndColumnsAndReportsThemWhole)
{
    gridtest::GridHarness h;
    NotifySink owner;
    owner.resize(400, 300);
    auto* matrix = new CRynMatrixCtrl(&owner);
    matrix->setGeometry(0, 0, 400, 300);
    matrix->SetData(true, true, false, &h.song.chordTypes);
    const int rows = matrix->GetRowCount();
    ASSERT_GT(rows, 1);
    const uint32_t firstType = matrix->CellToPattern({1, 1}) & 0xFFFFFF00u;
    std::vector<uint32_t> patterns;

    // A column heading fills the column: reported once, as its root alone.
    ASSERT_TRUE(matrix->SelectCell({1, 0}, false, false));
    EXPECT_TRUE(matrix->IsColumnFull(1));
    EXPECT_EQ(matrix->GetSelectedPatterns(patterns), 1);
    EXPECT_EQ(patterns, (std::vector<uint32_t>{matrix->CellToPattern({1, 0})}));
    // Again: the full column empties.
    ASSERT_TRUE(matrix->SelectCell({1, 0}, false, false));
    EXPECT_EQ(matrix->GetSelectedPatterns(patterns), 0);

    // A row heading fills the row: its type alone.
    ASSERT_TRUE(matrix->SelectCell({0, 1}, false, false));
    EXPECT_TRUE(matrix->IsRowFull(1));
    EXPECT_EQ(matrix->GetSelectedPatterns(patterns), 1);
    EXPECT_EQ(patterns.front() & 0xFFFFFF00u, firstType);
    EXPECT_EQ(patterns.front() & 0xFu, 0u);
    EXPECT_TRUE(matrix->HasSeveralSelected());
    // The corner empties everything; a body cell without Shift starts again.
    ASSERT_TRUE(matrix->SelectCell({0, 0}, false, false));
    EXPECT_FALSE(matrix->HasSeveralSelected());
    ASSERT_TRUE(matrix->SelectCell({3, 2}, false, false));
    EXPECT_EQ(matrix->GetSelectedPatterns(patterns), 1);
    EXPECT_EQ(patterns.front(), matrix->CellToPattern({3, 2}));

    // Patterns set from a list: a root whose type is no row marks its whole column.
    matrix->SetSelectedPatterns({matrix->CellToPattern({2, 1}), uint32_t(matrix->CellToPattern({5, 0})), 0x0u});
    EXPECT_TRUE(matrix->IsCellSelected({2, 1}));
    EXPECT_FALSE(matrix->IsCellSelected({2, 2}));
    EXPECT_TRUE(matrix->IsColumnFull(5));
    EXPECT_EQ(matrix->GetChosenCell(), (RynMatrixCell{0, 0}));
    EXPECT_EQ(matrix->GetSelectedPatterns(patterns), 2);

    // A type without root marks its whole row; a full row crossing a full column is reported
    // as the row's type and the column's root, nothing more.
    const uint32_t secondType = matrix->CellToPattern({1, 2}) & 0xFFFFFF00u;
    matrix->SetSelectedPatterns({secondType, uint32_t(matrix->CellToPattern({5, 0}))});
    EXPECT_TRUE(matrix->IsRowFull(2));
    EXPECT_TRUE(matrix->IsColumnFull(5));
    matrix->GetSelectedPatterns(patterns);
    std::sort(patterns.begin(), patterns.end());
    std::vector<uint32_t> expected{secondType, matrix->CellToPattern({5, 0})};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(patterns, expected);
}

} // namespace

namespace {

// Counts land on the cells of their patterns; keys that name no cell are dropped, a new
// SetData or a null map clears them, and the squares are drawn where the counts are.
TEST(MatrixCtrl, CellCountsMarkTheirPatternsAndAreClearedWithNewData)
{
    gridtest::GridHarness h;
    NotifySink owner;
    owner.resize(400, 300);
    auto* matrix = new CRynMatrixCtrl(&owner);
    matrix->setGeometry(0, 0, 400, 300);
    matrix->SetData(false, false, false, &h.song.chordTypes);
    const uint32_t firstType = matrix->CellToPattern({1, 1}) & 0xFFFFFF00u;
    CKepValueMap counts;
    counts.SetAt(firstType | 1, 3);   // C, first type
    counts.SetAt(firstType | 8, 1);   // G, first type
    counts.SetAt(firstType, 5);       // no root: no cell
    counts.SetAt(0x00000F01u, 7);     // a type that is no row
    counts.SetAt(firstType | 3, 0x10002); // D: a cell holds the low 16 bits of a weight
    matrix->SetCellCounts(&counts, true, 0x00000001u, 208, 0);
    EXPECT_EQ(matrix->GetCellCount({1, 1}), 3);
    EXPECT_EQ(matrix->GetCellCount({8, 1}), 1);
    EXPECT_EQ(matrix->GetCellCount({3, 1}), 2);
    counts.Remove(firstType | 3);
    matrix->SetCellCounts(&counts, true, 0x00000001u, 208, 0);
    int marked = 0;
    for (int row = 1; row <= matrix->GetRowCount(); ++row)
        for (int column = 1; column <= 12; ++column)
            marked += matrix->GetCellCount({column, row}) != 0 ? 1 : 0;
    EXPECT_EQ(marked, 2);
    EXPECT_TRUE(matrix->IsDotsMode());
    EXPECT_EQ(matrix->GetReferencePattern(), 0x00000001u);
    EXPECT_EQ(matrix->GetCountColour(), 208);

    // The C cell matches the reference root: its square is the larger one.
    const QImage face = matrix->grab().toImage();
    const auto squareWidth = [&](const RynMatrixCell& cell) {
        const KepRect r = matrix->GetCellRect(cell);
        const int y = (r.top + r.bottom) / 2 + 2;
        const QRgb background = face.pixel(r.left + 2, y);
        int width = 0;
        for (int x = r.left + 1; x < r.right; ++x)
            width += face.pixel(x, y) != background ? 1 : 0;
        return width;
    };
    EXPECT_EQ(squareWidth({1, 1}), 8);
    EXPECT_EQ(squareWidth({8, 1}), 6);
    EXPECT_EQ(squareWidth({2, 1}), 0);

    matrix->SetData(false, false, false, &h.song.chordTypes);
    EXPECT_EQ(matrix->GetCellCount({1, 1}), 0);
    matrix->SetCellCounts(&counts, false, 0, 208, 0);
    EXPECT_EQ(matrix->GetCellCount({1, 1}), 3);
    matrix->SetCellCounts(nullptr, true, 0x00000001u, 208, 204);
    EXPECT_EQ(matrix->GetCellCount({1, 1}), 0);
    EXPECT_FALSE(matrix->IsDotsMode());
    EXPECT_EQ(matrix->GetCountColour(), 0);
}

} // namespace

namespace {

// The Track view's choosers fit their fonts to their width, from the display elements of their
// kind, and take changed elements at once.
TEST(MatrixCtrl, FittedFontsFollowTheWidthAndTheDisplayElements)
{
    GridHarness h;
    for (uint16_t id : {uint16_t(203), uint16_t(204), uint16_t(207), uint16_t(208)}) {
        ASSERT_NE(h.display.GetElement(id), nullptr) << id;
        h.display.GetElement(id)->SetFace(id < 205 ? "DejaVu Sans" : "DejaVu Serif");
        h.display.GetElement(id)->SetBold(true);
    }
    NotifySink owner;
    owner.resize(900, 400);
    owner.show();
    for (const bool scales : {false, true}) {
        auto* matrix = new CRynMatrixCtrl(&owner);
        matrix->SetDisplaySettings(&h.display);
        matrix->setGeometry(0, 0, 600, 300);
        matrix->show();
        matrix->SetData(false, true, true, scales ? &h.song.scaleTypes : &h.song.chordTypes);
        const std::string face = scales ? "DejaVu Serif" : "DejaVu Sans";
        const KepLogFont wide = matrix->GetTextFont();
        EXPECT_EQ(wide.faceName, face) << scales;
        EXPECT_EQ(wide.weight, 700) << "bold as the element";
        EXPECT_EQ(matrix->GetValueFont().faceName, face);
        EXPECT_EQ(matrix->GetValueFont().height, wide.height);
        EXPECT_EQ(matrix->GetRowHeight(), (wide.height * 5 + 2) / 4);
        // A narrower chooser writes smaller, and not bold below 280 pixels.
        matrix->resize(250, 300);
        EXPECT_LT(matrix->GetTextFont().height, wide.height * 2 / 3) << scales;
        EXPECT_EQ(matrix->GetTextFont().weight, FW_NORMAL);
        // A changed element is taken when the host passes the settings change on.
        matrix->resize(600, 300);
        h.display.GetElement(scales ? 207 : 203)->SetFace("DejaVu Sans Mono");
        EXPECT_EQ(matrix->GetTextFont().faceName, face);
        matrix->OnSettingsChanged();
        EXPECT_EQ(matrix->GetTextFont().faceName, "DejaVu Sans Mono");
        delete matrix;
    }
    // Outside fit-fonts mode the chooser keeps the font it is given.
    auto* plain = new CRynMatrixCtrl(&owner);
    plain->SetDisplaySettings(&h.display);
    plain->setGeometry(0, 0, 600, 300);
    plain->SetData(false, true, false, &h.song.chordTypes);
    EXPECT_EQ(plain->GetTextFont().height, 0);
    delete plain;
}

} // namespace

namespace {

// The pointing hand tells that a drag auditions: while one lasts, or while Ctrl is held over the
// chooser; the arrow otherwise.
TEST(MatrixCtrl, TheHandShowsWhileCtrlIsHeldAndWhileADragAuditions)
{
    GridHarness h;
    NotifySink owner;
    owner.resize(400, 300);
    owner.show();
    auto* matrix = new CRynMatrixCtrl(&owner);
    matrix->setGeometry(0, 0, 400, 300);
    matrix->SetData(false, false, false, &h.song.chordTypes);
    matrix->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    const KepRect cell = matrix->GetCellRect({2, 1});
    const QPoint at((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    QCursor::setPos(matrix->mapToGlobal(at));
    const auto shape = [matrix] { return matrix->cursor().shape(); };
    QTest::mouseMove(matrix, at);
    EXPECT_EQ(shape(), Qt::ArrowCursor);
    QTest::keyPress(matrix, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(shape(), Qt::PointingHandCursor) << "Ctrl held over the chooser";
    QTest::keyRelease(matrix, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(shape(), Qt::ArrowCursor) << "Ctrl let go";
    EXPECT_TRUE(matrix->GetPointerArea().isEmpty());
    QTest::mousePress(matrix, Qt::MiddleButton, {}, at);
    QTest::mouseMove(matrix, at + QPoint(1, 0));
    EXPECT_EQ(shape(), Qt::PointingHandCursor) << "a middle-button drag";
    EXPECT_EQ(matrix->GetPointerArea(), matrix->rect()) << "the drag holds the pointer on the chooser";
    QTest::mouseRelease(matrix, Qt::MiddleButton, {}, at);
    EXPECT_EQ(shape(), Qt::ArrowCursor);
    EXPECT_TRUE(matrix->GetPointerArea().isEmpty());
}

} // namespace

namespace {

// A drop-down chooser takes from the fill's flags whether headings can be chosen and whether the
// row headings show the tone count; a fill without data is refused quietly.
TEST(MatrixCtrl, ADropDownTakesHeadingsAndToneCountFromTheFillFlags)
{
    GridHarness h;
    NotifySink owner;
    owner.resize(400, 600);
    struct Case {
        uint16_t flags;
        bool headingChosen;
    };
    for (const Case c : {Case {0x0000, false}, Case {0x0011, true}}) {
        SCOPED_TRACE(c.flags);
        auto* matrix = new CRynMatrixCtrl(&owner);
        matrix->setGeometry(0, 0, 400, 600);
        RynMatrixDropData data;
        data.formulas = &h.song.chordTypes;
        KepDropFill fill;
        fill.flags = c.flags;
        fill.listData = &data;
        const LRESULT height = matrix->WindowProc(KEP_DROP_FILL, 0, reinterpret_cast<LPARAM>(&fill));
        EXPECT_EQ(height, (matrix->GetRowCount() + 1) * matrix->GetRowHeight() + 1);
        EXPECT_EQ(matrix->SelectCell({0, 1}, false, false), c.headingChosen);
        delete matrix;
    }
    CRynMatrixCtrl empty(&owner);
    KepDropFill fill;
    RynMatrixDropData noFormulas;
    fill.listData = &noFormulas;
    EXPECT_EQ(empty.WindowProc(KEP_DROP_FILL, 0, reinterpret_cast<LPARAM>(&fill)), 0);
    EXPECT_EQ(empty.GetRowCount(), 0);
}

// A chooser of every standard chord type in a 400 by 200 window: more rows than it shows.
struct TallChooser {
    explicit TallChooser(bool headings = false)
    {
        chords.Init(1, 0);
        chords.LoadStandard(3);
        owner.resize(400, 200);
        matrix = new CRynMatrixCtrl(&owner);
        matrix->setGeometry(0, 0, 400, 200);
        matrix->SetData(false, headings, false, &chords);
        visible = (matrix->height() - 1) / matrix->GetRowHeight();
    }
    CRynFormulaSettings chords;
    NotifySink owner;
    CRynMatrixCtrl* matrix = nullptr;
    int visible = 0;
};

// A page of the scroll bar or of the keys moves two rows less than the chooser shows, so the
// row at the edge stays in view; a read-only chooser's bar moves nothing.
TEST(MatrixCtrl, APageMovesTwoRowsLessThanItShows)
{
    GridHarness h;
    TallChooser t;
    t.owner.show();
    CRynMatrixCtrl* matrix = t.matrix;
    const int visible = t.visible;
    ASSERT_GT(matrix->GetRowCount(), 3 * visible);
    auto* bar = matrix->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(matrix->GetFirstVisibleRow(), 1 + visible - 2);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(matrix->GetFirstVisibleRow(), 1 + 2 * (visible - 2));
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(matrix->GetFirstVisibleRow(), 1 + visible - 2);
    // Page Down with the focus in the middle moves the view by the same page.
    matrix->setFocus();
    matrix->SelectPattern(0);
    QTest::keyClick(matrix, Qt::Key_Down);
    QTest::keyClick(matrix, Qt::Key_Down);
    const int top = matrix->GetFirstVisibleRow();
    QTest::keyClick(matrix, Qt::Key_PageDown);
    EXPECT_EQ(matrix->GetFocusCell().row, 2 + visible - 2);
    EXPECT_EQ(matrix->GetFirstVisibleRow(), top + visible - 2);
    // Read-only (a song that plays or is protected), the bar's arrows, pages and thumb move nothing.
    matrix->SetCellStyle(true, true, true);
    const int shown = matrix->GetFirstVisibleRow();
    for (const auto action : {QAbstractSlider::SliderSingleStepAdd, QAbstractSlider::SliderPageStepSub,
                              QAbstractSlider::SliderToMaximum}) {
        bar->triggerAction(action);
        EXPECT_EQ(matrix->GetFirstVisibleRow(), shown) << action;
        EXPECT_EQ(bar->value(), shown) << action;
    }
}

// A fine-step wheel or a touchpad reports parts of a notch: they add up to the notch's row.
TEST(MatrixCtrl, FineWheelStepsAddUpToARowANotch)
{
    GridHarness h;
    TallChooser t;
    t.owner.show();
    CRynMatrixCtrl* matrix = t.matrix;
    const auto turn = [matrix](int delta, int times) {
        for (int i = 0; i < times; ++i) {
            QWheelEvent wheel(QPointF(5, 5), matrix->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                              Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(matrix, &wheel);
        }
    };
    ASSERT_EQ(matrix->GetFirstVisibleRow(), 1);
    turn(-15, 7);
    EXPECT_EQ(matrix->GetFirstVisibleRow(), 1);
    turn(-15, 1);
    EXPECT_EQ(matrix->GetFirstVisibleRow(), 2);
    turn(-120, 1);
    EXPECT_EQ(matrix->GetFirstVisibleRow(), 3);
    turn(40, 3);
    EXPECT_EQ(matrix->GetFirstVisibleRow(), 2);
}

// A hot cell shades its headings, the heading of the chosen row more strongly; once the pointer
// has left, the next tick of the hover timer lets the headings go.
TEST(MatrixCtrl, AHotCellShadesItsHeadingsUntilThePointerLeaves)
{
    GridHarness h;
    NotifySink owner;
    owner.resize(400, 300);
    owner.show();
    auto* matrix = new CRynMatrixCtrl(&owner);
    matrix->SetDisplaySettings(&h.display);
    matrix->setGeometry(0, 0, 400, 300);
    matrix->SetData(false, false, false, &h.song.chordTypes);
    matrix->SetCellStyle(false, false, false);
    matrix->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    matrix->SelectPattern(0x89000001);  // row 1
    const KepColor background = h.display.GetColor(202);
    const auto shadeOf = [&](const RynMatrixCell& cell) {
        const KepRect r = matrix->GetCellRect(cell);
        const QColor c = matrix->grab().toImage().pixelColor(r.right - 2, r.bottom - 2);
        return KepColor(c.red() | c.green() << 8 | c.blue() << 16);
    };
    const KepRect hot = matrix->GetCellRect({3, 1});
    const QPoint at(hot.left + 3, hot.top + 3);
    QCursor::setPos(matrix->mapToGlobal(at));
    QTest::mouseMove(matrix, at);
    EXPECT_EQ(shadeOf({0, 1}), BlendColors(background, 0, 40)) << "the chosen row's heading";
    EXPECT_EQ(shadeOf({3, 0}), BlendColors(background, 0, 20));
    EXPECT_EQ(matrix->GetTimerPeriod(1), 100);
    QCursor::setPos(owner.mapToGlobal(QPoint(390, 290)) + QPoint(50, 50));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !matrix->HasTimer(1); }, 5000));
    EXPECT_EQ(shadeOf({3, 0}), background);
}

// The chosen cell is marked whatever the cross: filled, or outlined in the mark colour in box
// style; the cross only shades the cells between it and its headings.
TEST(MatrixCtrl, TheChosenCellIsMarkedWithOrWithoutTheCross)
{
    GridHarness h;
    struct Case {
        bool box;
        bool cross;
    };
    for (const Case c : {Case {false, false}, Case {false, true}, Case {true, false}, Case {true, true}}) {
        NotifySink owner;
        owner.resize(400, 300);
        auto* matrix = new CRynMatrixCtrl(&owner);
        matrix->SetDisplaySettings(&h.display);
        matrix->setGeometry(0, 0, 400, 300);
        matrix->SetData(false, false, false, &h.song.chordTypes);
        matrix->SetCellStyle(c.box, c.cross, false);
        matrix->SelectPattern(0x89000003);  // column 3, row 1
        const QImage face = matrix->grab().toImage();
        const auto colourAt = [&](int x, int y) {
            const QColor q = face.pixelColor(x, y);
            return KepColor(q.red() | q.green() << 8 | q.blue() << 16);
        };
        const KepRect cell = matrix->GetCellRect({3, 1});
        const int middle = (cell.top + cell.bottom) / 2;
        if (c.box) {
            bool outlined = false;
            for (int x = cell.left; x <= cell.left + 3; ++x)
                outlined = outlined || colourAt(x, middle) == h.display.GetColor(204);
            EXPECT_TRUE(outlined) << "cross " << c.cross;
        } else {
            EXPECT_EQ(colourAt(cell.left + 3, middle), KepGetSysColor(COLOR_WINDOWFRAME)) << "cross " << c.cross;
        }
        // The cell left of the chosen one lies on the cross's row.
        const KepRect before = matrix->GetCellRect({2, 1});
        const KepColor background = h.display.GetColor(202);
        EXPECT_EQ(colourAt(before.left + 3, middle), c.cross ? BlendColors(background, 0, 30) : background)
            << "box " << c.box;
    }
}

// Disabled, a chosen heading is marked grey and its name written in the background colour over
// the mark, with or without the cross.
TEST(MatrixCtrl, ADisabledChooserWritesItsChosenHeadingOverItsGreyMark)
{
    GridHarness h;
    for (const bool cross : {false, true}) {
        NotifySink owner;
        owner.resize(400, 300);
        auto* matrix = new CRynMatrixCtrl(&owner);
        matrix->SetDisplaySettings(&h.display);
        matrix->setGeometry(0, 0, 400, 300);
        matrix->SetData(false, true, false, &h.song.chordTypes);
        matrix->SetCellStyle(false, cross, false);
        ASSERT_TRUE(matrix->SelectCell({3, 0}, false, false));
        matrix->setEnabled(false);
        const QImage face = matrix->grab().toImage();
        const KepRect cell = matrix->GetCellRect({3, 0});
        const KepColor background = h.display.GetColor(202);
        int written = 0;
        for (int y = cell.top + 1; y < cell.bottom - 1; ++y)
            for (int x = cell.left + 1; x < cell.right - 1; ++x) {
                const QColor q = face.pixelColor(x, y);
                written += KepColor(q.red() | q.green() << 8 | q.blue() << 16) == background ? 1 : 0;
            }
        EXPECT_GT(written, 0) << "cross " << cross;
    }
}

// Disabled, the chooser brings the chosen row to the middle of its view.
TEST(MatrixCtrl, DisablingCentresTheChosenRow)
{
    GridHarness h;
    TallChooser t;
    CRynMatrixCtrl* matrix = t.matrix;
    const int visible = t.visible;
    const int row = 3 * visible;
    ASSERT_GT(matrix->GetRowCount(), row + visible);
    matrix->SelectCell({1, row}, false, false);
    matrix->findChild<QScrollBar*>()->setValue(1);
    ASSERT_EQ(matrix->GetFirstVisibleRow(), 1);
    matrix->setEnabled(false);
    EXPECT_EQ(matrix->GetFirstVisibleRow(), row - visible / 2);
}

} // namespace

namespace {

// Along the heading row the focus moves without scrolling the rows: only Up onto the heading
// row (and Page Up) brings the first row back into view.
TEST(MatrixCtrl, KeysAlongTheHeadingRowLeaveTheRowsWhereTheyAre)
{
    GridHarness h;
    TallChooser t;
    CRynMatrixCtrl* matrix = t.matrix;
    const int visible = t.visible;
    ASSERT_GT(matrix->GetRowCount(), 3 * visible);
    auto* bar = matrix->findChild<QScrollBar*>();
    bar->setValue(2 * visible);
    const int top = matrix->GetFirstVisibleRow();
    ASSERT_EQ(top, 2 * visible);
    ASSERT_EQ(matrix->GetFocusCell().row, 0);
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_End, Qt::Key_Home}) {
        QTest::keyClick(matrix, key);
        EXPECT_EQ(matrix->GetFirstVisibleRow(), top) << key;
        EXPECT_EQ(matrix->GetFocusCell().row, 0) << key;
    }
    QTest::keyClick(matrix, Qt::Key_Down);
    EXPECT_EQ(matrix->GetFocusCell().row, 1);
    EXPECT_EQ(matrix->GetFirstVisibleRow(), 1);
    bar->setValue(top);
    QTest::keyClick(matrix, Qt::Key_Up);
    EXPECT_EQ(matrix->GetFocusCell().row, 0);
    EXPECT_EQ(matrix->GetFirstVisibleRow(), 1);
    EXPECT_EQ(bar->value(), 1);
}

} // namespace

namespace {

// A chosen root heading is always in view: disabling leaves the rows where they are, while a
// chooser with nothing chosen goes back to its first row.
TEST(MatrixCtrl, DisablingKeepsTheRowsUnderAChosenRootHeading)
{
    GridHarness h;
    TallChooser t(true);
    CRynMatrixCtrl* matrix = t.matrix;
    const int visible = t.visible;
    ASSERT_GT(matrix->GetRowCount(), 3 * visible);
    ASSERT_TRUE(matrix->SelectCell({4, 0}, false, false));
    matrix->findChild<QScrollBar*>()->setValue(2 * visible);
    matrix->setEnabled(false);
    EXPECT_EQ(matrix->GetFirstVisibleRow(), 2 * visible);
    matrix->setEnabled(true);
    ASSERT_TRUE(matrix->SelectCell({0, 0}, false, false));
    matrix->findChild<QScrollBar*>()->setValue(2 * visible);
    matrix->setEnabled(false);
    EXPECT_EQ(matrix->GetFirstVisibleRow(), 1);
}

} // namespace
