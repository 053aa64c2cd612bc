// The settings and song notices reach every window of the view that shows what changed, in
// whichever view the user is: options applied through their pages, song commands, a desktop
// colour change and Save As.
#include "tests/app/shell/SongViewHarness.h"
#include "tests/support/ChildrenOf.h"

#include "app/product/GeneralSettings.h"
#include "app/shell/WorkspaceSheet.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepSliderCtrl.h"
#include "framework/frame/KepButtonBar.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/grid/controls/RynMatrixCtrl.h"
#include "music/grid/controls/RynPlayMarker.h"
#include "music/network/RynNetworkBar.h"
#include "music/notation/RynStaffEvent.h"
#include "music/notation/RynStaffTrack.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynSegmentDataCtrl.h"
#include "music/segment/controls/RynSegmentPropCtrl.h"
#include "music/segment/controls/RynPatrelPanel.h"
#include "music/views/RynSectionTrackZone.h"
#include "music/tools/dialogs/RynPatternStaffCtrl.h"
#include "music/tools/model/RynPatternStaffLayout.h"
#include "music/segment/model/RynEventGridModel.h"
#include "music/services/RynDefineManager.h"
#include "music/settings/RynMidiSettings.h"
#include "music/events/SegmentEventKinds.h"
#include "music/document/RynCreditSettings.h"
#include "music/printing/RynSheetReport.h"
#include "music/staff/RynStaffDrawer.h"
#include "music/views/KepTopicBar.h"
#include "music/views/RynMixerPanel.h"
#include "music/views/RynSegmentBar.h"
#include "music/views/RynStaffBar.h"
#include "music/views/RynStaffCtrl.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepMenuUtility.h"

#include <QApplication>
#include <QDate>
#include <QMenuBar>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace viewnotices {

// These ids and keys have to match the ones the program uses. The view, mute and options ids go
// through Command(), the zone keys through SelectEntryByKey(), and the kApply ids go straight to
// the frame while the options sheet is open. The two bar ids are used just to look up menu texts.
constexpr int kStaffView = 60674;
constexpr uint16_t kMixerZone = 201;
constexpr uint16_t kTrackZone = 202;
constexpr int kWorkspaceOptions = 60704;
constexpr int kApplyDisplay = 0xC000;
constexpr int kApplyGeneral = 0xC006;
constexpr int kApplyMidi = 0xC104;
constexpr int kTrackMute = 59937;
constexpr int kPlayBar = 59916;
constexpr int kSelectBarsItem = 59810;

// The program with the Workspace Options sheet run by the test, and the notices it hears.
class NoticesApp : public songview::TestApp {
public:
    // Each id from 0xD000 to 0xD564 is noted before it is passed on, so a notice counts as heard
    // even if nothing handles it. The apply commands such as 0xC006 lie below the range and leave
    // no entry. The list grows until a test clears it.
    bool OnCmdMsg(int id) override
    {
        if (id >= 0xD000 && id <= 0xD564)
            notices.push_back(id);
        return songview::TestApp::OnCmdMsg(id);
    }
    // Stays set after the sheet closes, so a later Workspace Options command runs the same change
    // again unless a new callback replaces it.
    std::function<void(CWorkspaceSheet&)> whileOpen;
    std::vector<int> notices;

protected:
    // Takes the place of the modal run: the callback works on the living sheet and IDOK is
    // returned without showing it. Other sheets, and the options sheet while no callback is set,
    // go to the base class.
    int RunSheet(CKepPropertySheet& sheet) override
    {
        auto* workspace = dynamic_cast<CWorkspaceSheet*>(&sheet);
        if (workspace == nullptr || !whileOpen)
            return songview::TestApp::RunSheet(sheet);
        whileOpen(*workspace);
        return IDOK;
    }
};

