/*
 * Drives the staff page on a real property sheet and checks that what the user does in its
 * controls reaches the settings behind it. A test builds a StaffPageUnderTest, selects a track in
 * the list, then clicks, chooses or changes a grid row through the helpers and reads back controls
 * and settings. The fixture holds six items but the list shows five, so list rows and item indexes
 * part company after the third entry, and items are looked up by track id. The click, check and
 * grid helpers process pending events before returning, so an expectation can follow at once.
 */
#include "TestSongSettings.h"

#include "framework/controls/KepButton.h"
#include "framework/controls/KepCheckListBox.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/windows/KepPropertySheet.h"
#include "music/notation/RynStaffSettings.h"
#include "music/printpages/RynStaffPage.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/VrxApp.h"
#include "TestData.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Items in the printout's order: the control track, a chord part, a scale track that only
// the song's layout knows, a track the song has never heard of, a melody part, a lyric part.
constexpr uint16_t kItems[] = {0, 0x100, 0x300, 0x700, 0x400, 0x600};

// The page is given plain pointers to the settings and the song, so both are declared before it
// and outlive it.
struct StaffPageUnderTest {
    TestSongSettings song;
    CRynStaffSettings settings;
    CRynStaffPage page;
    CKepPropertySheet sheet {"Printing Options"};

    // The kind goes to Init: 0 gives the print mode, 1 does not. With useSong the page starts with
    // its track controls locked if the kind is 0.
    explicit StaffPageUnderTest(uint16_t kind, bool useSong = false)
    {
        KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
        // Ids 0x300 and 0x700 get no part here. That is why six active items yield a count of 4:
        // the control track plus these three parts.
        for (const auto& [id, name] : {std::pair<uint16_t, const char*> {0x100, "Chords"}, {0x400, "Melody"},
                                       {0x600, "Lyrics"}}) {
            RynPartRecord part;
            part.trackId = id;
            part.name = name;
            song.GetParts().Add(part);
        }
        // Defaults come first and their items are then dropped, so the other settings keep default
        // values while the item list is exactly kItems, in that order.
        settings.Init(kind, 0);
        settings.SetDefaults();
        settings.RemoveAllItems();
        for (const uint16_t id : kItems) {
            auto item = CRynStaffSettings::NewTrackItem();
            item->trackId = id;
            item->active = true;
            settings.AppendItem(std::move(item));
        }
        // Set before the page is attached and activated, so the page comes up already locked or
        // free.
        settings.m_useSong = useSong;
        page.Attach(&settings, &song);
        sheet.AddPage(&page);
        sheet.SetActivePage(0);
    }
    QWidget* Item(int id) const { return page.GetDlgItem(id); }
    QComboBox* Combo(int id) const { return qobject_cast<QComboBox*>(Item(id)); }
    // Works for buttons and labels, trying the button first. The id must name one of the two,
    // because the label cast is used unchecked.
    QString Text(int id) const
    {
        if (auto* button = qobject_cast<QAbstractButton*>(Item(id)))
            return button->text();
        return qobject_cast<QLabel*>(Item(id))->text();
    }
    void Click(int id) const
    {
        // The program's own button gets a real mouse press and release; other buttons, such as
        // check boxes, take Qt's click().
        if (auto* button = dynamic_cast<CKepButton*>(Item(id)))
            QTest::mouseClick(button, Qt::LeftButton);
        else
            qobject_cast<QAbstractButton*>(Item(id))->click();
        QCoreApplication::processEvents();
    }
    // Qt emits activated() for a user's choice but not for setCurrentIndex(), so it is emitted by
    // hand. The index is a position in the combo, which may differ from the value stored.
    void Choose(int id, int index) const
    {
        Combo(id)->setCurrentIndex(index);
        emit Combo(id)->activated(index);
    }
    void Select(int entry) const { page.TrackList()->setCurrentRow(entry); }
    // The entry is a list row, not an item index. The box is changed and then reported through
    // OnCheckChanged, as two separate calls.
    void SetCheck(int entry, bool on) const
    {
        page.TrackList()->SetCheck(entry, on ? 1 : 0);
        page.TrackList()->OnCheckChanged(entry, on ? 1 : 0);
        QCoreApplication::processEvents();
    }
    // Takes a row's id, not its position, since rows can be swapped. The row becomes current and
    // gets its value before the change notice is posted; processing events then delivers that
    // notice.
    void SetGridValue(int rowId, int32_t value) const
    {
        CKepPropGridCtrl* grid = page.Grid();
        grid->SelectRow(grid->FindRow(rowId));
        grid->SetValue(grid->FindRow(rowId), value);
        KepPostNotify(grid, KEP_GN_CHANGED);
        QCoreApplication::processEvents();
    }
    // Gives the order in the settings, including a track that has no list entry.
    std::vector<uint16_t> ItemOrder() const
    {
        std::vector<uint16_t> ids;
        for (int i = 0; i < settings.GetItemCount(); ++i)
            ids.push_back(settings.GetItem(i).trackId);
        return ids;
    }
};

} // namespace

