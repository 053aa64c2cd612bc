#include <gtest/gtest.h>

#include "SegmentEditorHarness.h"

#include "DisplayApp.h"

#include "music/events/SegmentEventKinds.h"
#include "framework/controls/VrxEditCtrl.h"
#include "music/segment/controls/RynSelectEventsDlg.h"
#include "platform/ui/KepForms.h"
#include "TestData.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

namespace {

using segtest::Harness;

struct SelectFixture {
    CRynTimeSigArray sigs;
    SegmentPlacement placement;
    std::vector<std::string> rows{"C4", "D4", "E4"};
    std::vector<uint32_t> kinds{0, RYN_SEG_NOTE, RYN_SEG_SLIDE_NOTE};
    CRynSelectEventsDlg dialog;

    explicit SelectFixture(int partKind = 4)
    {
        KepForms::AddFolder(std::string(KES_TEST_DATA) + "/../../app/resources/dialogs");
        sigs.Reset(segtest::kRes);
        sigs.AppendBars(0x0404, 4);
        placement.resolution = segtest::kRes;
        placement.firstBar = 1;
        placement.lastBar = 2;
        placement.timeSigs = &sigs;
        dialog.Setup(partKind, placement, rows, kinds);
        EXPECT_TRUE(dialog.Create());
    }

    QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(dialog.GetDlgItem(id)); }
    void Type(int id, const char* text)
    {
        QLineEdit* edit = Edit(id);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void Click(int id) { qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id))->click(); }
};

TEST(SelectEventsDialog, LocationBoundsAreTicksFromTheCellStartAndAreKeptInOrder)
{
    SelectFixture f;
    EXPECT_EQ(f.Edit(11828)->text().toStdString(), "2.1.000");
    f.Type(11829, "2.3.000");
    f.Type(11828, "3.2.000");
    const RynSelectCriteria criteria = f.dialog.GetCriteria();
    EXPECT_EQ(criteria.criterion, 1);
    EXPECT_EQ(criteria.fromTick, 720);
    // The to-bound typed before followed the from-bound past it.
    EXPECT_EQ(criteria.toTick, 720);
    EXPECT_EQ(f.Edit(11829)->text().toStdString(), "3.2.000");
    // A bar outside the cell is held to its ends.
    f.Type(11829, "9.1.000");
    EXPECT_EQ(f.dialog.GetCriteria().toTick, 720);
}

// The criterion and the way its events combine are separate choices on one form: picking one
// never clears the other, and the dialog opens on Location with Replace.
TEST(SelectEventsDialog, CriterionAndCombineAreSeparateChoices)
{
    SelectFixture f;
    const auto checked = [&f](int id) { return qobject_cast<QAbstractButton*>(f.dialog.GetDlgItem(id))->isChecked(); };
    EXPECT_TRUE(checked(11843));
    EXPECT_TRUE(checked(11836));
    f.Click(11842); // Duration
    EXPECT_TRUE(checked(11836));
    EXPECT_FALSE(checked(11843));
    f.Click(11837); // Union
    EXPECT_TRUE(checked(11842));
    EXPECT_FALSE(checked(11836));
    EXPECT_EQ(f.dialog.GetCriterion(), 3);
    EXPECT_EQ(f.dialog.GetCriteria().mode, 2);
}

// The bounds are the program's filtered boxes: a click into one selects its whole text, so
// that what is typed replaces it, and characters a bound cannot hold are not taken: a location
// takes digits, points and the "i" of a pickup bar.
TEST(SelectEventsDialog, BoundBoxesSelectTheirTextOnAClickAndRefuseOtherCharacters)
{
    SelectFixture f;
    f.dialog.show();
    (void)QTest::qWaitForWindowExposed(&f.dialog);
    for (int id : {11828, 11829, 11830, 11831, 11834, 11835})
        EXPECT_NE(dynamic_cast<CVrxEditCtrl*>(f.dialog.GetDlgItem(id)), nullptr) << id;
    QLineEdit* to = f.Edit(11829);
    QTest::mouseClick(to, Qt::LeftButton, Qt::NoModifier, QPoint(4, to->height() / 2));
    EXPECT_TRUE(to->hasFocus());
    EXPECT_EQ(to->selectedText().toStdString(), "2.1.000");
    QTest::keyClicks(to, "3bI.1#vV.0xX");
    EXPECT_EQ(to->text().toStdString(), "3.1.0");
    QTest::keyClick(to, Qt::Key_Return);
    EXPECT_EQ(f.dialog.GetCriteria().toTick, 576);
}

