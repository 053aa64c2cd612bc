// The first step of Import Midi as a user meets it: the file's tracks under their own names,
// the file's troubles told in their messages, the map and event listings, another file opened
// from the page, and Next refused while nothing importable is checked.
#include "music/songdialogs/RynImportSheet.h"
#include "framework/app/KepVrmSink.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepPositionCtrl.h"
#include "framework/icons/KepIconManager.h"
#include "framework/controls/KepTextLogDlg.h"
#include "music/songdialogs/RynSongDialogSet.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSong.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/exchange/RynImportRequest.h"
#include "music/song/RynSection.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "platform/vrmulti/Vrmulti.h"
#include "tests/music/document/SongCommandFixture.h"
#include "tests/music/songdialogs/PlayingApp.h"
#include "tests/support/TestData.h"

#include <QApplication>
#include <QPixmap>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QSlider>
#include <QTest>
#include "platform/core/Cp1252.h"

#include <QTimer>
#include <QWheelEvent>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace {
using namespace songcommands;

constexpr int kMsgOpenFailed = 6235;
constexpr int kMsgReadFailed = 6236;
constexpr int kMsgNothingChosen = 10351;
constexpr int kMsgBadData = 10352;

template <class Window>
void WhenSourceShown(std::function<void(Window&)> step)
{
    QTimer::singleShot(0, [step] {
        auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        KepDeliverPosted();
        step(*window);
    });
}

// Keeps a picture of the wizard where KES_GRAB_DIR names a folder, to look at it by eye.
void GrabIfAsked(QWidget& window, const char* name)
{
    if (const char* folder = std::getenv("KES_GRAB_DIR"))
        window.grab().save(QString::fromUtf8(folder) + "/" + name + ".png");
}


// A list row as "name|notes|controls", with "[x]" in front when it is checked.
using Row = std::string;

std::vector<Row> SourceRows(const KepPageWnd& page)
{
    std::vector<Row> rows;
    const auto* list = qobject_cast<QTreeWidget*>(page.GetDlgItem(CRynImportMidiPage::kSources));
    EXPECT_NE(list, nullptr);
    for (int i = 0; list != nullptr && i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        rows.push_back((item->checkState(0) == Qt::Checked ? "[x]" : "[ ]") + item->text(0).toStdString() + "|"
                       + item->text(1).toStdString() + "|" + item->text(2).toStdString());
    }
    return rows;
}

bool Enabled(const KepPageWnd& page, int id)
{
    const QWidget* control = page.GetDlgItem(id);
    EXPECT_NE(control, nullptr) << id;
    return control != nullptr && control->isEnabled();
}

std::string NamedFile()
{
    return std::string(KES_TEST_DATA) + "/midi/named.mid";
}