TEST(RynStaffPageTest, TheTrackListIsInTheLargeBoldFontAndLayoutOnlyTracksInTheSmallOne)
{
    // The fonts are created before the page, so that the list can be filled with them.
    CVrxApp fonts("Kestrova");
    fonts.CreateUiFonts({"DejaVu Sans"});
    StaffPageUnderTest p(0);
    CKepCheckListBox* list = p.page.TrackList();
    ASSERT_EQ(list->count(), 5);
    // Compares family, size and weight instead of whole QFont objects, so other font attributes
    // cannot fail the test.
    const auto same = [](const QFont& font, bool large, bool bold) {
        const QFont wanted = VrxGetAppFont(large, bold);
        return font.family() == wanted.family() && font.pointSizeF() == wanted.pointSizeF() && font.bold() == bold;
    };
    EXPECT_TRUE(same(list->GetItemFont(1), true, true)) << list->GetItemFont(1).toString().toStdString();
    EXPECT_TRUE(same(list->GetItemFont(2), false, false)) << list->GetItemFont(2).toString().toStdString();
}

TEST(RynStaffPageTest, ListsTheControlTrackThePartsAndTheLayoutsTracksOnly)
{
    StaffPageUnderTest p(0);
    CKepCheckListBox* list = p.page.TrackList();
    ASSERT_EQ(list->count(), 5);
    // The leading space is part of the text. The order follows the settings' items, and 0x700,
    // fourth among them, is skipped.
    const char* names[] = {" Controls", " Chords", " Scale", " Melody", " Lyrics"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list->item(i)->text().toStdString(), names[i]);
    EXPECT_EQ(list->currentRow(), 0);
    // The scale track is checked but is no part of the song: it is not counted.
    EXPECT_EQ(p.Text(CRynStaffPage::kActiveLabel).toStdString(), "4 Active");
    for (int entry = 0; entry < 5; ++entry)
        p.SetCheck(entry, false);
    EXPECT_EQ(p.Text(CRynStaffPage::kActiveLabel).toStdString(), "0 Active");
    EXPECT_TRUE(p.page.IsActiveCountAlarm());
    EXPECT_FALSE(p.settings.GetItem(p.settings.FindItem(0x400)).active);
    // The track nobody lists keeps its own flag.
    EXPECT_TRUE(p.settings.GetItem(p.settings.FindItem(0x700)).active);
    EXPECT_TRUE(p.page.IsModified());
}

TEST(RynStaffPageTest, ModeDecidesWhatTheUserMayChange)
{
    // trackControls stands for the per-track combos and the grid, moves for the move button and
    // the control track's entry. In print mode the song's options lock the first group but not the
    // order; with kind 1 it is the other way round, even though useSong is true.
    struct Case {
        uint16_t kind;
        bool useSong;
        const char* switchText;
        bool trackControls;
        bool moves;
    } cases[] = {
        {0, false, " Use Song Options", true, true},
        {0, true, " Use Song Options", false, true},
        {1, true, " Wrap Staves", true, false},
    };
    for (const Case& c : cases) {
        StaffPageUnderTest p(c.kind, c.useSong);
        // The chord track has both fit and slash, and a neighbour above it, so a disabled control
        // here comes from the mode and not from the selection.
        p.Select(1); // chords
        EXPECT_EQ(p.page.IsPrintMode(), c.kind == 0);
        EXPECT_EQ(p.Text(CRynStaffPage::kUseSong).toStdString(), c.switchText);
        EXPECT_EQ(p.Combo(CRynStaffPage::kFit)->isEnabled(), c.trackControls) << c.kind << c.useSong;
        EXPECT_EQ(p.Combo(CRynStaffPage::kSlash)->isEnabled(), c.trackControls);
        EXPECT_EQ(p.page.Grid()->isEnabled(), c.trackControls);
        EXPECT_EQ(p.Item(CRynStaffPage::kMoveUp)->isEnabled(), c.moves);
        EXPECT_EQ(p.page.TrackList()->IsItemEnabled(0), c.moves);
    }
    // Turning "Use Song Options" off hands the controls back at once.
    StaffPageUnderTest p(0, true);
    p.Click(CRynStaffPage::kUseSong);
    EXPECT_FALSE(p.settings.m_useSong);
    EXPECT_TRUE(p.page.Grid()->isEnabled());
    // On a song's own settings the switch wraps the staves.
    StaffPageUnderTest song(1);
    // Read before the click, so the test does not depend on the default. The same button changes
    // m_multiLine here and m_useSong in print mode.
    const bool wrap = song.settings.m_multiLine;
    song.Click(CRynStaffPage::kUseSong);
    EXPECT_EQ(song.settings.m_multiLine, !wrap);
    EXPECT_FALSE(song.settings.m_useSong);
}

