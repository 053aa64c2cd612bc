// The song commands' wizards driven as a user would: each step's controls, Finish or Cancel,
// and what the song (or the disk) receives.
#include "music/songdialogs/RynExportSheet.h"
#include "music/songdialogs/RynImportSheet.h"
#include "music/songdialogs/RynRangeCtrl.h"
#include "music/songdialogs/RynSongDialogSet.h"

#include "music/compiler/RynSoundServices.h"
#include "music/document/RynCreditSettings.h"
#include "music/events/RynSongParts.h"
#include "music/settings/RynExportSettings.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynSoundSettings.h"
#include "music/song/RynSongSettings.h"
#include "music/songexport/RynSongExport.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/UiDefs.h"
#include "tests/music/document/SongCommandFixture.h"
#include "tests/support/TestData.h"

#include "framework/controls/KepCtrl.h"
#include "framework/controls/KepListBox.h"
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/drawing/KepThemeXP.h"
#include "music/songdialogs/RynBarComboBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QRadioButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <deque>
#include <fstream>
#include <functional>

namespace {

using namespace songcommands;
namespace fs = std::filesystem;

// Runs the step on the modal window that the command opens.
template <class Window>
void WhenSongWizardShown(std::function<void(Window&)> step)
{
    // The timer is set before the command runs and fires in the modal window's own event loop, so
    // call this before ExportSong or ImportMidi. The step is captured by value because this
    // function has returned by then. The step must press Finish or Cancel itself, since the
    // command does not return while the window is open.
    QTimer::singleShot(0, [step] {
        auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        // Work the window posted to itself while opening has to run before the step looks at its
        // controls.
        KepDeliverPosted();
        step(*window);
    });
}

// Moves the wizard one step on and lets the new page settle. The active page is asked for after
// the press, so the casts see the page just entered; on an export page both give null and nothing
// more runs.
void Next(KepSheetWnd& sheet)
{
    EXPECT_TRUE(sheet.PressButton(ID_WIZNEXT));
    KepDeliverPosted();
    // What the import pages build runs on their timer once they have been drawn.
    if (auto* destinations = dynamic_cast<CRynImportSectionPage*>(sheet.GetActivePage()))
        destinations->RunScheduled();
    if (auto* preview = dynamic_cast<CRynImportPreviewPage*>(sheet.GetActivePage()))
        preview->RunScheduled();
}

// EXPECT is used because ASSERT cannot stand in a function that returns a value. A missing id or a
// control of another type is reported with its id and comes back as null, which callers
// dereference directly.
template <class Control>
Control* PageItem(const KepPageWnd& page, int id)
{
    auto* control = qobject_cast<Control*>(page.GetDlgItem(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

// Gives the texts from top to bottom, so comparing the result with a vector checks the order as
// well. The overload for trees reads column 0 of the top-level items.
std::vector<std::string> ListRows(const QListWidget* list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list->count(); ++i)
        rows.push_back(list->item(i)->text().toStdString());
    return rows;
}

// A grid row changed as the grid's editor would change it.
void SetGridRow(QWidget& page, CKepPropGridCtrl& grid, int32_t rowId, int32_t value)
{
    // Rows are addressed by id because their index moves when the page adds or drops rows. A row
    // that is not there ends this helper with a failure, but the calling step goes on.
    const int row = grid.FindRow(rowId);
    ASSERT_NE(row, KEP_NONE) << rowId;
    grid.SelectRow(row);
    grid.SetValue(row, value);
    // The page is told of the new value by this message, sent here by hand: control id in the low
    // word, KEP_GN_CHANGED in the high word. Posted work is then delivered, so callers see the
    // page after it has reacted.
    KepSendMessage(&page, WM_COMMAND, MakeWParam(uint16_t(KepControlId(&grid)), KEP_GN_CHANGED), 0);
    KepDeliverPosted();
}

// Collects the ids in display order, so a test comparing them checks both which rows are present
// and where they stand.
std::vector<int32_t> RowIds(const CKepPropGridCtrl& grid)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < grid.GetRowCount(); ++i)
        ids.push_back(grid.GetRowId(i));
    return ids;
}

// Browse on the format page, and the path typed into the file dialog.
void BrowseTo(CRynExportFormatPage& page, const std::string& path, std::string* title = nullptr)
{
    // This is queued before the click because the click opens a modal dialog and does not return
    // until it is closed. The path is copied, but title is written through the pointer, so it must
    // point to a string that outlives the click.
    QTimer::singleShot(0, [path, title] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (title != nullptr)
            *title = dialog->windowTitle().toStdString();
        dialog->selectFile(QString::fromStdString(path));
        // QFileDialog declares accept as protected; calling it by name through the meta-object
        // reaches the slot all the same.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    PageItem<QPushButton>(page, CRynExportFormatPage::kBrowse)->click();
}

void ChooseItem(QComboBox* box, int index)
{
    // setCurrentIndex alone does not emit activated, which Qt keeps for a choice made by the user,
    // so the signal is emitted by hand to look like one.
    box->setCurrentIndex(index);
    emit box->activated(index);
    KepDeliverPosted();
}

std::vector<std::string> ListRows(const QTreeWidget* list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.push_back(list->topLevelItem(i)->text(0).toStdString());
    return rows;
}

// Gives each test a saved song with notes, an export environment pointing at the fixture's own
// settings, and an empty output folder. Tests queue a step with WhenSongWizardShown, run the
// command on m_song, then compare what the step collected and what the folder or the song holds.
class SongWizardsTest : public SongCommandTest {
protected:
    void SetUp() override
    {
        // The base comes first because the lines below use the folder and the song it provides.
        SongCommandTest::SetUp();
        KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
        CRynSong::SetDialogs(&m_dialogs);
        m_sound.Init(0, 0);
        m_midi.Init(0, 0);
        m_exportSettings.Init(0, 0);
        m_out = m_folder / "out";
        fs::create_directories(m_out);
        // The environment holds the addresses of fixture members, so it may be installed only
        // while they live; TearDown takes it out again.
        m_environment.exportSettings = &m_exportSettings;
        m_environment.sound = &m_services;
        m_environment.exportFolder = m_out.string();
        CRynSongExport::Install(&m_environment);
        m_songPath = (m_folder / "My Song.vrs").string();
        PutNotes(0x400, 0, {60, 64, 67});
        PutNotes(0x400, 2, {62, 65});
        // Saving comes after the notes are put in, so the tests start from an unmodified song that
        // has a path. That path is also the key under which its export options are stored and
        // found.
        ASSERT_TRUE(m_song->DoSaveAs(m_songPath));
    }
    void TearDown() override
    {
        // Uninstalled before the base tears down and before the members the environment points to
        // are destroyed.
        CRynSongExport::Install(nullptr);
        SongCommandTest::TearDown();
    }
    // Lists the names in the output folder, directories included. They are sorted because
    // directory_iterator promises no order.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_out))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Exports the whole song as one format-1 MIDI file named name.
    void ExportMidi(const std::string& name)
    {
        // The step is queued first and runs inside ExportSong. Browsing opens a second modal
        // dialog on top of the wizard, so Finish is pressed only after BrowseTo has returned with
        // the path taken over.
        WhenSongWizardShown<CRynExportSheet>([this, name](CRynExportSheet& sheet) {
            Next(sheet);
            CRynExportFormatPage& page = sheet.GetFormatPage();
            PageItem<QRadioButton>(page, CRynExportFormatPage::kSmf1)->click();
            BrowseTo(page, (m_out / (name + ".mid")).string());
            EXPECT_TRUE(sheet.PressButton(ID_WIZFINISH));
        });
        m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    }
    // Imports the MIDI file at path (full chords: no word about the playing level first) up to
    // the preview page: the title that page proposes. The wizard then ends with button.
    std::string ImportPreviewTitle(const fs::path& path, int button)
    {
        // The host's answers must be in place before ImportMidi runs, since the file is chosen
        // before the wizard's step gets its turn.
        m_host.chosenPath = path.string();
        m_host.items[216] = 2;
        std::string title;
        // Two presses of Next lead from the first page to the preview. The title is read before
        // the button closes the wizard, and capturing it by reference works because ImportMidi
        // returns only after that.
        WhenSongWizardShown<CRynImportSheet>([&title, button](CRynImportSheet& sheet) {
            Next(sheet);
            Next(sheet);
            title = PageItem<QLineEdit>(sheet.GetPreviewPage(), CRynImportPreviewPage::kTitle)->text().toStdString();
            EXPECT_TRUE(sheet.PressButton(button));
        });
        m_song->ImportMidi();
        return title;
    }

    CRynSongDialogSet m_dialogs;
    CRynSoundSettings m_sound;
    CRynMidiSettings m_midi;
    CRynExportSettings m_exportSettings;
    // Built from the two settings objects above, so it has to be declared after them: members are
    // initialised in order of declaration.
    CRynSoundServices m_services {m_sound, m_midi};
    RynExportEnvironment m_environment;
    // A folder of its own below m_folder, so Files() sees what an export writes and not the saved
    // song.
    fs::path m_out;
    std::string m_songPath;
};

// Walks the whole export once: content choices, span, format page, browsing and Finish, then
// checks both the file and the options remembered for the song.
TEST_F(SongWizardsTest, ExportWizardStepsThroughContentAndFormatThenWritesTheBrowsedFile)
{
    // Cancel on the first step writes nothing and remembers nothing.
    WhenSongWizardShown<CRynExportSheet>([](CRynExportSheet& sheet) { EXPECT_TRUE(sheet.PressButton(IDCANCEL)); });
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    EXPECT_TRUE(Files().empty());
    // Looked up by the song's path; null means nothing was stored for this song.
    EXPECT_EQ(m_exportSettings.Find(m_songPath), nullptr);

    // The step only gathers these values and they are compared after ExportSong returns. An ASSERT
    // inside the step would leave just the lambda, with the wizard still open.
    std::vector<std::string> captions, types, countOffTexts, pathsBefore, pathsAfter;
    std::string transposeText, dialogTitle;
    bool framedList = false;
    // Starts at -1, which no expected bar equals, so a GetSpanBars that sets nothing would show
    // up.
    int32_t first = -1;
    int32_t last = -1;
    WhenSongWizardShown<CRynExportSheet>([&](CRynExportSheet& sheet) {
        captions.push_back(sheet.windowTitle().toStdString());
        CRynExportContentPage& content = sheet.GetContentPage();
        types = ListRows(content.GetTypeList());
        CKepPropGridCtrl& grid = *content.GetGrid();
        transposeText = grid.GetValueText(grid.FindRow(CRynExportContentPage::kRowTranspose));
        // Each value is set and its text read back, giving (none), 1 Bar and 2 Bars. The last one
        // stays set, which is why the stored options are expected to hold a count-off of 2.
        for (const int32_t offs : {0, 1, 2}) {
            SetGridRow(content, grid, CRynExportContentPage::kRowCountOff, offs);
            countOffTexts.push_back(grid.GetValueText(grid.FindRow(CRynExportContentPage::kRowCountOff)));
        }
        SetGridRow(content, grid, CRynExportContentPage::kRowMetronome, 0);
        CRynRangeCtrl* range = content.GetRange();
        // The radio is clicked before the bar boxes are used. Index 1 in the first box and index 2
        // in the second come back from GetSpanBars as 1 and 2.
        range->GetRadio(2)->click();
        KepDeliverPosted();
        ChooseItem(range->GetBarBox(true), 1);
        ChooseItem(range->GetBarBox(false), 2);
        Next(sheet);
        captions.push_back(sheet.windowTitle().toStdString());
        sheet.GetSpanBars(first, last);
        CRynExportFormatPage& format = sheet.GetFormatPage();
        pathsBefore = format.GetPaths();
        // The destination is the framework's read-only list on the theme's read-only fill.
        const auto* pathList = dynamic_cast<const CKepListBox*>(format.GetDlgItem(CRynExportFormatPage::kPaths));
        // The expected fill comes from the theme when there is one and from the system's button
        // face otherwise. KepColor keeps red in its lowest byte, then green, then blue, so it is
        // taken apart for QColor.
        const KepColor fill = CKepCtrl::Theme() != nullptr ? CKepCtrl::Theme()->GetReadOnlyFillColor()
                                                           : KepGetSysColor(COLOR_BTNFACE);
        framedList = pathList != nullptr && pathList->IsReadOnly() && pathList->count() == 1
                  && pathList->palette().color(QPalette::Base)
                         == QColor(int(fill & 0xFF), int((fill >> 8) & 0xFF), int((fill >> 16) & 0xFF));
        // Before browsing, the path is made from the song's name, My Song.vrs giving My Song.mid;
        // afterwards it must be the chosen file, in the same folder.
        BrowseTo(format, (m_out / "Take 2.mid").string(), &dialogTitle);
        pathsAfter = format.GetPaths();
        EXPECT_TRUE(sheet.PressButton(ID_WIZFINISH));
    });
    // Runs the step queued above and returns once the wizard has closed, so the results are
    // complete from here on.
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);

    EXPECT_EQ(captions, (std::vector<std::string>{"Export Song  -  Step 1 of 2  -  Select Content",
                                                  "Export Song  -  Step 2 of 2  -  MID File Options"}));
    EXPECT_EQ(types, (std::vector<std::string>{"MID File", "WAV File", "MP3 File"}));
    EXPECT_EQ(transposeText, "(none)");
    EXPECT_EQ(countOffTexts, (std::vector<std::string>{"(none)", "1 Bar", "2 Bars"}));
    EXPECT_EQ(std::pair(first, last), std::pair(1, 2));
    EXPECT_EQ(dialogTitle, "Select Export File");
    EXPECT_EQ(pathsBefore, std::vector<std::string>{(m_out / "My Song.mid").string()});
    EXPECT_EQ(pathsAfter, std::vector<std::string>{(m_out / "Take 2.mid").string()});
    EXPECT_TRUE(framedList);
    EXPECT_EQ(Files(), (std::vector<std::string>{"Take 2.mid"}));
    const RynExportOptions* stored = m_exportSettings.Find(m_songPath);
    ASSERT_NE(stored, nullptr);
    // The name is stored without its extension: Take 2.mid is kept as Take 2.
    EXPECT_EQ(stored->fileName, "Take 2");
    EXPECT_EQ(stored->countOff, 2);
    EXPECT_FALSE(stored->metronome);
    // Exactly one message also means that no overwrite question was asked, as Take 2.mid did not
    // exist before.
    EXPECT_EQ(m_host.ids.size(), 1u) << "the message that says where the file went";
}

// With trimming off the loop count is fixed at 1 and its row disabled; with trimming on the row
// can be edited. The count entered earlier is not brought back.
TEST_F(SongWizardsTest, ExportContentTrimSpanGovernsTheLoopCount)
{
    RynExportOptions options;
    // The defaults are filled in first and single fields changed afterwards. The options must be
    // stored under the song's path before ExportSong, because the sheet starts from them.
    InitExportOptions(options, "My Song.vrs", m_out.string(), 100, 0, false);
    options.trimSpan = false;
    // Stored as 5 with trimming off, so the 1 shown at first proves that the page overrides the
    // stored number.
    options.loopCount = 5;
    m_exportSettings.Store(m_songPath, options);
    struct Shown {
        int32_t loops;
        bool enabled;
    };
    std::vector<Shown> shown;
    WhenSongWizardShown<CRynExportSheet>([&](CRynExportSheet& sheet) {
        CRynExportContentPage& content = sheet.GetContentPage();
        CKepPropGridCtrl& grid = *content.GetGrid();
        // Looks the row up again each time, then notes its value and whether it can be edited, so
        // the four moments can be compared after the wizard has closed.
        const auto look = [&] {
            const int row = grid.FindRow(CRynExportContentPage::kRowLoops);
            shown.push_back({grid.GetValue(row), grid.GetRow(row).enabled});
        };
        look();
        SetGridRow(content, grid, CRynExportContentPage::kRowTrim, 1);
        look();
        // A count of 3 is entered while the row is enabled, so the reset can be seen: trimming off
        // takes 3 to 1, and trimming on again leaves 1 instead of returning to 3.
        SetGridRow(content, grid, CRynExportContentPage::kRowLoops, 3);
        SetGridRow(content, grid, CRynExportContentPage::kRowTrim, 0);
        look();
        SetGridRow(content, grid, CRynExportContentPage::kRowTrim, 1);
        look();
        EXPECT_TRUE(sheet.PressButton(IDCANCEL));
    });
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].loops, 1) << "stored without trim: one loop";
    EXPECT_FALSE(shown[0].enabled);
    EXPECT_TRUE(shown[1].enabled);
    EXPECT_EQ(shown[2].loops, 1);
    EXPECT_FALSE(shown[2].enabled);
    EXPECT_EQ(shown[3].loops, 1) << "trim on again keeps 1";
    EXPECT_TRUE(shown[3].enabled);
}