class ImportSourcePageTest : public SongCommandTest {
protected:
    void SetUp() override
    {
        SongCommandTest::SetUp();
        KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
        CRynSong::SetDialogs(&m_dialogs);
        // Full chords: no word about the playing level before the wizard.
        m_host.items[216] = 2;
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (m_folder / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    CRynSongDialogSet m_dialogs;
};

} // namespace

TEST_F(ImportSourcePageTest, TracksGoByTheFilesOwnNamesAndTheSongTakesItsTitle)
{
    m_host.chosenPath = NamedFile();
    std::vector<Row> rows;
    std::string info;
    std::vector<std::string> parts;
    WhenSourceShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        sheet.GetSourcePage().RunScheduled();
        qobject_cast<QTreeWidget*>(sheet.GetSourcePage().GetDlgItem(CRynImportMidiPage::kSources))
                ->topLevelItem(1)->setSelected(true);
        GrabIfAsked(sheet, "source-tracks");
        rows = SourceRows(sheet.GetSourcePage());
        info = qobject_cast<QLabel*>(sheet.GetSourcePage().GetDlgItem(CRynImportMidiPage::kInfo))->text().toStdString();
        EXPECT_TRUE(sheet.PressButton(ID_WIZNEXT));
        KepDeliverPosted();
        sheet.GetDestinationPage().RunScheduled();
        CRynImportRequest request;
        sheet.GetDestinationPage().GetSetup(request);
        ASSERT_NE(request.section, nullptr);
        for (int i = 0; i < request.section->GetParts().GetCount(); ++i)
            parts.push_back(request.section->GetParts().GetAt(i)->name);
        for (int step = 0; step < 4 && sheet.GetActiveIndex() < sheet.GetPageCount() - 1; ++step) {
            // The chord step extracts on its timer first.
            if (sheet.GetChordPage() != nullptr && sheet.GetActivePage() == sheet.GetChordPage())
                sheet.GetChordPage()->RunScheduled();
            EXPECT_TRUE(sheet.PressButton(ID_WIZNEXT));
            KepDeliverPosted();
        }
        EXPECT_EQ(sheet.GetActiveIndex(), sheet.GetPageCount() - 1);
        // The preview is built on the page's timer, once the page has been drawn; until then
        // Finish and Back wait.
        CRynImportPreviewPage& preview = sheet.GetPreviewPage();
        EXPECT_TRUE(preview.IsBusy());
        EXPECT_FALSE(preview.OnWizardFinish());
        EXPECT_EQ(preview.OnWizardBack(), -1);
        preview.RunScheduled();
        if (!sheet.PressButton(ID_WIZFINISH)) {
            ADD_FAILURE() << "Finish refused";
            sheet.PressButton(IDCANCEL);
        }
    });
    m_song->ImportMidi();
    // The conductor chunk's tempo and meter make a common row; the drum row keeps its chunk's
    // name and shows its channel; the unnamed chunk goes by its number.
    const std::vector<Row> expected = {
        "[x] Evening Song / common|0|3",
        "[x] Piano / ch.01|1|1",
        "[x] Track#3 / ch.02|1|1",
        "[x] Drums / ch.10|1|1",
        "[x] Strings / ch.03|1|1",
        "[x] Strings / ch.04|1|1",
    };
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(info, "Format=1\nTracks=5\nTpq=96");
    EXPECT_EQ(parts, (std::vector<std::string>{"Piano", "ck#3/ch.02", "Drums", "Strings", "Strings"}));
    EXPECT_EQ(m_song->GetCredits().GetTitle(), "Evening Song");
}

TEST_F(ImportSourcePageTest, ATroubledFileIsToldOnceThePageShowsAndLeavesNoTracks)
{
    const std::string header("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 14);
    struct Case {
        std::string name;
        std::string bytes;
        bool exists;
        int message;
        std::string why; // what a read failure says after the name
    };
    const std::string notMidi = "It  is not a midi file or has an invalid midi file header.";
    const std::string tracks = "It has an unknown or invalid midi file track configuration.";
    std::string flipped = header;
    flipped[2] = char(flipped[2] ^ 0x04);
    const std::vector<Case> cases = {
        {"missing.mid", "", false, kMsgOpenFailed, ""},
        {"text.mid", "plain text, no MIDI at all", true, kMsgReadFailed, notMidi},
        {"empty.mid", "", true, kMsgReadFailed, notMidi},
        {"flipped.mid", flipped + std::string("MTrk\x00\x00\x00\x04\x00\xFF\x2F\x00", 12), true, kMsgReadFailed, notMidi},
        {"twotracks.mid", std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x02\x00\x60", 14), true, kMsgReadFailed, tracks},
        // The one chunk the header announces is not a track.
        {"notrack.mid", header + std::string("XTrk\x00\x00\x00\x04\x00\xFF\x2F\x00", 12), true, kMsgReadFailed, tracks},
        // A note whose data byte is a status byte: the track cannot be decoded.
        {"bad.mid", header + std::string("MTrk\x00\x00\x00\x08\x00\x90\x3C\x90\x00\xFF\x2F\x00", 16), true, kMsgBadData, ""},
    };
    for (const Case& c : cases) {
        const std::string path = c.exists ? Write(c.name, c.bytes) : (m_folder / c.name).string();
        m_host.chosenPath = path;
        m_host.ids.clear();
        // The map is not wanted.
        m_host.answers = {kKepIdNo};
        std::vector<Row> rows;
        bool next = true;
        bool map = true;
        WhenSourceShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
            sheet.GetSourcePage().RunScheduled();
            rows = SourceRows(sheet.GetSourcePage());
            next = sheet.GetButton(ID_WIZNEXT)->isEnabled();
            map = Enabled(sheet.GetSourcePage(), CRynImportMidiPage::kMap);
            EXPECT_TRUE(sheet.PressButton(IDCANCEL));
        });
        m_song->ImportMidi();
        EXPECT_EQ(m_host.ids, std::vector<int>{c.message}) << c.name;
        ASSERT_FALSE(m_host.texts.empty()) << c.name;
        EXPECT_EQ(m_host.texts.front(), c.name);
        if (c.message == kMsgReadFailed) {
            ASSERT_EQ(m_host.texts.size(), 2u) << c.name;
            EXPECT_EQ(m_host.texts[1], c.why) << c.name;
        }
        EXPECT_TRUE(rows.empty()) << c.name;
        EXPECT_FALSE(next) << c.name;
        EXPECT_FALSE(map) << c.name;
        EXPECT_FALSE(m_song->IsModified());
    }
}