class ViewNoticesTest : public songview::SongViewTest {
protected:
    // Swaps the app made by the base fixture for a NoticesApp. The first app is destroyed before
    // the second is constructed, so the two do not exist side by side. The new one needs its
    // service configuration again, sound font included, and gets it here because the tests call
    // Start() only afterwards.
    void SetUp() override
    {
        songview::SongViewTest::SetUp();
        VrmConfig config = folder_.QuietService();
        config.soundFont = soundFont_;
        app_.reset();
        auto app = std::make_unique<NoticesApp>();
        app->ConfigureService(config);
        // Taken before the move, since app is empty after it. The pointer only borrows: app_ owns
        // the object.
        notices_ = app.get();
        app_ = std::move(app);
    }
    // Workspace Options with the General page applying a change of its copy.
    void ApplyGeneral(const std::function<void(CGeneralSettings&)>& change)
    {
        // The page's copy is changed first and the apply command is sent while the sheet is still
        // open, because the copy belongs to the sheet. A failed ASSERT inside the lambda leaves
        // only the lambda, so the test itself runs on and fails at its later checks. The change is
        // captured by value because the callback outlives this call.
        notices_->whileOpen = [this, change](CWorkspaceSheet& sheet) {
            auto* general = dynamic_cast<CGeneralSettings*>(sheet.GetCopy(103));
            ASSERT_NE(general, nullptr);
            change(*general);
            app_->GetFrame()->OnCmdMsg(kApplyGeneral);
        };
        ASSERT_TRUE(Command(kWorkspaceOptions));
        // Handles what the apply has posted, so that callers can check the windows right after
        // this helper returns.
        KepDeliverPosted();
    }
    // Workspace Options with the Display page applying a change of its copy.
    void ApplyDisplay(const std::function<void(CKepDisplaySettings&)>& change)
    {
        // Works as ApplyGeneral does, with the copy under key 101 and the Display page's own apply
        // command.
        notices_->whileOpen = [this, change](CWorkspaceSheet& sheet) {
            auto* display = dynamic_cast<CKepDisplaySettings*>(sheet.GetCopy(101));
            ASSERT_NE(display, nullptr);
            change(*display);
            app_->GetFrame()->OnCmdMsg(kApplyDisplay);
        };
        ASSERT_TRUE(Command(kWorkspaceOptions));
        KepDeliverPosted();
    }
    // Workspace Options with the MIDI page applying a change of its copy.
    void ApplyMidi(const std::function<void(CRynMidiSettings&)>& change)
    {
        // Works as ApplyGeneral does, with the copy under key 203 and the MIDI page's own apply
        // command.
        notices_->whileOpen = [this, change](CWorkspaceSheet& sheet) {
            auto* midi = dynamic_cast<CRynMidiSettings*>(sheet.GetCopy(203));
            ASSERT_NE(midi, nullptr);
            change(*midi);
            app_->GetFrame()->OnCmdMsg(kApplyMidi);
        };
        ASSERT_TRUE(Command(kWorkspaceOptions));
        KepDeliverPosted();
    }
    // Reads the settings in the app's store, not a sheet's copy, so a change shows here only once
    // it has been applied.
    const CKepDisplaySettings& Display() const { return *app_->GetSettingsStore()->GetDisplaySettings(); }
    // The text of the menu item of a command anywhere in the menu bar.
    QString MenuText(int command) const
    {
        // findChildren searches through all nested menus. Actions that open a submenu are passed
        // over, so a submenu title with the same id cannot be taken for the command. With no match
        // the result is an empty string, which fails the callers' contains() checks.
        for (QAction* action : app_->GetFrame()->menuBar()->findChildren<QAction*>())
            if (KepMenuCommandId(action) == command && action->menu() == nullptr)
                return action->text();
        return {};
    }

    NoticesApp* notices_ = nullptr;
};

// Accidentals of the melody's notes as the staff spells them: sharps and flats.
std::pair<int, int> MelodyAccidentals(const CRynStaffCtrl& staff)
{
    // Counts the items of the staff's own track, so the result follows the spelling on display and
    // not just the pitches. A missing track gives {0, 0}.
    const CRynStaffDrawer& drawer = staff.GetDrawer();
    const CRynStaffTrack* track = drawer.GetTrack(drawer.FindTrack(0x0400));
    int sharps = 0;
    int flats = 0;
    for (int i = 0; track != nullptr && i < track->GetItemCount(0); ++i) {
        const CKepEventKernel* item = track->GetItem(0, i);
        if (item->GetType() != RYN_STAFF_NOTE)
            continue;
        const int32_t accidental = CRynStaffEvent::Accidental(item);
        // Naturals are left out before the sign is tested, so the value of that constant cannot
        // count as a sharp or a flat.
        if (accidental == RYN_STAFF_NATURAL)
            continue;
        sharps += accidental > 0;
        flats += accidental < 0;
    }
    return {sharps, flats};
}