// The Export To list sits in an edit-box frame, drawn round it on the page.
TEST_F(SongWizardsTest, TheExportToListIsFramed)
{
    bool left = false;
    bool below = false;
    WhenSongWizardShown<CRynExportSheet>([&](CRynExportSheet& sheet) {
        CRynExportContentPage& content = sheet.GetContentPage();
        // The whole page is grabbed, not the list, because the frame is painted on the page
        // outside the list's own rectangle.
        const QImage image = content.grab().toImage();
        const QWidget* list = content.GetTypeList();
        // The list's corner is mapped into page coordinates, the ones the image is in, so pixels
        // beside the list can be addressed.
        const QRect rect(list->mapTo(&content, QPoint(0, 0)), list->size());
        // Just outside the list the frame, a few pixels further the page's own ground.
        left = image.pixelColor(rect.left() - 1, rect.center().y())
            != image.pixelColor(rect.left() - 4, rect.center().y());
        below = image.pixelColor(rect.center().x(), rect.bottom() + 1)
             != image.pixelColor(rect.center().x(), rect.bottom() + 4);
        EXPECT_TRUE(sheet.PressButton(IDCANCEL));
    });
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    EXPECT_TRUE(left);
    EXPECT_TRUE(below);
}

// Goes forward with WAV, back, then forward with MIDI, so the format page has to drop the audio
// rows and controls again as well as show them.
TEST_F(SongWizardsTest, ExportTypeChosenOnTheContentPageRebuildsTheFormatPage)
{
    struct Seen {
        std::string caption;
        std::vector<int32_t> rows;
        // Each flag watches one control that stands for its group, such as kSmf1 for the layout
        // radios and kFrequency for the wave settings.
        bool radios, wave, codec, estimate;
    };
    std::vector<Seen> seen;
    WhenSongWizardShown<CRynExportSheet>([&](CRynExportSheet& sheet) {
        for (const int type : {1, 0}) { // WAV File, then MID File again
            sheet.GetContentPage().GetTypeList()->setCurrentRow(type);
            Next(sheet);
            CRynExportFormatPage& format = sheet.GetFormatPage();
            // isHidden reports whether the control itself was hidden; isVisible would also depend
            // on whether its parents are on screen.
            const auto shown = [&](int id) { return !format.GetDlgItem(id)->isHidden(); };
            seen.push_back({sheet.windowTitle().toStdString(), RowIds(*format.GetGrid()),
                            shown(CRynExportFormatPage::kSmf1), shown(CRynExportFormatPage::kFrequency),
                            shown(CRynExportFormatPage::kSelectCodec), shown(CRynExportFormatPage::kEstimate)});
            EXPECT_TRUE(sheet.PressButton(ID_WIZBACK));
            // PressButton does not deliver posted work as Next does, so it is done here before the
            // next round uses the content page.
            KepDeliverPosted();
        }
        EXPECT_TRUE(sheet.PressButton(IDCANCEL));
    });
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].caption, "Export Song  -  Step 2 of 2  -  WAV File Options");
    EXPECT_EQ(seen[0].rows, (std::vector<int32_t>{201, 202, 203}));
    EXPECT_TRUE(!seen[0].radios && seen[0].wave && !seen[0].codec && seen[0].estimate);
    EXPECT_EQ(seen[1].caption, "Export Song  -  Step 2 of 2  -  MID File Options");
    // Only the first MIDI row is compared, since row 102 is not always there; the next test works
    // out the full list.
    EXPECT_EQ(seen[1].rows.front(), 101);
    EXPECT_TRUE(seen[1].radios && !seen[1].wave && !seen[1].codec && !seen[1].estimate);
}