// A file whose name has accented letters is named as it reads: on the page, in its tip and in
// the message about what cannot be read.
TEST_F(ImportSourcePageTest, AnAccentedFileNameReadsAsItIsSpelled)
{
    m_host.chosenPath = Write("Caf\xC3\xA9 vide.mid", "plain text, no MIDI at all");
    WhenSourceShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        sheet.GetSourcePage().RunScheduled();
        EXPECT_TRUE(sheet.PressButton(IDCANCEL));
    });
    m_host.ids.clear();
    m_song->ImportMidi();
    EXPECT_EQ(m_host.ids, std::vector<int>{kMsgReadFailed});
    ASSERT_FALSE(m_host.texts.empty());
    EXPECT_EQ(m_host.texts.front(), "Caf\xE9 vide.mid");

    // One unnamed track with one note.
    const std::string path =
        Write("Caf\xC3\xA9.mid", std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x0C\0\x90\x3C\x64\x60\x80\x3C\0\0\xFF\x2F\0", 34));
    m_host.chosenPath = path;
    std::string tip;
    std::string heading;
    WhenSourceShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        CRynImportMidiPage& page = sheet.GetSourcePage();
        page.RunScheduled();
        tip = page.GetDlgItem(CRynImportMidiPage::kFileName)->toolTip().toStdString();
        QTimer::singleShot(0, [&] {
            if (auto* log = dynamic_cast<CKepTextLogDlg*>(QApplication::activeModalWidget())) {
                heading = log->GetHeading();
                log->EndDialog(IDCANCEL);
            }
        });
        KepSendCommand(&page, CRynImportMidiPage::kMap);
        EXPECT_TRUE(sheet.PressButton(IDCANCEL));
    });
    m_song->ImportMidi();
    EXPECT_EQ(tip, path) << "UTF-8 on screen, letter for letter";
    EXPECT_EQ(heading, " " + FileNameToCp1252(path)) << "the log's heading is the program's text";
}

TEST_F(ImportSourcePageTest, ALongPathGivesUpItsFoldersNotTheFilesName)
{
    const std::filesystem::path folder = m_folder / "Sessions 2026" / "Orchestre de chambre de Lausanne"
                                         / "Arrangements pour la saison" / "Versions finales";
    std::filesystem::create_directories(folder);
    // Longer than half the line, shorter than all of it.
    const std::string name = "Nocturne en mi b\xC3\xA9mol majeur, opus 9 no 2 (finale).mid";
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary)
        << std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x0C\0\x90\x3C\x64\x60\x80\x3C\0\0\xFF\x2F\0", 34);
    m_host.chosenPath = path;
    QString shown;
    int room = 0;
    int whole = 0;
    int used = 0;
    WhenSourceShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        CRynImportMidiPage& page = sheet.GetSourcePage();
        page.RunScheduled();
        const auto* label = qobject_cast<QLabel*>(page.GetDlgItem(CRynImportMidiPage::kFileName));
        ASSERT_NE(label, nullptr);
        shown = label->text();
        room = label->width() - 8;
        whole = label->fontMetrics().horizontalAdvance(QString::fromStdString(" " + path + " "));
        used = label->fontMetrics().horizontalAdvance(shown);
        EXPECT_TRUE(sheet.PressButton(IDCANCEL));
    });
    m_song->ImportMidi();
    ASSERT_GT(whole, room) << "the whole path must be too long for the line";
    EXPECT_LE(used, room);
    EXPECT_TRUE(shown.endsWith(QString::fromStdString("/" + name + " "))) << shown.toStdString();
    EXPECT_TRUE(shown.contains("...")) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QString::fromStdString(" " + m_folder.string().substr(0, 4)))) << shown.toStdString();
}