TEST_F(ViewNoticesTest, TheStaffViewFollowsTheOptionsAndTheSongAsTheyChange)
{
    Start();
    OpenFixtureSong();
    ASSERT_TRUE(Command(kStaffView));
    KepDeliverPosted();
    CRynStaffCtrl& staff = *View().GetStaffCtrl();
    ASSERT_TRUE(staff.isVisible());

    // The melody climbs C to G: by default C# and F# are sharps and Eb a flat.
    EXPECT_EQ(MelodyAccidentals(staff), std::make_pair(2, 1));
    // The pitches stay the same, so the three black keys must still add up to three: two sharps
    // and one flat become no sharps and three flats.
    ApplyGeneral([](CGeneralSettings& general) { general.SetItem(202, 0x52A0); });
    EXPECT_EQ(MelodyAccidentals(staff), std::make_pair(0, 3)) << "every black key named with a flat";

    // A new play marker colour shows without a restart.
    auto* marker = ChildOf<CRynPlayMarker>(staff);
    // The marker is found before the colour changes, so the check below shows that this very
    // window took the new colour, not one created later.
    ASSERT_NE(marker, nullptr);
    ApplyDisplay([](CKepDisplaySettings& display) { display.GetElement(219)->SetColor(0x2040A0); });
    EXPECT_EQ(marker->GetMarkerColor(), KepColor(0x2040A0));

    // Track > Mute draws the part in the mute colour at once.
    const int melody = Section().FindTrack(0x0400);
    // Track > Mute acts on the current cell's track, so the cursor has to stand in the melody
    // first.
    staff.SetCurrentCell({melody, 0}, false, false);
    // Read before muting. The last check compares it with the mute colour: were the two equal, the
    // check after the command would pass without any change.
    const KepColor normal = staff.GetDrawer().GetGraphics().GetColor(0x0400, 217);
    ASSERT_TRUE(Command(kTrackMute));
    KepDeliverPosted();
    EXPECT_EQ(staff.GetDrawer().GetGraphics().GetColor(0x0400, 217), Display().GetColor(242));
    EXPECT_NE(normal, Display().GetColor(242));
}

// A picture chosen for the staff background is what the Staff view shows behind the notation,
// not only the element's colour.
TEST_F(ViewNoticesTest, TheStaffViewShowsAPictureChosenForItsBackground)
{
    Start();
    OpenFixtureSong();
    ASSERT_TRUE(Command(kStaffView));
    KepDeliverPosted();
    CRynStaffCtrl& staff = *View().GetStaffCtrl();
    ASSERT_TRUE(staff.isVisible());
    // The share in percent of the view's pixels in the element's colour.
    constexpr KepColor kPlain = 0xD0E0F0;
    // Grabs the view afresh on each call and compares colours without their alpha byte. The count
    // is 64 bits wide because of the factor 100: a face of 5000 by 5000 pixels would reach
    // 2,500,000,000, more than a 32-bit int holds. The division rounds down, so 50.9 percent gives
    // 50 and does not pass as more than 50.
    const auto plainShare = [&staff] {
        const QImage face = staff.grab().toImage();
        const QRgb wanted = qRgb(KepRed(kPlain), KepGreen(kPlain), KepBlue(kPlain)) & 0xFFFFFF;
        int64_t count = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                count += (face.pixel(x, y) & 0xFFFFFF) == wanted;
        return int(count * 100 / (int64_t(face.width()) * face.height()));
    };
    // Image 0 leaves the element with its plain colour. The later apply sets only the image and
    // keeps that colour, so the share can fall from over 50 to under 5 percent only if the picture
    // covers it.
    ApplyDisplay([](CKepDisplaySettings& display) {
        display.GetElement(213)->SetImage(0);
        display.GetElement(213)->SetColor(kPlain);
    });
    EXPECT_GT(plainShare(), 50) << "a plain colour";
    ApplyDisplay([](CKepDisplaySettings& display) { display.GetElement(213)->SetImage(1001); });
    EXPECT_LT(plainShare(), 5) << "the picture";
}

// A picture behind the relation panel's staff shows behind its tone labels too, not the colour
// stored with the picture (black here).
TEST_F(ViewNoticesTest, TheRelationStaffsToneLabelsStandOnItsPicture)
{
    Start();
    OpenFixtureSong();
    CRynPatrelPanel& panel = ShowFirstChordCellsRelations();
    ASSERT_TRUE(panel.isVisible());
    // The stored colour is made black on purpose: a label box filled with it instead of the
    // picture then shows up as a block of black pixels.
    ApplyDisplay([](CKepDisplaySettings& display) {
        display.GetElement(213)->SetImage(1001);
        display.GetElement(213)->SetColor(0);
    });
    const auto blackPixels = [&panel] {
        const QImage face = panel.GetStaff()->grab().toImage();
        int count = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                count += (face.pixel(x, y) & 0xFFFFFF) == 0;
        return count;
    };
    auto* store = app_->GetSettingsStore();
    // General item 207 switches the tone labels: 0 gives the count without them, 2 the count with
    // them. The store is written directly here, with no options sheet to announce the change, so
    // the 0xD004 notice has to be sent by hand after each write.
    store->SetGeneralItem(207, 0);
    Command(0xD004);
    const int without = blackPixels();
    store->SetGeneralItem(207, 2);
    Command(0xD004);
    // Without labels the two counts would agree and the comparison below would prove nothing.
    ASSERT_FALSE(panel.GetStaff()->GetLayout().GetRow(0).labels.empty());
    // Only the difference counts, so black in the notation itself cancels out. The margin leaves
    // room for a few dark pixels in the lettering, while a filled box of just 10 by 10 would
    // already add 100.
    EXPECT_LT(blackPixels() - without, 20) << "the labels' boxes were filled black";
}