// Follows the format page from a single file to one file per track and back, checking the grid's
// rows, the listed paths and the folder that is kept.
TEST_F(SongWizardsTest, ExportFormatRowsAndPathsFollowTheMidiLayout)
{
    RynExportOptions options;
    InitExportOptions(options, "My Song.vrs", m_out.string(), 100, 0, false);
    options.fileSuffix = "x";
    m_exportSettings.Store(m_songPath, options);
    std::vector<int32_t> singleRows, multipleRows, backRows;
    std::vector<std::string> multiplePaths, suffixPaths, backPaths;
    std::string suffixShown, groupTitle, folderTitle;
    // The folder has to exist before the folder browser can choose it.
    fs::create_directories(m_out / "stems");
    WhenSongWizardShown<CRynExportSheet>([&](CRynExportSheet& sheet) {
        Next(sheet);
        CRynExportFormatPage& format = sheet.GetFormatPage();
        CKepPropGridCtrl& grid = *format.GetGrid();
        singleRows = RowIds(grid);
        PageItem<QRadioButton>(format, CRynExportFormatPage::kMultiple)->click();
        // Read straight after the click, so the page has to rebuild its rows while handling the
        // radio and not later.
        multipleRows = RowIds(grid);
        multiplePaths = format.GetPaths();
        groupTitle = PageItem<QGroupBox>(format, CRynExportFormatPage::kDestination)->title().toStdString();
        suffixShown = grid.GetValueText(grid.FindRow(CRynExportFormatPage::kRowSuffix));
        // Choosing 3 replaces the stored x in the file names: Controlx.mid becomes Control3.mid.
        SetGridRow(format, grid, CRynExportFormatPage::kRowSuffix, 3);
        // Several files go to a folder, chosen with the folder browser.
        BrowseTo(format, (m_out / "stems").string(), &folderTitle);
        suffixPaths = format.GetPaths();
        PageItem<QRadioButton>(format, CRynExportFormatPage::kSmf1)->click();
        backRows = RowIds(grid);
        // Back on one file the name is the song's again, but the folder chosen for the tracks
        // stays: stems/My Song.mid.
        backPaths = format.GetPaths();
        EXPECT_TRUE(sheet.PressButton(IDCANCEL));
    });
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);

    // Row 102 may or may not be offered, so the first list decides and the expected lists are
    // built from it.
    const bool lyrics = std::find(singleRows.begin(), singleRows.end(), 102) != singleRows.end();
    std::vector<int32_t> expected{101, 103};
    if (lyrics)
        expected.insert(expected.begin() + 1, 102);
    EXPECT_EQ(singleRows, expected);
    // Row 105 goes in just before 103 and row 104 at the end: 101, 105, 103, 104 without row 102,
    // and 101, 102, 105, 103, 104 with it.
    expected.insert(expected.begin() + (lyrics ? 2 : 1), 105);
    expected.push_back(104);
    EXPECT_EQ(multipleRows, expected);
    EXPECT_EQ(suffixShown, "(none)") << "a suffix that is not 1 to 9";
    EXPECT_EQ(groupTitle, " Destination Files ");
    // These are ASSERTs because front() is called on both lists below and needs at least one
    // entry.
    ASSERT_GE(multiplePaths.size(), 2u);
    EXPECT_EQ(multiplePaths.front(), (m_out / "Controlx.mid").string()) << "the stored suffix stays until chosen";
    ASSERT_EQ(suffixPaths.size(), multiplePaths.size());
    EXPECT_EQ(suffixPaths.front(), (m_out / "stems" / "Control3.mid").string());
    EXPECT_EQ(folderTitle, "Destination Folder");
    EXPECT_EQ(backRows, singleRows);
    EXPECT_EQ(backPaths, std::vector<std::string>{(m_out / "stems" / "My Song.mid").string()});
}

