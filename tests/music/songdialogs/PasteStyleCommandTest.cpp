// Paste Style in the running program: the dialog offers the installed styles and their
// sections, its options follow the selected tracks, OK pastes the style's accompaniment into
// the selected cells as one undo step, and Cancel pastes nothing. Its Test Style, and Change
// Style's, play the chosen style through the output.
#include "tests/app/shell/SongViewHarness.h"

#include "framework/controls/KepDropComboCtrl.h"
#include "framework/controls/KepDropValueCtrl.h"
#include "music/app/RynApp.h"
#include "music/events/RynTimeSigArray.h"
#include "music/services/RynStyleManager.h"
#include "music/songdialogs/RynPasteStyleDlg.h"
#include "music/songdialogs/RynStyleChangeDlg.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

namespace {

using songview::SongViewTest;

constexpr int kPasteStyle = 59818;
constexpr int kStyleUndo = 57643;

class PasteStyleCommandTest : public SongViewTest {
protected:
    void SetUp() override
    {
        SongViewTest::SetUp();
        Start();
        CRynStyleManager* styles = GetRynApp()->GetStyleManager();
        ASSERT_NE(styles, nullptr);
        std::filesystem::create_directories(styles->GetFolder());
        std::filesystem::copy_file(std::string(KES_TEST_DATA) + "/compiler/Beat.vry",
                                   std::filesystem::path(styles->GetFolder()) / "Beat.vry",
                                   std::filesystem::copy_options::overwrite_existing);
        GetRynApp()->RefreshStyles();
        OpenFixtureSong();
        m_before = songview::SectionText(Section());
    }
    // Selects bars first to last of the tracks of the two parts.
    void SelectTracks(uint16_t first, uint16_t last, int firstBar, int lastBar)
    {
        const CRynTimeSigArray& timeline = Section().GetTimeline();
        const int a = Section().FindTrack(first);
        const int b = Section().FindTrack(last);
        Grid().SetSelection(Section().CellAtBar(a, firstBar, false),
                            RynCellRange{timeline.GetBarStart(firstBar), std::min(a, b),
                                         timeline.GetBarStart(lastBar + 1), std::max(a, b)},
                            false);
        KepDeliverPosted();
    }
    bool Run(const std::function<void(CRynPasteStyleDlg&)>& step)
    {
        return RunDialog<CRynPasteStyleDlg>(kPasteStyle, step);
    }
    template <class Dialog> bool RunDialog(int command, const std::function<void(Dialog&)>& step)
    {
        bool shown = false;
        const QObject context;
        QTimer::singleShot(0, &context, [&] {
            auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            shown = true;
            KepDeliverPosted();
            step(*dialog);
            if (dialog->isVisible())
                dialog->EndDialog(IDCANCEL);
        });
        Command(command);
        return shown;
    }
    std::string m_before;
};

bool ItemEnabled(const QWidget& dialog, int id)
{
    const QWidget* item = KepGetDlgItem(&dialog, id);
    return item != nullptr && item->isEnabled();
}

bool NoteOnReceived(const std::vector<songview::Timed>& messages)
{
    for (const auto& message : messages)
        if (message.bytes.size() == 3 && (message.bytes[0] & 0xF0) == 0x90 && message.bytes[2] != 0)
            return true;
    return false;
}

// The style chooser of the dialog: the program's own drop-down list.
CKepDropValueCtrl* StyleList(const QWidget& dialog, int id)
{
    return dynamic_cast<CKepDropValueCtrl*>(KepGetDlgItem(&dialog, id));
}

// Opens the list and clicks the row, as the user chooses a style.
void ChooseRow(CKepDropValueCtrl* list, int row)
{
    ASSERT_NE(list, nullptr);
    list->ShowDropDown(true);
    ASSERT_TRUE(list->IsDroppedDown());
    auto* entries = qobject_cast<QListWidget*>(list->Holder().GetList());
    ASSERT_NE(entries, nullptr);
    ASSERT_LT(row, entries->count());
    const QRect entry = entries->visualItemRect(entries->item(row));
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {}, entry.center());
    KepDeliverPosted();
}

int RowOf(const CKepDropValueCtrl* list, const std::string& text)
{
    for (int i = 0; list != nullptr && i < list->GetCount(); ++i)
        if (list->GetItemText(i) == text)
            return i;
    return -1;
}