TEST(SelectEventsDialog, DurationsAreHeldBetweenOneTickAndTheSectionLength)
{
    SelectFixture f;
    f.Click(11842);
    EXPECT_EQ(f.Edit(11830)->text().toStdString(), "1.000");
    f.Type(11830, "0");
    f.Type(11831, "999");
    const RynSelectCriteria criteria = f.dialog.GetCriteria();
    EXPECT_EQ(criteria.criterion, 3);
    EXPECT_EQ(criteria.shortest, 1);
    // The cell spans bars 1 and 2 of a four-bar song: the bound stops at the cell's two bars.
    EXPECT_EQ(criteria.longest, 2 * 4 * segtest::kRes);
    EXPECT_LT(criteria.longest, f.sigs.GetLength());
    EXPECT_EQ(f.Edit(11831)->text().toStdString(), "8.000");
}

TEST(SelectEventsDialog, TypeAndRowListsGiveKindAndRowAndLyricsHaveNoRowCriterion)
{
    SelectFixture f;
    f.Click(11824);
    auto* types = qobject_cast<QComboBox*>(f.dialog.GetDlgItem(11832));
    ASSERT_EQ(types->count(), 2);
    EXPECT_EQ(f.dialog.GetCriteria().kind, RYN_SEG_NOTE);
    f.Click(11827);
    auto* rows = qobject_cast<QComboBox*>(f.dialog.GetDlgItem(11833));
    EXPECT_EQ(rows->itemText(0).toStdString(), " E4");
    EXPECT_EQ(f.dialog.GetCriteria().row, 0);
    f.Click(11838);
    EXPECT_EQ(f.dialog.GetCriteria().mode, 3);

    SelectFixture lyrics(6);
    EXPECT_TRUE(lyrics.dialog.GetDlgItem(11826)->isHidden());
    EXPECT_TRUE(lyrics.dialog.GetDlgItem(11833)->isHidden());
}

// The editor with a chosen criteria instead of the dialog.
class CriteriaEditor : public segtest::TestEditor {
public:
    using TestEditor::TestEditor;
    RynSelectCriteria chosen;

protected:
    bool ChooseCriteria(RynSelectCriteria& criteria) override
    {
        criteria = chosen;
        return true;
    }
};

// The "%" after a velocity box, or the brackets around it, stand in free room: never over the
// "to" between the two boxes, and the boxes themselves, moved right for the brackets, never
// cover it either.
TEST(SelectEventsDialog, VelocityMarksAndBoxesLeaveTheirToReadable)
{
    // Velocities shown as percents (general item 208) or as MIDI values.
    struct VelocityApp : DisplayApp {
        int32_t percent = 0;
        int32_t GetGeneralItem(int itemId, int32_t fallback) override
        {
            return itemId == 208 ? percent : DisplayApp::GetGeneralItem(itemId, fallback);
        }
    };
    for (const int percent : {1, 0}) {
        VelocityApp app;
        app.percent = percent;
        SelectFixture f;
        const QWidget* to = f.dialog.GetDlgItem(11841);
        ASSERT_NE(to, nullptr);
        const QLineEdit* lowest = f.Edit(11834);
        const QLineEdit* highest = f.Edit(11835);
        const QFontMetrics metrics(f.dialog.font());
        const int toText = to->x() + (to->width() - metrics.horizontalAdvance("to")) *
                                         (qobject_cast<const QLabel*>(to)->alignment() & Qt::AlignHCenter ? 1 : 0) / 2;
        // The mark after the first box is drawn 3 pixels right of it.
        const int markEnd = lowest->geometry().right() + 3 + metrics.horizontalAdvance(percent != 0 ? "%" : "]");
        EXPECT_LT(markEnd, toText) << "percent " << percent;
        EXPECT_LE(lowest->geometry().right(), to->x()) << "percent " << percent;
        if (percent == 0) // the bracket before the second box
            EXPECT_GE(highest->x() - 14, to->x() + metrics.horizontalAdvance("to")) << "percent " << percent;
    }
}

TEST(SelectEventsDialog, SelectEventsCommandSelectsWhatTheCriteriaFind)
{
    Harness h;
    h.AddNote(0, 72, 60, 40);
    h.AddNote(144, 72, 62, 100);
    h.AddNote(288, 72, 64, 120);
    h.Load();
    auto* editor = new CriteriaEditor(new CRynMelodyHeaderCtrl(), new CRynMelodyDataCtrl(), &h.host);
    editor->setGeometry(0, 0, 800, 400);
    editor->show();
    editor->SetSegment(h.segment.get(), &h.part, &h.setting, h.placement, 1, nullptr, false, 0x8000);
    editor->chosen.criterion = 4;
    editor->chosen.lowestVelocity = 90;
    editor->chosen.highestVelocity = 127;
    ASSERT_TRUE(editor->ExecuteCommand(CRynSegmentCtrl::kCmdSelectEvents));
    EXPECT_EQ(editor->GetSelection(), (std::vector<int32_t>{1, 2}));
    delete editor;
}

} // namespace