TEST_F(SongWizardsTest, ExportAudioLevelsOptimalHidesTheGainAndManualTakesTheSheetsGain)
{
    // Chosen to differ from the 150 passed to InitExportOptions, so the final check can tell the
    // two sources of the gain apart.
    m_environment.monitorGain = 80;
    RynExportOptions options;
    InitExportOptions(options, "My Song.vrs", m_out.string(), 150, 0, false);
    options.type = 2;
    m_exportSettings.Store(m_songPath, options);
    std::vector<std::vector<int32_t>> rows;
    std::vector<int32_t> gains;
    WhenSongWizardShown<CRynExportSheet>([&](CRynExportSheet& sheet) {
        Next(sheet);
        CRynExportFormatPage& format = sheet.GetFormatPage();
        CKepPropGridCtrl& grid = *format.GetGrid();
        rows.push_back(RowIds(grid));
        // Optimal (1) drops row 203 and sets the gain to 0. Manual (0) brings the row back and
        // takes 80 from the environment.
        for (const int32_t optimal : {1, 0}) {
            SetGridRow(format, grid, CRynExportFormatPage::kRowLevels, optimal);
            rows.push_back(RowIds(grid));
            gains.push_back(sheet.GetOptions().audioGain);
        }
        EXPECT_TRUE(sheet.PressButton(IDCANCEL));
    });
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    const std::vector<int32_t> withGain{201, 202, 203};
    EXPECT_EQ(rows, (std::vector<std::vector<int32_t>>{withGain, {201, 202}, withGain}));
    EXPECT_EQ(gains, (std::vector<int32_t>{0, 80})) << "Manual takes the sheet's gain, not the last one shown";
}