TEST_F(ViewNoticesTest, AColourSchemeReachesEveryBarAndPanelAndFollowsTheDesktop)
{
    Start();
    CKestrovaView& view = View();
    // Compared before any change is applied, so this covers the scheme taken at start and not the
    // one brought by a notice.
    ASSERT_EQ(view.GetMixerPanel()->GetColorScheme(), app_->GetGeneralItem(108, 1)) << "the mixer starts on the scheme";

    ApplyGeneral([](CGeneralSettings& general) { general.SetItem(108, 3); });
    std::vector<CKepDialogBar*> bars{ChildOf<CRynStaffBar>(view), view.GetSegmentBar(), ChildOf<CRynNetworkBar>(view),
                                     ChildOf<CKepTopicBar>(view), view.GetTransportBar()};
    for (CKepDialogBar* bar : bars) {
        // ChildOf may find no bar, so each pointer is checked before use. The class name in the
        // next message tells which bar of the loop failed.
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetColorScheme(), 3) << bar->metaObject()->className();
    }
    CRynMixerPanel& mixer = *view.GetMixerPanel();
    EXPECT_EQ(mixer.GetColorScheme(), 3);
    for (CKepSliderCtrl* slider : ChildrenOf<CKepSliderCtrl>(mixer))
        EXPECT_EQ(slider->GetColorScheme(), 3);

    // A new desktop palette is a colour-scheme notice of its own.
    notices_->notices.clear();
    // The application palette is shared by the whole process, so it is put back at once and later
    // tests start with the usual one. Either of the two changes may bring the notice, since the
    // check asks only that it came.
    const QPalette before = QApplication::palette();
    QPalette changed = before;
    changed.setColor(QPalette::Button, QColor(0x30, 0x60, 0x90));
    QApplication::setPalette(changed);
    QApplication::setPalette(before);
    EXPECT_NE(std::find(notices_->notices.begin(), notices_->notices.end(), 0xD005), notices_->notices.end());
}

TEST_F(ViewNoticesTest, PanelBackgroundsFollowTheirDisplayElement)
{
    Start();
    OpenFixtureSong();
    CRynMixerPanel& mixer = *View().GetMixerPanel();
    ASSERT_TRUE(mixer.isVisible());
    const auto painted = [&mixer](KepColor colour) {
        const QImage face = mixer.grab().toImage();
        const QRgb wanted = qRgb(KepRed(colour), KepGreen(colour), KepBlue(colour));
        int count = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                count += (face.pixel(x, y) & 0xFFFFFF) == (wanted & 0xFFFFFF);
        return count;
    };
    constexpr KepColor kPanel = 0x563412;
    // The colour must not occur on the panel beforehand, or the count after the change would say
    // nothing about the background.
    EXPECT_EQ(painted(kPanel), 0);
    ApplyDisplay([](CKepDisplaySettings& display) {
        display.GetElement(109)->SetImage(0);
        display.GetElement(109)->SetColor(kPanel);
    });
    // A fiftieth of the area is enough, as the controls cover much of the panel: at 400 by 300
    // pixels that means more than 2400 pixels in the new colour.
    EXPECT_GT(painted(kPanel), mixer.width() * mixer.height() / 50) << "the panel's background in its own colour";
}

// The mixer's master area is shaded when gradients are on and plain colour 24 when off; its
// meters and sliders paint the same shade as the area beside them, so they show no boxes.
TEST_F(ViewNoticesTest, TheMixersMasterAreaTakesTheGradientSwitch)
{
    Start();
    CRynMixerPanel& mixer = *View().GetMixerPanel();
    ASSERT_TRUE(mixer.isVisible());
    auto* meter = dynamic_cast<QWidget*>(KepGetDlgItem(&mixer, CRynMixerPanel::kLeftMeterId));
    auto* volume = dynamic_cast<QWidget*>(KepGetDlgItem(&mixer, CRynMixerPanel::kMasterVolumeId));
    ASSERT_NE(meter, nullptr);
    ASSERT_NE(volume, nullptr);
    // Samples three pairs: a point one pixel inside the control's left edge and one three pixels
    // to its left, at the same height. For a meter at (40, 20) that is 100 high, the pairs are
    // (41, 21) with (38, 21) and (41, 70) with (38, 70). geometry() is relative to the parent, so
    // the points fit the grabbed image only while meter and slider are direct children of the
    // mixer.
    const auto colours = [&mixer, meter, volume] {
        const QImage face = mixer.grab().toImage();
        const auto at = [&face](QPoint p) { return face.pixel(p) & 0xFFFFFF; };
        const QPoint top = meter->geometry().topLeft() + QPoint(1, 1);
        const QPoint low = meter->geometry().topLeft() + QPoint(1, meter->height() / 2);
        const QPoint slider = volume->geometry().topLeft() + QPoint(1, volume->height() / 2);
        return std::vector<QRgb>{at(top), at(top - QPoint(3, 0)), at(low), at(low - QPoint(3, 0)), at(slider),
                                 at(slider - QPoint(3, 0))};
    };

    ApplyGeneral([](CGeneralSettings& general) { general.SetItem(106, 1); });
    std::vector<QRgb> shaded = colours();
    EXPECT_EQ(shaded[0], shaded[1]) << "the meter's top on the area's shade";
    EXPECT_EQ(shaded[2], shaded[3]) << "the meter's middle on the area's shade";
    EXPECT_EQ(shaded[4], shaded[5]) << "the volume slider on the area's shade";
    // Equal pairs alone would also pass on a flat colour. The meter's top and middle must differ
    // to show that a gradient is drawn.
    EXPECT_NE(shaded[0], shaded[2]) << "the shade runs down the area";

    ApplyGeneral([](CGeneralSettings& general) { general.SetItem(106, 0); });
    // Read after the switch is applied, from the mixer itself, so the expected colour follows
    // whichever scheme is in use.
    const KepColor plain = mixer.SchemeColor(24);
    const QRgb wanted = qRgb(KepRed(plain), KepGreen(plain), KepBlue(plain)) & 0xFFFFFF;
    for (QRgb colour : colours())
        EXPECT_EQ(colour, wanted) << "every part of the area in colour 24";
}