void PressTest(QWidget& dialog, int id)
{
    KepSendMessage(&dialog, WM_COMMAND, MakeWParam(static_cast<uint16_t>(id), BN_CLICKED), 0);
}

TEST_F(PasteStyleCommandTest, TestStylePlaysTheChosenStyleThroughTheOutput)
{
    RecordOutput();
    SelectTracks(0x0200, 0x0200, 0, 1);
    ASSERT_TRUE(RunDialog<CRynPasteStyleDlg>(kPasteStyle, [this](CRynPasteStyleDlg& dialog) {
        output_->Clear();
        PressTest(dialog, CRynPasteStyleDlg::kTestStyle);
        EXPECT_TRUE(WaitFor([this] { return NoteOnReceived(Received()); })) << "Paste Style's audition";
    }));
    ASSERT_TRUE(Enabled(59920));
    ASSERT_TRUE(RunDialog<CRynStyleChangeDlg>(59920, [this](CRynStyleChangeDlg& dialog) {
        CKepDropValueCtrl* styles = StyleList(dialog, CRynStyleChangeDlg::kStyle);
        const int beat = RowOf(styles, " Beat");
        ASSERT_GE(beat, 0);
        ChooseRow(styles, beat);
        EXPECT_EQ(dialog.GetStyleName(), "Beat");
        EXPECT_EQ(styles->GetTextColor(), KepColor(0)) << "a style for all tracks is named in black";
        ASSERT_TRUE(ItemEnabled(dialog, CRynStyleChangeDlg::kTest));
        output_->Clear();
        PressTest(dialog, CRynStyleChangeDlg::kTest);
        EXPECT_TRUE(WaitFor([this] { return NoteOnReceived(Received()); })) << "Change Style's audition";
    }));
}

TEST_F(PasteStyleCommandTest, ClosingChangeStyleStopsItsAudition)
{
    RecordOutput();
    ASSERT_TRUE(Enabled(59920));
    ASSERT_TRUE(RunDialog<CRynStyleChangeDlg>(59920, [this](CRynStyleChangeDlg& dialog) {
        CKepDropValueCtrl* styles = StyleList(dialog, CRynStyleChangeDlg::kStyle);
        ChooseRow(styles, RowOf(styles, " Beat"));
        output_->Clear();
        PressTest(dialog, CRynStyleChangeDlg::kTest);
        ASSERT_TRUE(WaitFor([this] { return NoteOnReceived(Received()); }));
        // The first note may still be the choice's own audition, stopping to make way for Test's.
        ASSERT_TRUE(WaitFor([] { return GetRynApp()->IsStreamActive(true); })) << "the audition still plays";
        qobject_cast<QAbstractButton*>(KepGetDlgItem(&dialog, IDCANCEL))->click();
    }));
    // The audition runs about two seconds from its first note; stopped, it ends well before
    // that, even when the player thread is slow to see the stop on a busy machine.
    EXPECT_TRUE(WaitFor([] { return !GetRynApp()->IsStreamActive(true); }, 1500)) << "closed, the audition stops";
    output_->Clear();
    QTest::qWait(600);
    EXPECT_FALSE(NoteOnReceived(Received()));
}

// Another window of the program plays once the audition has given way to it: closing Paste
// Style leaves that playback alone.
TEST_F(PasteStyleCommandTest, ClosingPasteStyleLeavesAnotherWindowsPlaybackPlaying)
{
    RecordOutput();
    SelectTracks(0x0200, 0x0200, 0, 1);
    VrmDevices& service = Vrm_Session().HostedServer()->Engine().Devices();
    constexpr int kOtherClient = 99;
    constexpr uint64_t kOtherWindow = 0x777;
    ASSERT_TRUE(Run([&service](CRynPasteStyleDlg& dialog) {
        PressTest(dialog, CRynPasteStyleDlg::kTestStyle);
        ASSERT_TRUE(WaitFor([] { return GetRynApp()->IsStreamActive(true); })) << "the audition plays";
        // The other window stops the audition and plays a note that lasts ten seconds.
        service.CancelStream(kOtherClient, 0);
        VrmStreamJob note;
        note.ticksPerQuarter = 480;
        note.tempo = 1200;
        note.first = {0, 0x00643C90, 9600, 0x00003C80};
        // The service takes it once it has ended the audition.
        ASSERT_TRUE(WaitFor([&] { return service.StartStream(kOtherClient, kOtherWindow, note) == 0; }));
        KepDeliverPosted();
        ASSERT_FALSE(GetRynApp()->IsStreamActive(true));
        qobject_cast<QAbstractButton*>(KepGetDlgItem(&dialog, IDCANCEL))->click();
    }));
    EXPECT_TRUE(service.IsStreamActive(kOtherWindow)) << "the other window still plays";
    service.CancelStream(kOtherClient, kOtherWindow);
}