// Presses Finish four times in one wizard, each time with another obstacle or answer, then once
// more in a second wizard with nothing to export. The wizard must stay open until an export
// succeeds.
TEST_F(SongWizardsTest, ExportFinishChecksContentControlTrackAndExistingFiles)
{
    const fs::path target = m_out / "My Song.mid";
    fs::create_directory(target); // a destination that cannot be replaced
    std::vector<std::vector<int>> asked;
    std::vector<bool> open;
    std::string overwriteText, deleteText;
    WhenSongWizardShown<CRynExportSheet>([&](CRynExportSheet& sheet) {
        Next(sheet);
        CRynExportFormatPage& format = sheet.GetFormatPage();
        CKepPropGridCtrl& grid = *format.GetGrid();
        // Clears the recorded messages and queues the answers for one press of Finish, then notes
        // what was asked. PressButton is true even when Finish is refused, so whether the wizard
        // stayed open is read from isVisible.
        const auto finish = [&](std::deque<int> answers) {
            m_host.ids.clear();
            m_host.answers = std::move(answers);
            EXPECT_TRUE(sheet.PressButton(ID_WIZFINISH));
            asked.push_back(m_host.ids);
            open.push_back(sheet.isVisible());
        };
        // Sys Ex master volume needs the control track.
        SetGridRow(format, grid, CRynExportFormatPage::kRowControl, 0);
        // With the control track off and this row at 0, Finish asks 10616; No keeps the wizard
        // open and nothing further is asked.
        SetGridRow(format, grid, CRynExportFormatPage::kRowMasterVolume, 0);
        finish({kKepIdNo});
        // Expression with one SMF-1 file does not; the folder in the file's place cannot go.
        SetGridRow(format, grid, CRynExportFormatPage::kRowMasterVolume, 1);
        finish({kKepIdYes});
        deleteText = m_host.texts.empty() ? "" : m_host.texts.front();
        // An ordinary file now takes the directory's place, so it can be replaced. No leaves it
        // alone and the wizard open; Yes replaces it and closes the wizard.
        fs::remove(target);
        std::ofstream(target) << "older take";
        finish({kKepIdNo});
        overwriteText = m_host.texts.empty() ? "" : m_host.texts.front();
        finish({kKepIdYes});
    });
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);

    // The second press shows two messages: the overwrite question 10392, answered Yes, then 10460
    // because the directory could not be removed.
    EXPECT_EQ(asked, (std::vector<std::vector<int>>{{10616}, {10392, 10460}, {10392}, {10392}}));
    EXPECT_EQ(open, (std::vector<bool>{true, true, true, false}));
    EXPECT_EQ(deleteText, target.string());
    // The question gives the folder on one line and each file on its own line behind byte 0x95,
    // the bullet in Windows-1252.
    EXPECT_EQ(overwriteText, m_out.string() + "/\n\x95 My Song.mid\n");
    // A standard MIDI file starts with the four characters MThd, so reading these is enough to
    // tell the new file from the text written before.
    std::ifstream written(target, std::ios::binary);
    std::string head(4, '\0');
    written.read(head.data(), 4);
    EXPECT_EQ(head, "MThd") << "the older take was replaced";

    // Nothing to export: every track muted and left out, no control track, no metronome.
    RynExportOptions options = *m_exportSettings.Find(m_songPath);
    // These options are a copy of what the successful Finish stored, in which the control track is
    // already off, so it is not set again here.
    options.muteTracks = false;
    options.metronome = false;
    options.countOff = 0;
    m_exportSettings.Store(m_songPath, options);
    // The mute flag is set on the song's own tracks and added with |=, so their other flags stay
    // as they are.
    const CRynSongParts& parts = Section().GetParts();
    for (int i = 0; i < parts.GetCount(); ++i)
        parts.GetAt(i)->stateFlags |= RYN_PART_MUTED;
    WhenSongWizardShown<CRynExportSheet>([&](CRynExportSheet& sheet) {
        Next(sheet);
        m_host.ids.clear();
        EXPECT_TRUE(sheet.PressButton(ID_WIZFINISH));
        // Finish is refused with one message and no question, and the wizard stays open, so the
        // step has to cancel it.
        EXPECT_EQ(m_host.ids, std::vector<int>{10393});
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_TRUE(sheet.PressButton(IDCANCEL));
    });
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
}