// The per-track lists speak in the chosen track's colour on the window colour, and in
// button-shadow text on button face while the song's options lock them.
TEST(RynStaffPageTest, TrackListsTakeTheTracksColourAndTheLockedLook)
{
    const auto colour = [](KepColor c) { return QColor(int(KepRed(c)), int(KepGreen(c)), int(KepBlue(c))); };
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "free");
        StaffPageUnderTest p(0, locked);
        p.Select(3); // melody
        // The expected ink is read from the list entry, so the test does not fix the melody's
        // colour itself.
        const KepColor ink = p.page.TrackList()->GetItemColor(3);
        for (const int id : {CRynStaffPage::kClef, CRynStaffPage::kLegers}) {
            QComboBox* combo = p.Combo(id);
            ASSERT_NE(combo, nullptr);
            EXPECT_EQ(combo->isEnabled(), !locked);
            EXPECT_EQ(combo->palette().color(QPalette::Text),
                      colour(locked ? KepGetSysColor(COLOR_BTNSHADOW) : ink)) << id;
            EXPECT_EQ(combo->palette().color(QPalette::Base),
                      colour(KepGetSysColor(locked ? COLOR_BTNFACE : COLOR_WINDOW))) << id;
        }
    }
}

TEST(RynStaffPageTest, EachTrackKindShowsAndEditsItsOwnOptions)
{
    StaffPageUnderTest p(0);
    p.Select(3); // melody
    EXPECT_FALSE(p.Combo(CRynStaffPage::kClef)->isHidden());
    EXPECT_TRUE(p.Combo(CRynStaffPage::kFit)->isHidden());
    EXPECT_EQ(p.Combo(CRynStaffPage::kLegers)->currentIndex(), 0); // "(auto)" for -1
    // The first entry is "(auto)" for -1, so the stored value is the index less one: 3 gives 2.
    // The clef is stored as its index.
    p.Choose(CRynStaffPage::kLegers, 3);
    p.Choose(CRynStaffPage::kClef, 2);
    const StaffTrackItem& melody = p.settings.GetItem(p.settings.FindItem(0x400));
    EXPECT_EQ(melody.legers, 2);
    EXPECT_EQ(melody.clef, 2);

    p.Select(1); // chords: fit and slash
    EXPECT_TRUE(p.Combo(CRynStaffPage::kClef)->isHidden());
    EXPECT_TRUE(p.Combo(CRynStaffPage::kSlash)->isEnabled());
    // Fit does not store its index: entry 0 gives 1. Slash does: entry 2 gives 2.
    p.Choose(CRynStaffPage::kFit, 0);
    p.Choose(CRynStaffPage::kSlash, 2);
    const StaffTrackItem& chords = p.settings.GetItem(p.settings.FindItem(0x100));
    EXPECT_EQ(chords.fit, 1);
    EXPECT_EQ(chords.slash, 2);

    p.Select(4); // lyrics: the slash combo shows nothing and stays disabled
    EXPECT_FALSE(p.Combo(CRynStaffPage::kSlash)->isHidden());
    EXPECT_EQ(p.Combo(CRynStaffPage::kSlash)->currentIndex(), -1);
    EXPECT_FALSE(p.Combo(CRynStaffPage::kSlash)->isEnabled());

    p.Select(0); // controls: the three flags
    EXPECT_FALSE(p.Item(CRynStaffPage::kVolume)->isHidden());
    // Two clicks leave 6, binary 110; the flag that was not clicked stays clear.
    p.Click(CRynStaffPage::kTempo);
    p.Click(CRynStaffPage::kMarkers);
    EXPECT_EQ(p.settings.GetItem(0).controlFlags, 6);
}