TEST_F(ViewNoticesTest, TheWordForABarReachesMenusAndBarTipsAtOnce)
{
    Start();
    OpenFixtureSong();
    ASSERT_TRUE(Command(kStaffView));
    KepDeliverPosted();
    // Item 210 is 0 for the word Measure and anything else for Bar. The test switches to the other
    // word, so it works from either starting value.
    const bool measures = app_->GetGeneralItem(210, 1) == 0;
    const QString now = measures ? QStringLiteral("Measure") : QStringLiteral("Bar");
    const QString next = measures ? QStringLiteral("Bar") : QStringLiteral("Measure");
    ASSERT_TRUE(MenuText(kPlayBar).contains(now)) << MenuText(kPlayBar).toStdString();

    ApplyGeneral([measures](CGeneralSettings& general) { general.SetItem(210, measures ? 1 : 0); });
    EXPECT_TRUE(MenuText(kPlayBar).contains(next)) << MenuText(kPlayBar).toStdString();
    // Edit > Select > Bars, outside the zone's menus.
    EXPECT_TRUE(MenuText(kSelectBarsItem).contains(next)) << MenuText(kSelectBarsItem).toStdString();
    QWidget* staffPlay = KepGetDlgItem(ChildOf<CRynStaffBar>(View()), 11484);
    ASSERT_NE(staffPlay, nullptr);
    EXPECT_TRUE(staffPlay->toolTip().contains(next)) << staffPlay->toolTip().toStdString();
    QWidget* segmentPlay = View().GetSegmentBar()->GetButton(CRynSegmentBar::kPlayBarId);
    ASSERT_NE(segmentPlay, nullptr);
    EXPECT_TRUE(segmentPlay->toolTip().contains(next)) << segmentPlay->toolTip().toStdString();
    // The main button bar's Insert and Delete buttons name them too.
    CKepButtonBar* buttons = app_->GetFrame()->GetButtonBar();
    ASSERT_NE(buttons, nullptr);
    for (const int command : {59913, 59914}) {
        // These tips use the plural, so the word is looked for with an s: Bars or Measures.
        const QString tip = buttons->GetButton(command)->toolTip();
        EXPECT_TRUE(tip.contains(next + "s")) << command << " " << tip.toStdString();
    }
}