// One file per track: the list and the overwrite question name the very files written, so
// a user's own file of a name the export numbers is asked about before it is replaced.
TEST_F(SongWizardsTest, ExportOneFilePerTrackAsksAboutEveryFileItWrites)
{
    // Renames the track with id 0x401 to Melody, so that its file gets a number and meets the one
    // written next.
    const CRynSongParts& parts = Section().GetParts();
    parts.GetAt(parts.Find(0x401))->name = "Melody";
    std::ofstream(m_out / "Melody (2).mid") << "my own take";
    RynExportOptions options;
    InitExportOptions(options, "My Song.vrs", m_out.string(), 100, 0, false);
    // Leaving out the control track is what brings up question 10616 ahead of the overwrite
    // question.
    options.controlTrack = false;
    options.exportTempo = false;
    m_exportSettings.Store(m_songPath, options);
    std::vector<std::string> listed;
    std::vector<std::vector<int>> asked;
    std::string question;
    WhenSongWizardShown<CRynExportSheet>([&](CRynExportSheet& sheet) {
        Next(sheet);
        CRynExportFormatPage& format = sheet.GetFormatPage();
        PageItem<QRadioButton>(format, CRynExportFormatPage::kMultiple)->click();
        listed = format.GetPaths();
        // No in the first round must leave the wizard open with nothing decided, so the second
        // round asks both questions again before it writes.
        for (const int answer : {kKepIdNo, kKepIdYes}) {
            m_host.ids.clear();
            // Yes to leaving out the control track (asked first), then the overwrite question.
            m_host.answers = {kKepIdYes, answer};
            EXPECT_TRUE(sheet.PressButton(ID_WIZFINISH));
            asked.push_back(m_host.ids);
            // Keeps the text of the first round only.
            if (question.empty() && !m_host.texts.empty())
                question = m_host.texts.front();
        }
        // Yes wrote the files and closed the wizard; a wizard still open is a failed export.
        EXPECT_FALSE(sheet.isVisible());
        // Without this a failed export would leave the modal window open and the test would hang
        // instead of reporting a failure.
        if (sheet.isVisible())
            sheet.PressButton(IDCANCEL);
    });
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);

    EXPECT_EQ(asked, (std::vector<std::vector<int>> {{10616, 10392}, {10616, 10392}}));
    EXPECT_EQ(question, m_out.string() + "/\n\x95 Melody (2).mid\n");
    // Files() gives bare names, so the folder is put in front to match the listed full paths. Both
    // sides are sorted because the page's list need not be in name order.
    std::vector<std::string> written;
    for (const std::string& name : Files())
        written.push_back((m_out / name).string());
    std::vector<std::string> sortedList = listed;
    std::sort(sortedList.begin(), sortedList.end());
    EXPECT_EQ(sortedList, written) << "the list names exactly the files written";
    EXPECT_NE(std::find(listed.begin(), listed.end(), (m_out / "Melody (2).mid").string()), listed.end());
}