TEST_F(ImportSourcePageTest, NextNeedsACheckedTrackWithAChannelOrLyrics)
{
    m_host.chosenPath = NamedFile();
    std::vector<int> pages;
    WhenSourceShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        CRynImportMidiPage& page = sheet.GetSourcePage();
        KepSendCommand(&page, CRynImportMidiPage::kSelectNone);
        sheet.PressButton(ID_WIZNEXT);
        KepDeliverPosted();
        pages.push_back(sheet.GetActiveIndex());
        // Only the conductor's common row, which holds no lyric.
        auto* list = qobject_cast<QTreeWidget*>(page.GetDlgItem(CRynImportMidiPage::kSources));
        list->topLevelItem(0)->setCheckState(0, Qt::Checked);
        sheet.PressButton(ID_WIZNEXT);
        KepDeliverPosted();
        pages.push_back(sheet.GetActiveIndex());
        KepSendCommand(&page, CRynImportMidiPage::kAutoselect);
        sheet.PressButton(ID_WIZNEXT);
        KepDeliverPosted();
        sheet.GetDestinationPage().RunScheduled();
        pages.push_back(sheet.GetActiveIndex());
        EXPECT_TRUE(sheet.PressButton(IDCANCEL));
    });
    m_song->ImportMidi();
    EXPECT_EQ(pages, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(m_host.ids, (std::vector<int>{kMsgNothingChosen, kMsgNothingChosen}));
}

TEST_F(ImportSourcePageTest, MapEventsAndAnotherFileAreAtHand)
{
    m_host.chosenPath = NamedFile();
    const std::string other = Write("Other.mid", std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 14)
            + std::string("MTrk\x00\x00\x00\x0D\x00\x95\x40\x64\x83\x60\x85\x40\x00\x00\xFF\x2F\x00", 21));
    std::string map;
    std::string events;
    bool viewBefore = true;
    bool viewAfter = false;
    std::vector<Row> rows;
    int revisions[2] = {0, 0};
    WhenSourceShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        CRynImportMidiPage& page = sheet.GetSourcePage();
        map = page.GetMapText();
        events = page.GetEventText(1);
        viewBefore = Enabled(page, CRynImportMidiPage::kViewEvents);
        qobject_cast<QTreeWidget*>(page.GetDlgItem(CRynImportMidiPage::kSources))->topLevelItem(1)->setSelected(true);
        viewAfter = Enabled(page, CRynImportMidiPage::kViewEvents);
        RynSourceSelection selection;
        revisions[0] = page.GetSelection(selection);
        m_host.chosenPath = other;
        KepSendCommand(&page, CRynImportMidiPage::kOpenFile);
        revisions[1] = page.GetSelection(selection);
        rows = SourceRows(page);
        EXPECT_EQ(page.GetFilePath(), other);
        EXPECT_TRUE(sheet.PressButton(IDCANCEL));
    });
    m_song->ImportMidi();
    EXPECT_EQ(map.rfind(std::string(84, '=') + "\r\n", 0), 0u) << map.substr(0, 200);
    EXPECT_NE(map.find("Format=1"), std::string::npos);
    EXPECT_NE(map.find("Piano"), std::string::npos);
    EXPECT_NE(events.find("Piano"), std::string::npos) << events;
    EXPECT_FALSE(viewBefore);
    EXPECT_TRUE(viewAfter);
    EXPECT_GT(revisions[1], revisions[0]);
    // A file of format 0 names its rows by channel alone.
    EXPECT_EQ(rows, (std::vector<Row>{"[x] ch.06|1|0"}));
}

// View Events heads its listing with a blank, the row as the list shows it, and the file.
TEST_F(ImportSourcePageTest, ViewEventsHeadsTheListingWithTheRowAndTheFile)
{
    m_host.chosenPath = NamedFile();
    std::string heading;
    std::string caption;
    std::string row;
    WhenSourceShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        CRynImportMidiPage& page = sheet.GetSourcePage();
        page.RunScheduled();
        auto* list = qobject_cast<QTreeWidget*>(page.GetDlgItem(CRynImportMidiPage::kSources));
        list->topLevelItem(1)->setSelected(true);
        row = list->topLevelItem(1)->text(0).toStdString();
        QTimer::singleShot(0, [&] {
            if (auto* log = dynamic_cast<CKepTextLogDlg*>(QApplication::activeModalWidget())) {
                heading = log->GetHeading();
                caption = log->windowTitle().toStdString();
                log->EndDialog(IDCANCEL);
            }
        });
        KepSendCommand(&page, CRynImportMidiPage::kViewEvents);
        EXPECT_TRUE(sheet.PressButton(IDCANCEL));
    });
    m_song->ImportMidi();
    EXPECT_EQ(caption, "View Midi Events");
    EXPECT_EQ(heading, " " + row + "    (" + NamedFile() + ")");
}