TEST_F(ViewNoticesTest, TheTrackViewTakesTheVelocityFormAndTheNoteOrderAtOnce)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();

    // A chord cell: the chooser shows its chord.
    const int chords = section.FindTrack(0x0100);
    Grid().SetSelection(section.CellAtBar(chords, 1, false), kRynNoneCellRange, false);
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    KepDeliverPosted();
    // Several matrix controls can be children of the view. The one wanted is visible and has a
    // pattern selected, which the chord cell chosen above brings about.
    CRynMatrixCtrl* chooser = nullptr;
    for (CRynMatrixCtrl* matrix : ChildrenOf<CRynMatrixCtrl>(view, Qt::FindDirectChildrenOnly))
        if (matrix->isVisible() && matrix->GetSelectedPattern() != 0)
            chooser = matrix;
    ASSERT_NE(chooser, nullptr);
    const uint32_t chord = chooser->GetSelectedPattern();
    const int column = chooser->GetChosenCell().column;
    // Steps the item through 1 to 12 and round again: 4 becomes 5 and 12 becomes 1, so the value
    // changes from any start and stays in range.
    ApplyGeneral([](CGeneralSettings& general) { general.SetItem(201, general.GetItem(201) % 12 + 1); });
    EXPECT_EQ(chooser->GetSelectedPattern(), chord) << "the chosen chord stays chosen";
    // The columns run from 1 to 12 and wrap. Column 5 gives 15 % 12 + 1 = 4, and column 1 gives 11
    // % 12 + 1 = 12.
    EXPECT_EQ(chooser->GetChosenCell().column, (column + 10) % 12 + 1) << "its root one column further left";

    // A note selected in the melody: the lane shows its velocity, 100. The cursor moves as a
    // click moves it, telling the zone, which shows the melody's editor.
    const int melody = section.FindTrack(0x0400);
    Grid().SetSelection(section.CellAtBar(melody, 0, false), kRynNoneCellRange, true);
    KepDeliverPosted();
    CRynSegmentCtrl& editor = *view.GetMelodyEditor();
    ASSERT_TRUE(editor.isVisible());
    const CRynSegmentLayout& layout = editor.GetLayout();
    CRynSegmentDataCtrl* grid = editor.GetGrid();
    const int32_t tpq = section.GetTicksPerQuarter();
    // Turns a musical position into a point of the grid. At 480 ticks per quarter the tick is 970,
    // ten ticks past the start of the third quarter, so the click lands inside the note and not on
    // its edge. The height is that of pitch 62, moved up by half a row. The selection check below
    // confirms that note 2 was hit.
    const QPoint note(layout.TickToViewX(2 * tpq + 10, grid->GetScrollX()),
                      layout.RowToViewY(grid->Model().PitchToRow(62), grid->GetScrollY()) - layout.GetRowHeight() / 2);
    QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, note);
    KepDeliverPosted();
    ASSERT_EQ(editor.GetSelection(), (std::vector<int32_t>{2}));
    // Asks the lane for its values anew each time. If it reports no velocity the result is
    // KEP_NONE, which cannot pass for 100.
    const auto velocity = [&editor] {
        RynLaneValues values;
        editor.GetLane()->GetValues(values);
        const auto it = values.values.find(RYN_ATTR_VELOCITY);
        return it != values.values.end() ? it->second : KEP_NONE;
    };
    ASSERT_EQ(velocity(), 100);
    const bool percent = app_->GetGeneralItem(208, 1) != 0;
    // Switches to the form not in use, whichever that is. The lane must report the same 100 in
    // both; a value written in one form and read in the other would come back changed.
    ApplyGeneral([percent](CGeneralSettings& general) { general.SetItem(208, percent ? 0 : 1); });
    EXPECT_EQ(velocity(), 100) << "the lane reads its value in the form it now shows";
}

// The Track view's chord chooser writes in the chord element's face, fitted to its width, and
// takes a new face as soon as the display options are applied.
TEST_F(ViewNoticesTest, TheChordChooserTakesTheChordElementsFontAtOnce)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynSection& section = Section();
    Grid().SetSelection(section.CellAtBar(section.FindTrack(0x0100), 1, false), kRynNoneCellRange, false);
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    KepDeliverPosted();
    // The chooser is kept across the apply below, so it is the window already on screen that must
    // take the new face.
    CRynMatrixCtrl* chooser = nullptr;
    for (CRynMatrixCtrl* matrix : ChildrenOf<CRynMatrixCtrl>(view, Qt::FindDirectChildrenOnly))
        if (matrix->isVisible())
            chooser = matrix;
    ASSERT_NE(chooser, nullptr);
    EXPECT_GT(chooser->GetTextFont().height, 0) << "fitted to the width";
    ApplyDisplay([](CKepDisplaySettings& display) { display.GetElement(203)->SetFace("DejaVu Serif"); });
    EXPECT_EQ(chooser->GetTextFont().faceName, "DejaVu Serif");
}