// Paths are the file system's bytes (UTF-8); the page shows them, and asks about them, as the
// program's text, and a folder chosen with the folder browser is the folder on disk.
TEST_F(SongWizardsTest, ExportPathsWithAccentedLettersShowAsTheyAreSpelled)
{
    // The bytes C3 A9 are one accented e in UTF-8; the same letter is the single byte E9 in
    // Windows-1252, which is how the message is expected to carry it.
    const fs::path folder = m_out / "Export\xC3\xA9s";
    const fs::path stems = folder / "Pist\xC3\xA9s";
    fs::create_directories(stems);
    // Saved under a new name, so the options below are stored under this path and not under
    // m_songPath.
    const std::string songPath = (m_folder / "Caf\xC3\xA9.vrs").string();
    ASSERT_TRUE(m_song->DoSaveAs(songPath));
    RynExportOptions options;
    InitExportOptions(options, "Caf\xC3\xA9.vrs", folder.string(), 100, 0, false);
    options.midiLayout = 1;
    m_exportSettings.Store(songPath, options);
    // Occupies the very path the page will list, so that Finish has to ask and the wording of the
    // question can be read.
    std::ofstream(folder / "Caf\xC3\xA9.mid") << "older take";
    std::string shown, question;
    std::vector<std::string> stemPaths;
    WhenSongWizardShown<CRynExportSheet>([&](CRynExportSheet& sheet) {
        Next(sheet);
        CRynExportFormatPage& format = sheet.GetFormatPage();
        const auto* list = PageItem<QListWidget>(format, CRynExportFormatPage::kPaths);
        shown = list->count() > 0 ? list->item(0)->toolTip().toStdString() : "";
        m_host.ids.clear();
        // No keeps the wizard open, so the same sheet can go on to the folder browser.
        m_host.answers = {kKepIdNo};
        EXPECT_TRUE(sheet.PressButton(ID_WIZFINISH));
        question = m_host.texts.empty() ? "" : m_host.texts.front();
        PageItem<QRadioButton>(format, CRynExportFormatPage::kMultiple)->click();
        BrowseTo(format, stems.string());
        stemPaths = format.GetPaths();
        EXPECT_TRUE(sheet.PressButton(IDCANCEL));
    });
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);

    EXPECT_EQ(shown, " " + folder.string() + "/Caf\xC3\xA9.mid") << "UTF-8 on screen, letter for letter";
    EXPECT_EQ(question, m_out.string() + "/Export\xE9s/\n\x95 Caf\xE9.mid\n") << "Windows-1252 in the message";
    ASSERT_FALSE(stemPaths.empty());
    // Compared as a path on disk, so a folder that had been turned into Windows-1252 on the way
    // would not match.
    EXPECT_EQ(fs::path(stemPaths.front()).parent_path(), stems) << "the chosen folder as it is on disk";
}