TEST_F(PasteStyleCommandTest, ItIsOfferedOnlyOverTracksThatTakeAStyle)
{
    SelectTracks(0x0100, 0x0300, 0, 1); // chords and scales
    EXPECT_FALSE(Enabled(kPasteStyle));
    SelectTracks(0x0200, 0x0500, 0, 1);
    EXPECT_TRUE(Enabled(kPasteStyle));
}

// A song whose structure is locked offers neither Paste Style's dialog nor Change Style, and
// changes nothing.
TEST_F(PasteStyleCommandTest, ALockedStructureOffersNoStyleDialog)
{
    SelectTracks(0x0200, 0x0200, 0, 1);
    Song().GetSongSettings().protectionFlags = RYN_PROTECT_LOCK_STRUCTURE;
    app_->shown.clear();
    EXPECT_TRUE(Enabled(kPasteStyle)) << "the rule of the command leaves it to the action";
    EXPECT_FALSE(Run([](CRynPasteStyleDlg&) {})) << "no Paste Style dialog";
    EXPECT_TRUE(app_->shown.empty()) << "Lock Structure is not an editing refusal";
    EXPECT_FALSE(Enabled(59920));
    EXPECT_FALSE(Enabled(59948));
    EXPECT_EQ(songview::SectionText(Section()), m_before);
}

TEST_F(PasteStyleCommandTest, OkPastesTheStyleAsOneStepAndCancelPastesNothing)
{
    SelectTracks(0x0200, 0x0200, 0, 1); // the rhythm, which follows the song's style until then
    const int steps = Song().GetUndoManager().GetCount(true);
    ASSERT_TRUE(Run([](CRynPasteStyleDlg& dialog) {
        CKepDropValueCtrl* styles = StyleList(dialog, CRynPasteStyleDlg::kStyle);
        ASSERT_NE(styles, nullptr) << "the program's own drop-down list";
        ASSERT_EQ(styles->GetCount(), 2);
        EXPECT_EQ(styles->GetItemText(0), "(none)");
        EXPECT_EQ(styles->GetItemText(styles->GetCurSel()), " Beat") << "the first style is chosen";
        EXPECT_EQ(styles->font(), VrxGetAppFont(true, false)) << "style names in the large interface font";
        auto* sections = qobject_cast<QComboBox*>(KepGetDlgItem(&dialog, CRynPasteStyleDlg::kSection));
        EXPECT_GT(sections->count(), 0);
        EXPECT_TRUE(ItemEnabled(dialog, IDOK));
        EXPECT_FALSE(ItemEnabled(dialog, CRynPasteStyleDlg::kOmitMelody)) << "no melody track is selected";
        qobject_cast<QAbstractButton*>(KepGetDlgItem(&dialog, IDCANCEL))->click();
    }));
    EXPECT_EQ(songview::SectionText(Section()), m_before) << "Cancel";
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), steps);

    std::string styleChosen;
    ASSERT_TRUE(Run([&styleChosen](CRynPasteStyleDlg& dialog) {
        CKepDropValueCtrl* styles = StyleList(dialog, CRynPasteStyleDlg::kStyle);
        ChooseRow(styles, 0);
        EXPECT_FALSE(ItemEnabled(dialog, IDOK)) << "(none) pastes nothing";
        EXPECT_FALSE(ItemEnabled(dialog, CRynPasteStyleDlg::kSection));
        // The arrow keys step through the closed list.
        styles->setFocus();
        QTest::keyClick(styles, Qt::Key_Down);
        KepDeliverPosted();
        EXPECT_EQ(dialog.GetStyleName(), "Beat");
        EXPECT_TRUE(ItemEnabled(dialog, IDOK));
        QTest::keyClick(styles, Qt::Key_Up);
        KepDeliverPosted();
        EXPECT_EQ(dialog.GetStyleName(), "");
        ChooseRow(styles, 1);
        qobject_cast<QAbstractButton*>(KepGetDlgItem(&dialog, IDOK))->click();
        styleChosen = dialog.GetStyleName();
        EXPECT_NE(dialog.GetFragmentCode(), 0);
    }));
    EXPECT_EQ(styleChosen, "Beat");
    const int rhythm = Section().FindTrack(0x0200);
    const RynCell first = Section().CellAtBar(rhythm, 0, false);
    EXPECT_EQ(Section().GetSegment(rhythm, first.segment)->GetFillMode(), CRynSegment::kFillEvents)
        << "the style's accompaniment is pasted as the cell's own events";
    EXPECT_NE(songview::SectionText(Section()), m_before);
    EXPECT_EQ(Song().GetUndoManager().GetCount(true), steps + 1);
    EXPECT_TRUE(Command(kStyleUndo));
    EXPECT_EQ(songview::SectionText(Section()), m_before);
}