TEST_F(ViewNoticesTest, TheDrumRowsTakeTheNamesOfTheOutputsNewDrumDefinition)
{
    Start();
    // Two drum definitions that name the acoustic bass drum each in its own way.
    const std::filesystem::path defines = Path("defines");
    std::filesystem::create_directories(defines);
    // The stream is a temporary, closed and flushed at the end of this statement, so the file is
    // complete when LoadAll reads the folder.
    std::ofstream(defines / "Kits.ins") << ".Note Names\n[Plain]\n35=Plain Kick\n[Studio]\n35=Studio Kick\n"
                                           ".Instrument Definitions\n[Plain Drums]\nDrum[*,*]=1\nKey[*,*]=Plain\n"
                                           "[Studio Drums]\nDrum[*,*]=1\nKey[*,*]=Studio\n";
    app_->GetDefineManager()->LoadAll(defines.string());
    // Starts from the output's own record, or the default one if it has none, and changes only the
    // drum definition. The record is copied first, so its other fields are kept when it is written
    // back.
    const auto useDrums = [this](const char* name) {
        ApplyMidi([name](CRynMidiSettings& midi) {
            const RynMidiOutputRecord* own = midi.FindOutputRecord(midi.outputDevice);
            RynMidiOutputRecord record = own != nullptr ? *own : RynDefaultOutputRecord(midi.outputDevice);
            record.defineDrums = name;
            midi.SetOutputRecord(midi.outputDevice, record);
        });
    };
    // The first definition is chosen before the song is opened, so the editor shows its names from
    // the start and the later switch is the only change on display.
    useDrums("Plain Drums");
    OpenFixtureSong();
    CKestrovaView& view = View();
    const int drums = Section().FindTrack(0x0500);
    Grid().SetSelection(Section().CellAtBar(drums, 0, false), kRynNoneCellRange, false);
    ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
    KepDeliverPosted();
    CRynSegmentCtrl& editor = *view.GetDrumEditor();
    ASSERT_TRUE(editor.isVisible());
    const auto named = [&editor](const std::string& name) {
        const std::vector<std::string>& labels = editor.GetLayout().GetRowLabels();
        return std::find(labels.begin(), labels.end(), name) != labels.end();
    };
    ASSERT_TRUE(named("Plain Kick"));

    // With the same number of rows after the switch, the new name has replaced the old one and not
    // been added as a further row.
    const size_t rows = editor.GetLayout().GetRowLabels().size();
    useDrums("Studio Drums");
    EXPECT_TRUE(named("Studio Kick")) << "the shown cell's rows renamed at once";
    EXPECT_FALSE(named("Plain Kick"));
    EXPECT_EQ(editor.GetLayout().GetRowLabels().size(), rows);
}

// The printed sheets take the same name as the banners on screen: an untitled song's file
// name, not an empty title.
TEST_F(ViewNoticesTest, SavingAnUntitledSongNamesItInBothBannersAndTheSheets)
{
    Start();
    CKestrovaView& view = View();
    ASSERT_TRUE(Command(kKepCmdFileNew));
    KepDeliverPosted();
    const std::string untitled = view.GetGrid()->GetCaption();
    ASSERT_FALSE(untitled.empty());
    EXPECT_EQ(app_->MakeSheetSource().title, untitled);
    // The path for Save As has to be in place before the command runs. The title expected
    // afterwards is the file name without its folder and extension.
    app_->dialogPath = Path("Evening Tune.vrs");
    ASSERT_TRUE(Command(kKepCmdFileSaveAs));
    KepDeliverPosted();
    EXPECT_NE(view.GetGrid()->GetCaption(), untitled);
    EXPECT_EQ(view.GetGrid()->GetCaption(), "Evening Tune");
    EXPECT_EQ(view.GetStaffCtrl()->GetCaption(), "Evening Tune");
    EXPECT_EQ(app_->MakeSheetSource().title, "Evening Tune");
}