// A MIDI file that names no title is titled by its file name, read as it is spelled.
TEST_F(SongWizardsTest, ImportTitleOfAnAccentedFileNameReadsAsTheName)
{
    // One unnamed track with one note.
    const std::string midi("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x0C\0\x90\x3C\x64\x60\x80\x3C\0\0\xFF\x2F\0", 34);
    const fs::path path = m_out / "Caf\xC3\xA9.mid";
    // Binary mode writes the bytes unchanged. The string was given its length of 34 explicitly
    // because it contains zero bytes, at which a plain C string would end.
    std::ofstream(path, std::ios::binary) << midi;
    EXPECT_EQ(ImportPreviewTitle(path, IDCANCEL), "Caf\xC3\xA9");
}

// Exports the song, then imports the file twice: the first time cancelled on the last step, the
// second time finished with a title typed in.
TEST_F(SongWizardsTest, ImportWizardBuildsTheSongFromTheChosenTracks)
{
    ExportMidi("Tune");
    ASSERT_EQ(Files().size(), 1u);
    const std::string midiPath = (m_out / Files().front()).string();
    m_host.chosenPath = midiPath;
    m_host.items[216] = 2;

    // Cancel on the last step leaves the song as it was.
    const int parts = m_song->GetSongSettings().GetParts().GetCount();
    WhenSongWizardShown<CRynImportSheet>([](CRynImportSheet& sheet) {
        Next(sheet);
        Next(sheet);
        EXPECT_TRUE(sheet.PressButton(IDCANCEL));
    });
    m_song->ImportMidi();
    // Two steps of the wizard have already prepared a preview by now, so this shows that the song
    // is not touched before Finish.
    EXPECT_EQ(m_song->GetSongSettings().GetParts().GetCount(), parts);
    EXPECT_FALSE(m_song->IsModified());

    std::vector<std::string> sources;
    std::vector<std::string> captions;
    int rows = 0;
    WhenSongWizardShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        sources = ListRows(PageItem<QTreeWidget>(sheet.GetSourcePage(), CRynImportMidiPage::kSources));
        Next(sheet);
        // Next has run the page's scheduled work by now, so its rows exist and can be counted.
        rows = sheet.GetDestinationPage().GetRowCount();
        Next(sheet);
        captions.push_back(sheet.windowTitle().toStdString());
        // Typed over the proposed title, so the credits checked below must come from the edit box
        // and not from the file name.
        PageItem<QLineEdit>(sheet.GetPreviewPage(), CRynImportPreviewPage::kTitle)->setText(QStringLiteral("New Tune"));
        EXPECT_TRUE(sheet.PressButton(ID_WIZFINISH));
    });
    m_song->ImportMidi();

    EXPECT_FALSE(sources.empty());
    EXPECT_GT(rows, 0);
    EXPECT_EQ(captions, (std::vector<std::string>{"Import Midi  -  Step 3 of 3  -  Preview Song"}));
    EXPECT_TRUE(m_song->IsModified());
    EXPECT_EQ(m_song->GetCredits().GetTitle(), "New Tune");
    const CRynSongParts& imported = m_song->GetSongSettings().GetParts();
    ASSERT_GT(imported.GetCount(), 0);
    EXPECT_NE(imported.Find(0x0400), KEP_NONE) << "the melody came back to the melody track";
}

TEST_F(SongWizardsTest, ImportingAnExportedFileTitlesThePreviewAfterTheFileName)
{
    // The dot inside the name shows that only the last extension is cut off: My.Song.mid must give
    // My.Song and not My.
    ExportMidi("My.Song");
    ASSERT_EQ(Files(), (std::vector<std::string>{"My.Song.mid"}));
    // The export names its first track "Control"; that is no title.
    EXPECT_EQ(ImportPreviewTitle(m_out / "My.Song.mid", ID_WIZFINISH), "My.Song");
    EXPECT_EQ(m_song->GetCredits().GetTitle(), "My.Song");
}

} // namespace