TEST_F(ImportSourcePageTest, BadDataOffersTheMapThatShowsWhereReadingStopped)
{
    const std::string header("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 14);
    m_host.chosenPath = Write("bad.mid", header + std::string("MTrk\x00\x00\x00\x08\x00\x90\x3C\x90\x00\xFF\x2F\x00", 16));
    m_host.answers = {kKepIdYes};
    std::string caption;
    std::string map;
    int rows = -1;
    WhenSourceShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        QTimer::singleShot(0, [&caption, &map] {
            auto* dialog = dynamic_cast<CKepTextLogDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            caption = dialog->windowTitle().toStdString();
            map = dialog->Editor()->toPlainText().toStdString();
            KepSendCommand(dialog, IDCANCEL);
        });
        sheet.GetSourcePage().RunScheduled();
        rows = int(SourceRows(sheet.GetSourcePage()).size());
        EXPECT_TRUE(sheet.PressButton(IDCANCEL));
    });
    m_song->ImportMidi();
    EXPECT_EQ(m_host.ids, std::vector<int>{kMsgBadData});
    EXPECT_EQ(caption, "Midi File Map");
    EXPECT_NE(map.find("**** ERROR"), std::string::npos) << map;
    EXPECT_EQ(rows, 0);
}

// The playing position and the total length stand in the 10-point bold interface font.
TEST_F(ImportSourcePageTest, PositionDisplaysTakeTheLargeBoldFont)
{
    m_host.chosenPath = NamedFile();
    std::vector<KepLogFont> fonts;
    WhenSourceShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        CRynImportMidiPage& page = sheet.GetSourcePage();
        page.RunScheduled();
        for (const int id : {CRynImportMidiPage::kPosition, CRynImportMidiPage::kTotal})
            if (const auto* display = dynamic_cast<const CKepPositionCtrl*>(page.GetDlgItem(id)))
                fonts.push_back(display->GetTextFont());
        sheet.PressButton(IDCANCEL);
    });
    m_song->ImportMidi();
    const KepLogFont large = KepLogFontOf(VrxGetAppFont(true, true));
    ASSERT_EQ(fonts.size(), 2u);
    for (const KepLogFont& font : fonts) {
        EXPECT_EQ(font.faceName, large.faceName);
        EXPECT_EQ(font.height, large.height);
        EXPECT_EQ(font.weight, large.weight);
    }
}

TEST_F(ImportSourcePageTest, PlayButtonsShowPicturesWithTipsAndTheRunningOneLooksPressed)
{
    PlayingApp app;
    ASSERT_TRUE(app.HasMidiOut(false));
    KepSetDocHost(&m_host);  // the test answers the file questions
    m_host.chosenPath = NamedFile();
    WhenSourceShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        CRynImportMidiPage& page = sheet.GetSourcePage();
        page.RunScheduled();
        const std::pair<int, const char*> buttons[] = {{CRynImportMidiPage::kOpenFile, "Open Midi File"},
            {CRynImportMidiPage::kPlayAll, "Play All"}, {CRynImportMidiPage::kPlaySelected, "Play Selected"},
            {CRynImportMidiPage::kPlaySolo, "Play Solo"}};
        for (const auto& [id, tip] : buttons) {
            auto* button = dynamic_cast<CKepButton*>(page.GetDlgItem(id));
            ASSERT_NE(button, nullptr) << id;
            EXPECT_EQ(button->toolTip().toStdString(), tip);
            // The picture is shipped: a missing icon file leaves the button blank.
            EXPECT_TRUE(CKepIconManager().LoadIcon(button->GetImageId(), 0)) << tip;
        }
        QWidget* playAll = page.GetDlgItem(CRynImportMidiPage::kPlayAll);
        ASSERT_TRUE(playAll->isEnabled());
        QTest::mouseClick(playAll, Qt::LeftButton);
        KepDeliverPosted();
        EXPECT_TRUE(PlayingApp::Pressed(page, CRynImportMidiPage::kPlayAll));
        EXPECT_FALSE(PlayingApp::Pressed(page, CRynImportMidiPage::kPlaySolo));
        EXPECT_FALSE(page.GetDlgItem(CRynImportMidiPage::kPlaySolo)->isEnabled());
        // Pressed again, it stops its playback and comes back up.
        QTest::mouseClick(playAll, Qt::LeftButton);
        KepDeliverPosted();
        EXPECT_FALSE(PlayingApp::Pressed(page, CRynImportMidiPage::kPlayAll));
        EXPECT_TRUE(playAll->isEnabled());
        sheet.PressButton(IDCANCEL);
    });
    m_song->ImportMidi();
}