TEST(RynStaffPageTest, MovingKeepsEntriesAndItemsTogether)
{
    StaffPageUnderTest p(0);
    // The arrow buttons name themselves in their tips.
    EXPECT_EQ(p.Item(CRynStaffPage::kMoveUp)->toolTip().toStdString(), "Move Up");
    EXPECT_EQ(p.Item(CRynStaffPage::kMoveDown)->toolTip().toStdString(), "Move Down");
    p.Select(0);
    p.Click(CRynStaffPage::kMoveUp);
    EXPECT_FALSE(p.page.IsModified()) << "nothing moves above the first entry";
    EXPECT_EQ(p.ItemOrder(), std::vector<uint16_t>(std::begin(kItems), std::end(kItems)));

    // Scale moves below melody, past the track that has no entry.
    p.Select(2);
    // Scale is row 2 and item 2, but melody is row 3 and item 4. One step in the list therefore
    // moves the item two places, and 0x700 and 0x400 each slide up by one.
    p.Click(CRynStaffPage::kMoveDown);
    EXPECT_TRUE(p.page.IsModified());
    EXPECT_EQ(p.page.TrackList()->item(3)->text().toStdString(), " Scale");
    EXPECT_EQ(p.page.TrackList()->currentRow(), 3);
    EXPECT_EQ(p.ItemOrder(), (std::vector<uint16_t> {0, 0x100, 0x700, 0x400, 0x300, 0x600}));
    // And the entries still edit their own items.
    p.SetCheck(3, false);
    EXPECT_FALSE(p.settings.GetItem(p.settings.FindItem(0x300)).active);
    EXPECT_TRUE(p.settings.GetItem(p.settings.FindItem(0x400)).active);
}

TEST(RynStaffPageTest, BarSizingSwapsKerningAndBarsPerLineInPlace)
{
    StaffPageUnderTest p(0);
    // Row 9 is not in the grid yet; the 5 must turn up when the row is swapped in.
    p.settings.m_staveBars = 5;
    CKepPropGridCtrl* grid = p.page.Grid();
    ASSERT_EQ(grid->GetRowCount(), 21);
    const int kerningRow = grid->FindRow(8);
    ASSERT_GE(kerningRow, 0);
    EXPECT_LT(grid->FindRow(9), 0);

    // Row 7 chooses the bar sizing. Value 1 puts bars per line (row 9) at the position kerning
    // (row 8) held, and 0 puts kerning back there with its own value.
    p.SetGridValue(7, 1);
    EXPECT_TRUE(p.settings.m_fixedBars);
    EXPECT_EQ(grid->FindRow(9), kerningRow);
    EXPECT_EQ(grid->GetValue(kerningRow), 5);
    EXPECT_LT(grid->FindRow(8), 0);

    p.SetGridValue(7, 0);
    EXPECT_EQ(grid->FindRow(8), kerningRow);
    EXPECT_EQ(grid->GetValue(kerningRow), p.settings.m_kerning);

    p.SetGridValue(6, 150);
    p.SetGridValue(16, -1);
    EXPECT_EQ(p.settings.m_staveSize, 150);
    EXPECT_EQ(p.settings.m_acciSpace, -1);
    EXPECT_TRUE(p.page.IsModified());
}

TEST(RynStaffPageTest, ResetRestoresTheDefaults)
{
    StaffPageUnderTest p(0);
    // Built with the same kind as the fixture. The fixture had replaced the default items with its
    // own six, so comparing the counts shows that Reset restores the item list as well as the
    // values.
    CRynStaffSettings defaults;
    defaults.Init(0, 0);
    defaults.SetDefaults();
    p.SetGridValue(6, 300);
    p.Click(CRynStaffPage::kReset);
    EXPECT_EQ(p.settings.m_staveSize, defaults.m_staveSize);
    EXPECT_EQ(p.settings.GetItemCount(), defaults.GetItemCount());
    EXPECT_EQ(p.page.Grid()->GetValueById(6), defaults.m_staveSize);
    EXPECT_TRUE(p.page.IsModified());
}