// Details... shows the style's details in a box titled "Style Details", in the interface face.
TEST_F(PasteStyleCommandTest, StyleDetailsOpenInTheirOwnTitledBox)
{
    ASSERT_TRUE(Enabled(59920));
    ASSERT_TRUE(RunDialog<CRynStyleChangeDlg>(59920, [](CRynStyleChangeDlg& dialog) {
        ChooseRow(StyleList(dialog, CRynStyleChangeDlg::kStyle),
                  RowOf(StyleList(dialog, CRynStyleChangeDlg::kStyle), " Beat"));
        ASSERT_TRUE(ItemEnabled(dialog, CRynStyleChangeDlg::kDetails));
        std::string title;
        QString family;
        const QObject context;
        QTimer::singleShot(0, &context, [&] {
            QWidget* box = QApplication::activeModalWidget();
            ASSERT_NE(box, nullptr);
            ASSERT_NE(box, &dialog);
            title = box->windowTitle().toStdString();
            family = box->font().family();
            qobject_cast<QDialog*>(box)->reject();
        });
        PressTest(dialog, CRynStyleChangeDlg::kDetails);
        EXPECT_EQ(title, "Style Details");
        EXPECT_EQ(family.toStdString(), CVrxApp::SetUiFaceName(nullptr));
    }));
}

// Change Style's details name the style, its tempo, substyles and tracks, and its swing
// percentage: the stored Beat plays straight eighths.
TEST_F(PasteStyleCommandTest, StyleDetailsEndWithTheStylesSwing)
{
    const std::string details = CRynStyleChangeDlg::StyleDetails("Beat");
    ASSERT_FALSE(details.empty());
    EXPECT_EQ(details.substr(0, 14), "Style:  Beat\nB");
    EXPECT_EQ(details.substr(details.rfind('\n') + 1), "Swing:  50%");
    EXPECT_TRUE(CRynStyleChangeDlg::StyleDetails("No Such Style").empty());
}

// The notes beside the Update switches are drawn in the dark shadow colour while they apply and
// greyed, as disabled text is, while they do not.
TEST_F(PasteStyleCommandTest, ChangeStylesNotesGreyOutWithTheirSwitches)
{
    ASSERT_TRUE(RunDialog<CRynStyleChangeDlg>(59920, [](CRynStyleChangeDlg& dialog) {
        CKepDropValueCtrl* styles = StyleList(dialog, CRynStyleChangeDlg::kStyle);
        const KepColor shadow = KepGetSysColor(COLOR_3DDKSHADOW);
        const QColor dark(int(shadow & 0xFF), int((shadow >> 8) & 0xFF), int((shadow >> 16) & 0xFF));
        const QColor greyed = dialog.palette().color(QPalette::Disabled, QPalette::WindowText);
        ASSERT_NE(greyed, dark);
        const auto shown = [&](int id) {
            const QWidget* note = KepGetDlgItem(&dialog, id);
            return note->palette().color(note->isEnabled() ? QPalette::Active : QPalette::Disabled,
                                         QPalette::WindowText);
        };
        const int notes[] = {CRynStyleChangeDlg::kSongSettingsNote, CRynStyleChangeDlg::kTrackSetupNote,
                             CRynStyleChangeDlg::kTrackScopeNote};
        ChooseRow(styles, RowOf(styles, " Beat"));
        for (int id : notes) {
            EXPECT_TRUE(ItemEnabled(dialog, id)) << id;
            EXPECT_EQ(shown(id), dark) << id;
        }
        ChooseRow(styles, 0);
        for (int id : notes) {
            EXPECT_FALSE(ItemEnabled(dialog, id)) << id;
            EXPECT_EQ(shown(id), greyed) << id;
        }
    }));
}

} // namespace