// The position slider takes its keys as a trackbar does: Page Down and Down go forward through
// the file, Page Up and Up go back; Right and Left as they point.
TEST_F(ImportSourcePageTest, SliderKeysSeekForwardWithPageDownAndDown)
{
    PlayingApp app;
    ASSERT_TRUE(app.HasMidiOut(false));
    KepSetDocHost(&m_host);
    // One note held for a minute: room to seek both ways.
    const std::string track("\x00\x90\x3C\x64\xDA\x00\x80\x3C\x00\x00\xFF\x2F\x00", 13);
    m_host.chosenPath = Write("minute.mid", std::string("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14)
                                                + std::string("MTrk\0\0\0\x0D", 8) + track);
    WhenSourceShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        CRynImportMidiPage& page = sheet.GetSourcePage();
        page.RunScheduled();
        auto* slider = qobject_cast<QSlider*>(page.GetDlgItem(CRynImportMidiPage::kSlider));
        ASSERT_NE(slider, nullptr);
        QTest::mouseClick(page.GetDlgItem(CRynImportMidiPage::kPlayAll), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            KepDeliverPosted();
            return slider->isEnabled();
        }));
        const struct {
            Qt::Key key;
            bool forward;
        } cases[] = {{Qt::Key_PageDown, true}, {Qt::Key_PageUp, false}, {Qt::Key_Down, true}, {Qt::Key_Up, false},
                     {Qt::Key_Right, true}, {Qt::Key_Left, false}};
        for (const auto& c : cases) {
            const int before = slider->sliderPosition();
            QTest::keyClick(slider, c.key);
            KepDeliverPosted();
            if (c.forward)
                EXPECT_GT(slider->sliderPosition(), before) << c.key;
            else
                EXPECT_LT(slider->sliderPosition(), before) << c.key;
        }
        sheet.PressButton(IDCANCEL);
    });
    m_song->ImportMidi();
}

// Open Midi File stops the audition before its dialog shows; cancelling the dialog keeps the file.
TEST_F(ImportSourcePageTest, OpeningAnotherFileStopsThePlaybackFirst)
{
    PlayingApp app;
    ASSERT_TRUE(app.HasMidiOut(false));
    KepSetDocHost(&m_host);
    m_host.chosenPath = NamedFile();
    WhenSourceShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        CRynImportMidiPage& page = sheet.GetSourcePage();
        page.RunScheduled();
        const std::vector<Row> rows = SourceRows(page);
        QTest::mouseClick(page.GetDlgItem(CRynImportMidiPage::kPlayAll), Qt::LeftButton);
        KepDeliverPosted();
        ASSERT_TRUE(PlayingApp::Pressed(page, CRynImportMidiPage::kPlayAll));
        m_host.chosenPath.clear();  // the file dialog is cancelled
        QTest::mouseClick(page.GetDlgItem(CRynImportMidiPage::kOpenFile), Qt::LeftButton);
        KepDeliverPosted();
        EXPECT_FALSE(app.IsStreamActive(true));
        EXPECT_FALSE(PlayingApp::Pressed(page, CRynImportMidiPage::kPlayAll));
        EXPECT_FALSE(page.GetDlgItem(CRynImportMidiPage::kSlider)->isEnabled());
        EXPECT_EQ(SourceRows(page), rows);
        EXPECT_EQ(page.GetFilePath(), NamedFile());
        sheet.PressButton(IDCANCEL);
    });
    m_song->ImportMidi();
}

