// The song commands' wizards driven as a user would: each step's controls, Finish or Cancel,
// and what the song (or the disk) receives.
#include "music/songdialogs/RynExportSheet.h"
#include "music/songdialogs/RynImportSheet.h"
#include "music/songdialogs/RynSongDialogSet.h"

#include "music/compiler/RynSoundServices.h"
#include "music/document/RynCreditSettings.h"
#include "music/events/RynSongParts.h"
#include "music/settings/RynExportSettings.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynSoundSettings.h"
#include "music/song/RynSongSettings.h"
#include "music/songexport/RynSongExport.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/UiDefs.h"
#include "tests/music/document/SongCommandFixture.h"
#include "tests/support/TestData.h"

#include <QApplication>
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
#include <fstream>
#include <functional>

namespace {

using namespace songcommands;
namespace fs = std::filesystem;

// Runs the step on the modal window that the command opens.
template <class Window>
void WhenSongWizardShown(std::function<void(Window&)> step)
{
    QTimer::singleShot(0, [step] {
        auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        KepDeliverPosted();
        step(*window);
    });
}

void Next(KepSheetWnd& sheet)
{
    EXPECT_TRUE(sheet.PressButton(ID_WIZNEXT));
    KepDeliverPosted();
}

template <class Control>
Control* PageItem(const KepPageWnd& page, int id)
{
    auto* control = qobject_cast<Control*>(page.GetDlgItem(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

std::vector<std::string> ListRows(const QListWidget* list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list->count(); ++i)
        rows.push_back(list->item(i)->text().toStdString());
    return rows;
}

std::vector<std::string> ListRows(const QTreeWidget* list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.push_back(list->topLevelItem(i)->text(0).toStdString());
    return rows;
}

class SongWizardsTest : public SongCommandTest {
protected:
    void SetUp() override
    {
        SongCommandTest::SetUp();
        KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
        CRynSong::SetDialogs(&m_dialogs);
        m_sound.Init(0, 0);
        m_midi.Init(0, 0);
        m_exportSettings.Init(0, 0);
        m_out = m_folder / "out";
        fs::create_directories(m_out);
        m_environment.exportSettings = &m_exportSettings;
        m_environment.sound = &m_services;
        m_environment.exportFolder = m_out.string();
        CRynSongExport::Install(&m_environment);
        m_songPath = (m_folder / "My Song.vrs").string();
        PutNotes(0x400, 0, {60, 64, 67});
        PutNotes(0x400, 2, {62, 65});
        ASSERT_TRUE(m_song->DoSaveAs(m_songPath));
    }
    void TearDown() override
    {
        CRynSongExport::Install(nullptr);
        SongCommandTest::TearDown();
    }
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
        WhenSongWizardShown<CRynExportSheet>([name](CRynExportSheet& sheet) {
            Next(sheet);
            CRynExportFormatPage& page = sheet.GetFormatPage();
            PageItem<QLineEdit>(page, CRynExportFormatPage::kFileName)->setText(QString::fromStdString(name));
            PageItem<QComboBox>(page, CRynExportFormatPage::kMidiLayout)->setCurrentIndex(1);
            EXPECT_TRUE(sheet.PressButton(ID_WIZFINISH));
        });
        m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    }

    CRynSongDialogSet m_dialogs;
    CRynSoundSettings m_sound;
    CRynMidiSettings m_midi;
    CRynExportSettings m_exportSettings;
    CRynSoundServices m_services {m_sound, m_midi};
    RynExportEnvironment m_environment;
    fs::path m_out;
    std::string m_songPath;
};

TEST_F(SongWizardsTest, ExportWizardShowsTracksAndStepsThenWritesTheChosenFile)
{
    // Cancel on the first step writes nothing and remembers nothing.
    WhenSongWizardShown<CRynExportSheet>([](CRynExportSheet& sheet) { EXPECT_TRUE(sheet.PressButton(IDCANCEL)); });
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);
    EXPECT_TRUE(Files().empty());
    EXPECT_EQ(m_exportSettings.Find(m_songPath), nullptr);

    std::vector<std::string> tracksShown;
    std::vector<std::string> captions;
    int32_t first = -1;
    int32_t last = -1;
    WhenSongWizardShown<CRynExportSheet>([&](CRynExportSheet& sheet) {
        captions.push_back(sheet.windowTitle().toStdString());
        CRynExportContentPage& content = sheet.GetContentPage();
        PageItem<QCheckBox>(content, CRynExportContentPage::kMetronome)->setChecked(false);
        PageItem<QSpinBox>(content, CRynExportContentPage::kCountOff)->setValue(1);
        tracksShown = ListRows(PageItem<QListWidget>(content, CRynExportContentPage::kTracks));
        PageItem<QSpinBox>(content, CRynExportContentPage::kFirstBar)->setValue(2);
        PageItem<QSpinBox>(content, CRynExportContentPage::kLastBar)->setValue(3);
        Next(sheet);
        captions.push_back(sheet.windowTitle().toStdString());
        sheet.GetSpanBars(first, last);
        CRynExportFormatPage& format = sheet.GetFormatPage();
        PageItem<QLineEdit>(format, CRynExportFormatPage::kFileName)->setText(QStringLiteral("Take 2"));
        // Finish needs a file name.
        PageItem<QLineEdit>(format, CRynExportFormatPage::kFolder)->clear();
        EXPECT_TRUE(sheet.PressButton(ID_WIZFINISH));
        EXPECT_TRUE(sheet.isVisible()) << "no folder: the wizard stays";
        PageItem<QLineEdit>(format, CRynExportFormatPage::kFolder)->setText(QString::fromStdString(m_out.string()));
        EXPECT_TRUE(sheet.PressButton(ID_WIZFINISH));
    });
    m_song->ExportSong(0, INT32_MIN, INT32_MIN);

    EXPECT_EQ(captions, (std::vector<std::string>{"Export Song  -  Step 1 of 2  -  Select Content",
                                                  "Export Song  -  Step 2 of 2  -  MID File Options"}));
    ASSERT_FALSE(tracksShown.empty());
    EXPECT_EQ(tracksShown.front(), "Control");
    EXPECT_EQ(tracksShown.back(), "Metronome") << "a count-off bar brings the metronome";
    EXPECT_EQ(std::pair(first, last), std::pair(1, 2));
    EXPECT_EQ(Files(), (std::vector<std::string>{"Take 2.mid"}));
    const RynExportOptions* stored = m_exportSettings.Find(m_songPath);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->fileName, "Take 2");
    EXPECT_EQ(stored->countOff, 1);
    EXPECT_EQ(m_host.ids.size(), 1u) << "the message that says where the file went";
}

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
    EXPECT_EQ(m_song->GetSongSettings().GetParts().GetCount(), parts);
    EXPECT_FALSE(m_song->IsModified());

    std::vector<std::string> sources;
    std::vector<std::string> captions;
    int rows = 0;
    WhenSongWizardShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        sources = ListRows(PageItem<QTreeWidget>(sheet.GetSourcePage(), CRynImportMidiPage::kSources));
        Next(sheet);
        rows = sheet.GetDestinationPage().GetRowCount();
        Next(sheet);
        captions.push_back(sheet.windowTitle().toStdString());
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

} // namespace