// Both banners and the printed sheets name the composer ("Music by"), the lyricist only when
// the section has a lyric track, and the rights holder; the sheets' footers take the
// composer's line and the rights line apart.
TEST_F(ViewNoticesTest, BannersAndSheetsShowTheSongsCreditLines)
{
    Start();
    OpenFixtureSong();
    CKestrovaView& view = View();
    CRynCreditSettings& credits = Song().GetCredits();
    credits.SetCreditText(kRynCreditMusic, "A. Writer");
    credits.SetCreditText(kRynCreditLyrics, "B. Poet");
    credits.SetCreditText(kRynCreditCopyright, "2026 Acme");
    // The rights line is taken from the credits and not spelled out here, so only the holder's
    // text is fixed by this test. The same string then serves as the expected line for banners and
    // sheets.
    const std::string rights = credits.GetCreditSummary(true, false);
    ASSERT_NE(rights.find("2026 Acme"), std::string::npos);
    const struct {
        bool lyricTrack;
        std::vector<std::string> lines;
        std::string footer;
    } cases[] = {
        {true, {"Music by A. Writer", "Lyrics by B. Poet", rights}, "Music by A. Writer, Lyrics by B. Poet"},
        {false, {"Music by A. Writer", rights}, "Music by A. Writer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lyricTrack ? "with lyrics" : "without lyrics");
        // The second case takes the lyric track away from the song, so it has to come last. The
        // lyricist's text stays set: the line must vanish because the track is gone, not because
        // the credit is empty.
        if (!c.lyricTrack) {
            CRynSongSettings& settings = Song().GetSongSettings();
            settings.CreateLayoutParts({0x0400, 0x0100});
            Song().GetSections().RefreshSection(0, settings, KEP_NONE, nullptr);
            ASSERT_EQ(Section().GetParts().GetFirstIdOfKind(6), 0);
        }
        // The credits and the parts were changed directly on the song, so the notice that tells
        // the banners is sent by hand.
        Command(kRynNoticeCredits);
        KepDeliverPosted();
        EXPECT_EQ(view.GetGrid()->GetCredits(), c.lines);
        EXPECT_EQ(view.GetStaffCtrl()->GetCredits(), c.lines);
        const RynSheetSource source = app_->MakeSheetSource();
        EXPECT_EQ(source.credits, c.lines);
        EXPECT_EQ(source.creditLine, c.footer);
        EXPECT_EQ(source.copyright, rights);
    }
}

// A new song carries this year's copyright line, and both banners show it from the start.
TEST_F(ViewNoticesTest, ANewSongsBannersShowItsCopyrightYear)
{
    Start();
    KepDeliverPosted();
    const std::string year = std::to_string(QDate::currentDate().year());
    // No song is opened in this test, so these are the credits of the song the program starts
    // with.
    const std::string rights = Song().GetCredits().GetCreditSummary(true, false);
    ASSERT_NE(rights.find(year), std::string::npos) << rights;
    const auto shows = [&rights](const std::vector<std::string>& lines) {
        return std::find(lines.begin(), lines.end(), rights) != lines.end();
    };
    EXPECT_TRUE(shows(View().GetGrid()->GetCredits()));
    EXPECT_TRUE(shows(View().GetStaffCtrl()->GetCredits()));
}

// An editor of the Track view keeps nothing of a song that File > New or Open replaced while
// another view was shown: the rows it names anew when the output's definitions change come
// from no part of the song that is gone.
TEST_F(ViewNoticesTest, HiddenSegmentEditorsLetGoOfAReplacedSong)
{
    Start();
    OpenFixtureSong();
    // Kept now because the song's path changes with each replacement, and the fixture is opened
    // again after the first round.
    const std::string fixture = Song().GetPath();
    const std::filesystem::path copy = Path("Another Song.vrs");
    // The second round opens this copy, so the song is replaced by one from another file and the
    // fixture's own path is not opened over itself.
    std::filesystem::copy_file(fixture, copy);
    CKestrovaView& view = View();
    const struct {
        const char* name;
        uint16_t track;
        CRynSegmentCtrl* editor;
        int replace;
    } cases[] = {
        {"melody, New", 0x0400, view.GetMelodyEditor(), kKepCmdFileNew},
        {"drums, Open", 0x0500, view.GetDrumEditor(), kKepCmdFileOpen},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int track = Section().FindTrack(c.track);
        ASSERT_GE(track, 0);
        Grid().SetSelection(Section().CellAtBar(track, 0, false), kRynNoneCellRange, false);
        ASSERT_TRUE(view.SelectEntryByKey(kTrackZone, true));
        KepDeliverPosted();
        ASSERT_TRUE(c.editor->HasSegment());
        // The editor must hold a segment first and then be hidden by the mixer, so that the
        // replacement happens while it is out of view.
        ASSERT_TRUE(view.SelectEntryByKey(kMixerZone, true));
        KepDeliverPosted();
        app_->dialogPath = copy.string();
        ASSERT_TRUE(Command(c.replace));
        KepDeliverPosted();
        EXPECT_FALSE(c.editor->HasSegment()) << "the hidden editor shows nothing of the song that is gone";
        EXPECT_EQ(c.editor->GetLayout().GetPart(), nullptr);
        // Leaves out the notices of opening and replacing the song, so the 0xD10B looked for below
        // belongs to this apply.
        notices_->notices.clear();
        ApplyMidi([round](CRynMidiSettings& midi) {
            RynMidiOutputRecord record = RynDefaultOutputRecord(midi.outputDevice);
            if (const RynMidiOutputRecord* own = midi.FindOutputRecord(midi.outputDevice))
                record = *own;
            // The name alternates, Other Drums in round 0 and empty in round 1, so each apply
            // changes the record left by the round before.
            record.defineDrums = round % 2 == 0 ? "Other Drums" : "";
            midi.SetOutputRecord(midi.outputDevice, record);
        });
        // Shows that the change of definitions was announced. Without that notice, the editor
        // staying empty would not prove that it copes with one.
        EXPECT_NE(std::find(notices_->notices.begin(), notices_->notices.end(), 0xD10B), notices_->notices.end());
        EXPECT_FALSE(c.editor->HasSegment());
        ++round;
        // New leaves a song without the fixture's content, while the next round looks for a drum
        // track. After Open no further round follows, so nothing needs restoring.
        if (c.replace == kKepCmdFileNew) {
            // The fixture song again, for the next round.
            app_->dialogPath = fixture;
            ASSERT_TRUE(Command(kKepCmdFileOpen));
            KepDeliverPosted();
        }
    }
}

} // namespace viewnotices