// A seek with the position slider's keys or with the wheel over it goes on playing from the new
// place: the stream that replaces the cancelled one keeps the audition going while it waits for
// the old one to end, and the wheel needs no drag to finish its seek.
TEST_F(ImportSourcePageTest, SeekingWithTheSliderKeysOrWheelPlaysOn)
{
    PlayingApp app;
    ASSERT_TRUE(app.HasMidiOut(false));
    app.SetMainWindowHandle(0x500);  // the program's own streams are those of its main window
    // The service's reports reach the program, as in a running one: the end of a cancelled
    // stream starts the one waiting behind it.
    CKepVrmSink reports;
    Vrm_SetMessageSink(&reports);
    KepSetDocHost(&m_host);
    // A note a beat for half a minute: the audition outlasts the test, wherever it seeks to.
    std::string track;
    for (int beat = 0; beat < 60; ++beat)
        track += std::string("\x00\x90\x3C\x64\x60\x80\x3C\x00", 8);
    track += std::string("\x00\xFF\x2F\x00", 4);
    const uint32_t size = uint32_t(track.size());
    m_host.chosenPath = Write("Long.mid", std::string("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x00\x60", 14) + "MTrk" +
                                              std::string{char(size >> 24), char(size >> 16), char(size >> 8), char(size)} +
                                              track);
    WhenSourceShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        CRynImportMidiPage& page = sheet.GetSourcePage();
        page.RunScheduled();
        QTest::mouseClick(page.GetDlgItem(CRynImportMidiPage::kPlayAll), Qt::LeftButton);
        KepDeliverPosted();
        QWidget* slider = page.GetDlgItem(CRynImportMidiPage::kSlider);
        ASSERT_TRUE(slider->isEnabled());
        const std::function<void()> seeks[] = {
            [slider] { QTest::keyClick(slider, Qt::Key_Right); },
            [slider] {
                QWheelEvent wheel(QPointF(5, 5), slider->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                                  Qt::NoButton, {}, Qt::NoScrollPhase, false);
                QApplication::sendEvent(slider, &wheel);
            }};
        for (size_t i = 0; i < std::size(seeks); ++i) {
            seeks[i]();
            // The position timer looks at the output several times meanwhile.
            EXPECT_TRUE(QTest::qWaitFor([&app] { return app.IsStreamActive(true); }, 2000)) << i;
            QTest::qWait(200);
            EXPECT_TRUE(PlayingApp::Pressed(page, CRynImportMidiPage::kPlayAll)) << i;
            EXPECT_TRUE(slider->isEnabled()) << i;
        }
        sheet.PressButton(IDCANCEL);
    });
    m_song->ImportMidi();
    Vrm_SetMessageSink(nullptr);
}

// Map... reads the file again: one moved away or spoiled since it was listed is told in its
// message, with no empty map window after it.
TEST_F(ImportSourcePageTest, MapOfAFileGoneSinceItWasListedTellsWhy)
{
    std::ifstream in(NamedFile(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    struct Case {
        const char* name;
        bool spoil; // the file is still there but no MIDI file now
        int message;
    };
    for (const Case& test : {Case{"gone", false, kMsgOpenFailed}, Case{"spoiled", true, kMsgReadFailed}}) {
        SCOPED_TRACE(test.name);
        m_host.ids.clear();
        const std::string path = Write(std::string(test.name) + ".mid", bytes);
        m_host.chosenPath = path;
        bool logShown = false;
        int rows = 0;
        WhenSourceShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
            CRynImportMidiPage& page = sheet.GetSourcePage();
            page.RunScheduled();
            if (test.spoil)
                Write(std::string(test.name) + ".mid", "not a MIDI file");
            else
                std::filesystem::remove(path);
            QTimer::singleShot(0, [&logShown] {
                if (auto* log = dynamic_cast<CKepTextLogDlg*>(QApplication::activeModalWidget())) {
                    logShown = true;
                    log->EndDialog(IDCANCEL);
                }
            });
            KepSendCommand(&page, CRynImportMidiPage::kMap);
            QApplication::processEvents();
            rows = int(SourceRows(page).size());
            EXPECT_TRUE(sheet.PressButton(IDCANCEL));
        });
        m_song->ImportMidi();
        EXPECT_EQ(m_host.ids, std::vector<int>{test.message});
        EXPECT_FALSE(logShown);
        // The tracks already listed stay as they were.
        EXPECT_EQ(rows, 6);
    }
}
