// The Import Midi and Exchange Tracks wizards with chord extraction, stepped through as a
// user would: a melody of block chords sent to the Rhythm track comes back as the song's
// chords and rhythm.
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/controls/KepTextLogDlg.h"
#include "framework/windows/KepWindowServices.h"
#include "app/shell/HelpManager.h"
#include "music/songdialogs/RynExchangeSheet.h"
#include "music/songdialogs/RynImportOptionsDlg.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/songdialogs/RynImportChordPage.h"
#include "music/songdialogs/RynImportPreviewPage.h"
#include "music/songdialogs/RynImportSheet.h"
#include "music/songdialogs/RynSongDialogSet.h"
#include "music/songdialogs/RynTrackKeys.h"
#include "music/songdialogs/RynWizardFormulas.h"

#include "music/document/RynCreditSettings.h"
#include "music/document/RynSong.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/tracks/RynChordArray.h"
#include "framework/controls/KepDrawItem.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/gdi/KepRecordingDC.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/UiDefs.h"
#include "tests/music/document/SongCommandFixture.h"
#include "tests/music/songdialogs/PlayingApp.h"
#include "tests/support/TestData.h"

#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <map>
#include <functional>

namespace {

using namespace songcommands;

// Track keys are compared by their low 16 bits throughout these tests. A destination key can carry
// a partner in its high word: the Rhythm destination is 0x01000200, so key & 0xFFFF gives 0x0200
// and key >> 16 gives the Chords track it follows. Comparing a whole destination key with one of
// these constants would miss the Rhythm track.
constexpr uint16_t kChordTrack = 0x0100;
constexpr uint16_t kRhythmTrack = 0x0200;
constexpr uint16_t kMelodyTrack = 0x0400;
// MIDI pitches, one inner list per bar. Four chords of three notes make twelve notes, the number
// the undo check at the end of the exchange test relies on, so a change here has to be carried
// over there and to kChordNames.
const std::vector<std::vector<int>> kProgression = {{60, 64, 67}, {55, 59, 62}, {57, 60, 64}, {53, 57, 60}};
// The trailing space belongs to the expected text, because ChordNames puts a space after every
// name, the last included.
const std::string kChordNames = "Cmaj Gmaj Am Fmaj ";

// Queues a step to run inside the wizard's own modal loop. It has to be called before ImportMidi
// or ExchangeTracks, since those do not return until the wizard closes. The steps capture locals
// of the test by reference, which holds because the wizard opens and closes within the same test
// body. A step must close its wizard by Finish or Cancel, or the test stays in that call.
template <class Window>
void WhenWizardShown(std::function<void(Window&)> step)
{
    // A zero timer fires once an event loop runs, which here is the loop of the modal window
    // opened right after. The step is copied into the lambda, as the parameter is gone by then.
    QTimer::singleShot(0, [step] {
        auto* window = dynamic_cast<Window*>(QApplication::activeModalWidget());
        ASSERT_NE(window, nullptr);
        // Work the window posted to itself while opening is delivered first, so the step meets the
        // wizard in its settled state.
        KepDeliverPosted();
        step(*window);
    });
}

// Presses a wizard button and brings the page it leads to up to date. The chord page is
// deliberately not run here: tests call its RunScheduled themselves, and the first import test
// checks that the page is busy before that call. The sheet object must still exist after Finish or
// Cancel, because its active page is read afterwards.
void PressSheetButton(KepSheetWnd& sheet, int button)
{
    EXPECT_TRUE(sheet.PressButton(button));
    // Delivered before the active page is read, so that what follows acts on the page the button
    // led to.
    KepDeliverPosted();
    // What the import pages build runs on their timer once they have been drawn.
    if (auto* destinations = dynamic_cast<CRynImportSectionPage*>(sheet.GetActivePage()))
        destinations->RunScheduled();
    // On a page of another type the cast gives null and nothing is run, which lets the same helper
    // serve the import and the exchange wizard.
    if (auto* preview = dynamic_cast<CRynImportPreviewPage*>(sheet.GetActivePage()))
        preview->RunScheduled();
}

// Appends a MIDI variable-length number: seven bits per byte, highest group first, the top bit set
// on every byte but the last. For 1920 the low seven bits are 0, and 1920 >> 7 is 15, so the
// result is 0x8F 0x00. Zero still yields one zero byte, which a delta time needs.
void AppendVarLength(std::string& out, uint32_t value)
{
    std::string bytes(1, char(value & 0x7F));
    // Groups come off the low end, so each is inserted in front. The first byte, made above, stays
    // last and is the one without the continuation bit.
    while ((value >>= 7) != 0)
        bytes.insert(bytes.begin(), char(0x80 | (value & 0x7F)));
    out += bytes;
}

// A format-0 file at 480 ticks per quarter: a bar of 4/4 for each chord of the progression,
// its notes struck together and held for the bar.
std::string BlockChordFile()
{
    std::string track;
    // The explicit length is required: the data starts with a zero byte, and a string built from
    // the literal alone would end there and be empty. The same goes for the other literals with
    // zero bytes below.
    track += std::string("\x00\xFF\x58\x04\x04\x02\x18\x08", 8);
    // The tempo event gives 0x07A120, or 500000 microseconds, to the quarter note, so a 4/4 bar
    // lasts two seconds.
    track += std::string("\x00\xFF\x51\x03\x07\xA1\x20", 7);
    track += std::string("\x00\xC0\x00", 3);
    for (const std::vector<int>& chord : kProgression) {
        // Every note-on has a delta of 0, so the notes of a chord start on the same tick. The
        // braces build the string from a list of characters, which keeps the leading zero byte.
        for (const int pitch : chord)
            track += std::string{'\0', char(0x90), char(pitch), char(100)};
        // The wait of a bar sits on the first note-off alone, 4 * 480 = 1920 ticks, and the others
        // follow at 0. With 1920 on each of them, a three-note chord would stretch over three
        // bars.
        for (size_t i = 0; i < chord.size(); ++i) {
            AppendVarLength(track, i == 0 ? 1920 : 0);
            track += std::string{char(0x80), char(chord[i]), char(0)};
        }
    }
    track += std::string("\x00\xFF\x2F\x00", 4);
    // Fourteen bytes: the four-letter tag, a four-byte length of 6, then format 0, one track and
    // the division 0x01E0, which is 480.
    std::string file("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 14);
    file += "MTrk";
    // Taken after the end-of-track event is appended, since the chunk length counts that event
    // too. For the progression it is 18 bytes of setup, 4 * 25 for the chords and 4 for the end,
    // 122 in all.
    const uint32_t size = uint32_t(track.size());
    // MIDI lengths are big-endian, so the highest byte goes first, and each cast keeps the low
    // eight bits of its shift. A size of 122 gives 0, 0, 0, 0x7A.
    file += std::string{char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
    return file + track;
}

// A format-0 file of one bar per part, every part on its own channel, its notes struck
// together at the bar's start and held for the bar.
std::string PartsFile(const std::vector<std::pair<int, std::vector<int>>>& parts)
{
    // Unlike BlockChordFile, this track carries no tempo event, so the MIDI default of 120 quarter
    // notes a minute applies.
    std::string track;
    track += std::string("\x00\xFF\x58\x04\x04\x02\x18\x08", 8);
    // The channel is merged into the low four bits of the status byte, so it has to lie in 0 to
    // 15. Channel 9 gives 0x99 for a note-on and, further down, 0x89 for the note-off.
    for (const auto& [channel, pitches] : parts)
        for (const int pitch : pitches)
            track += std::string{'\0', char(0x90 | channel), char(pitch), char(100)};
    // The flag spans all parts, not one part each: a single wait of 1920 ticks precedes the very
    // first note-off, and every later one has a delta of 0. Reset per part, it would let the
    // second part sound for two bars and the third for three.
    bool first = true;
    for (const auto& [channel, pitches] : parts)
        for (const int pitch : pitches) {
            AppendVarLength(track, first ? 1920 : 0);
            first = false;
            track += std::string{char(0x80 | channel), char(pitch), char(0)};
        }
    track += std::string("\x00\xFF\x2F\x00", 4);
    std::string file("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xE0", 14);
    file += "MTrk";
    const uint32_t size = uint32_t(track.size());
    file += std::string{char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
    return file + track;
}

// The chords of a chord track, one name each, from its first segment on.
std::string ChordNames(const CRynSection& section)
{
    // The first chord track, whichever its index.
    int track = KEP_NONE;
    // Counting down and overwriting leaves the lowest matching index in track. Kinds are compared
    // instead of whole ids, so a chord track whose id differs from kChordTrack within its kind is
    // found as well.
    for (int t = section.GetTrackCount() - 1; t >= 0; --t)
        if (RynTrackKind(section.GetTrackId(t)) == RynTrackKind(kChordTrack))
            track = t;
    // Failures come back as text, so a comparison with kChordNames reports what was wrong instead
    // of stopping on a null pointer.
    if (track == KEP_NONE)
        return "no chord track";
    const auto* chords = dynamic_cast<const CRynChordArray*>(section.GetTrackArray(track));
    if (chords == nullptr)
        return "not a chord track";
    const CRynFormulaSettings& types = RynWizardFormulas(true);
    std::string names;
    for (int i = 0; i < chords->GetCount(); ++i) {
        // A pattern of 0 stands for no chord and adds nothing to the text. Empty segments
        // therefore cannot be told from missing ones in the result: it proves the order of the
        // chords, not the bars they stand in.
        const uint32_t pattern = chords->GetAt(i)->GetPattern();
        if (pattern != 0)
            names += types.FormatChordSymbol(pattern, 4256, true) + " ";
    }
    return names;
}

// Fixture for the wizard tests. It adds the dialog resources and the dialog set to the song
// command fixture, and offers helpers that prepare a song for the Exchange Tracks wizard.
class ChordWizardsTest : public SongCommandTest {
protected:
    void SetUp() override
    {
        SongCommandTest::SetUp();
        // The dialogs are found relative to the test data folder, so the wizards are built from
        // the application's own resources and not from copies.
        KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
        // The song receives the address of the member, not a copy, so m_dialogs has to be alive
        // whenever a test opens a wizard.
        CRynSong::SetDialogs(&m_dialogs);
    }
    // Block chords in the song's melody track, a bar each.
    void WriteBlockChords()
    {
        // The section is edited directly and not through a wizard, so the song holds its chords
        // before any exchange starts.
        CRynSection& section = Section();
        const int melody = section.FindTrack(kMelodyTrack);
        ASSERT_NE(melody, KEP_NONE);
        // Four quarters to the bar, which fits a song in 4/4. It is the length of each note and
        // not its position, which comes from the cell below.
        const int32_t bar = section.GetTicksPerQuarter() * 4;
        for (size_t b = 0; b < kProgression.size(); ++b) {
            const RynCell at = section.CellAtBar(melody, int(b), false);
            // Insert takes a position within the segment, while the ranges count from a common
            // start. If a segment covers several bars, the difference moves the notes to their own
            // bar: with bars of 1920 ticks and a segment starting at bar 0, bar 2 gets offset
            // 3840. For a segment of one bar it is 0.
            const int32_t offset = section.GetCellRange(at).first - section.GetSegmentRange(melody, at.segment).first;
            // The notes go into a fresh segment filled from the present one, which then replaces
            // it. Copying first keeps what an earlier round of the loop put into the same segment.
            std::unique_ptr<CRynSegment> cell = section.GetTrackArray(melody)->CreateSegment();
            cell->Copy(*section.GetSegment(melody, at.segment), true);
            cell->SetFillMode(CRynSegment::kFillEvents);
            CRynSegmentEvent e;
            for (const int pitch : kProgression[b])
                cell->Insert(offset, e.MakeNote(bar, pitch, 100), false);
            // The edited copy has no effect on the song until it is stored here.
            section.SetSegment(melody, at.segment, *cell);
        }
    }
    // Sends the melody track to the Rhythm track on the Select Destinations page.
    static void SendMelodyToRhythm(CRynExchangeSheet& sheet)
    {
        // The row and the destination key are looked up in the page itself, because SetDestination
        // wants the row number and the full key with its partner word, neither of which the
        // constants give. It has to run while the wizard is still on its first step, before Next.
        CRynExchangePage& page = sheet.GetDestinationPage();
        int row = -1;
        uint32_t rhythmKey = 0;
        for (int r = 0; r < page.GetRowCount(); ++r) {
            if ((page.GetRowKey(r) & 0xFFFF) == kMelodyTrack)
                row = r;
            if ((page.GetRowKey(r) & 0xFFFF) == kRhythmTrack)
                rhythmKey = page.GetRowKey(r);
        }
        // An assertion that fails here leaves this helper alone, and the calling step goes on. The
        // same holds for the steps themselves: they leave their lambda, not the test, which is why
        // outcomes are checked again after the wizard has closed.
        ASSERT_GE(row, 0);
        ASSERT_TRUE(page.SetDestination(row, rhythmKey));
    }
    CRynSongDialogSet m_dialogs;
};

// The wizards' grids lay their bars out on one line and keep no room for the song's title.
bool OneLineWithoutHeading(const CRynSectionCtrl& grid)
{
    // HasSection is asked first, so the line and banner checks count only for a grid that has
    // something to draw. A banner height of 0 or less means no room is kept for the title.
    const CRynSectionDrawer& drawer = grid.GetDrawer();
    return drawer.HasSection() && !drawer.IsMultiLine() && drawer.GetLineCount() == 1
           && drawer.GetBannerRect().Height() <= 0;
}

// Drives the import from file to finished song. The checks within the step look at the wizard
// while it is open; what the step stores in captions, dropped and optionsOffered is checked after
// ImportMidi has returned, together with the song itself. Those later checks also fail if the step
// stopped half-way.
TEST_F(ChordWizardsTest, ImportSendsAMelodyToTheRhythmTrackAndGetsItsChords)
{
    const std::string path = (m_folder / "Four Chords.mid").string();
    {
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // on disk before the import reads it.
        std::ofstream(path, std::ios::binary) << BlockChordFile();
    }
    // The file's name matters as well as its path: its stem, Four Chords, is expected as the
    // song's title at the end.
    m_host.chosenPath = path;
    std::vector<std::string> captions;
    int dropped = -1;
    bool optionsOffered = false;
    WhenWizardShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        PressSheetButton(sheet, ID_WIZNEXT);
        CRynImportSectionPage& destinations = sheet.GetDestinationPage();
        ASSERT_EQ(destinations.GetRowCount(), 1);
        uint32_t rhythmKey = 0;
        // The full key comes from the song's own track layout, so the test compares with what the
        // page can really offer and checks the partner word separately.
        for (const RynLayoutTrack& track : RynLayoutTracks(m_song->GetSongSettings()))
            if ((track.key & 0xFFFF) == kRhythmTrack)
                rhythmKey = track.key;
        EXPECT_EQ(rhythmKey >> 16, kChordTrack) << "the rhythm goes with the chord track it follows";
        EXPECT_EQ(destinations.GetDestination(0), rhythmKey) << "a track of chords goes to the Rhythm track";
        ASSERT_NE(sheet.GetChordPage(), nullptr) << "a track that goes to the Rhythm track brings the chord step";
        EXPECT_EQ(sheet.GetPageCount(), 4);
        // Taking it back drops the step; giving it again brings it back.
        destinations.SetDestination(0, kMelodyTrack);
        // The chord page exists just as long as some track goes to the Rhythm track, and the page
        // count follows: 4 with it, 3 without. A pointer to the page must not be kept across a
        // change of destination, so it is fetched anew after this.
        EXPECT_EQ(sheet.GetChordPage(), nullptr);
        EXPECT_EQ(sheet.GetPageCount(), 3);
        destinations.SetDestination(0, rhythmKey);
        PressSheetButton(sheet, ID_WIZNEXT);
        captions.push_back(sheet.windowTitle().toStdString());
        CRynImportChordPage& chords = *sheet.GetChordPage();
        // PressSheetButton leaves this page's scheduled work undone, so the extraction is still
        // pending here and -1 refuses the step. Running it first would make this check pointless.
        EXPECT_EQ(chords.OnWizardNext(), -1) << "busy until the extraction has run";
        chords.RunScheduled();
        EXPECT_TRUE(OneLineWithoutHeading(*chords.GetGrid())) << "the extracted chords, as the step before shows its tracks";
        // Read while the page is there and compared after the import. Zero is right for this file,
        // as its triads stay within the number of chord tones the extraction takes.
        dropped = chords.GetDroppedNotes();
        ASSERT_NE(chords.GetResultSection(), nullptr);
        EXPECT_EQ(ChordNames(*chords.GetResultSection()), kChordNames);
        // The options offer the extraction's own choice of chord tones; Cancel changes nothing.
        QTimer::singleShot(0, [&optionsOffered] {
            // The handler is queued before the command below, because the options dialog is modal
            // and the command does not return until it closes.
            auto* dialog = dynamic_cast<CRynImportOptionsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            CKepPropGridCtrl* grid = dialog->GetGrid();
            ASSERT_NE(grid, nullptr);
            optionsOffered = grid->GetValueText(grid->FindRow(CRynImportOptionsDlg::kChordTones)) == "3";
            // Cancel both ends the modal dialog and sets up the next check: no new extraction may
            // be pending, so the page must not be busy.
            KepSendCommand(dialog, IDCANCEL);
        });
        KepSendCommand(&chords, CRynImportChordPage::kOptions);
        EXPECT_FALSE(chords.IsBusy());
        PressSheetButton(sheet, ID_WIZNEXT);
        captions.push_back(sheet.windowTitle().toStdString());
        EXPECT_EQ(ChordNames(*sheet.GetSection()), kChordNames) << "the preview takes the extracted chords";
        ASSERT_NE(sheet.GetPreviewPage().GetGrid(), nullptr);
        EXPECT_TRUE(OneLineWithoutHeading(*sheet.GetPreviewPage().GetGrid()));
        PressSheetButton(sheet, ID_WIZFINISH);
    });
    m_song->ImportMidi();

    EXPECT_EQ(captions, (std::vector<std::string>{"Import Midi  -  Step 3 of 4  -  Extract Chord Rhythm",
                                                  "Import Midi  -  Step 4 of 4  -  Preview Song"}));
    EXPECT_EQ(dropped, 0);
    EXPECT_TRUE(optionsOffered);
    EXPECT_EQ(m_song->GetCredits().GetTitle(), "Four Chords");
    EXPECT_EQ(ChordNames(Section()), kChordNames);
    const int rhythm = Section().FindTrack(kRhythmTrack);
    ASSERT_NE(rhythm, KEP_NONE);
    // Events are summed over all segments of the Rhythm track, because the track may be split into
    // any number of them. At least 4 is asked for, one per chord, which leaves the extraction free
    // to write more.
    int hits = 0;
    for (int s = 0; s < Section().GetSegmentCount(rhythm); ++s)
        hits += Section().GetSegment(rhythm, s)->GetCount();
    EXPECT_GE(hits, 4) << "a hit where each chord was struck";
}

// The extraction step opens with the focus on its grid; Enter there plays the cursor's cell
// through the output (the preview has no metronome) and leaves the wizard on its step. Escape
// while the chord rhythm plays stops the playback and keeps the wizard; the next one cancels it.
TEST_F(ChordWizardsTest, EnterOnTheExtractedChordsGridPlaysTheCursorCell)
{
    // Declared before the wizard runs and kept to the end of the test, since the step asks it
    // whether a stream is active.
    PlayingApp app;
    ASSERT_TRUE(app.HasMidiOut(false));
    KepSetDocHost(&m_host);
    const std::string path = (m_folder / "Four Chords.mid").string();
    {
        std::ofstream(path, std::ios::binary) << BlockChordFile();
    }
    m_host.chosenPath = path;
    bool gridFocused = false;
    bool started = false;
    bool cancelled = false;
    bool keptWhilePlaying = false;
    bool stopped = false;
    int step = -1;
    WhenWizardShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        PressSheetButton(sheet, ID_WIZNEXT);
        PressSheetButton(sheet, ID_WIZNEXT);
        ASSERT_NE(sheet.GetChordPage(), nullptr);
        CRynImportChordPage& chords = *sheet.GetChordPage();
        chords.RunScheduled();
        // Taken before any key or click is sent, because the mouse click on the play button
        // further down can move the focus.
        gridFocused = sheet.focusWidget() == chords.GetGrid();
        QTest::keyClick(chords.GetGrid(), Qt::Key_Return);
        KepDeliverPosted();
        started = app.IsStreamActive(false);
        // Return could also have pressed the wizard's default button. The index, counted from 0,
        // must still be 2, the third step.
        step = sheet.GetActiveIndex();
        QTest::mouseClick(chords.GetDlgItem(CRynImportChordPage::kPlayChords), Qt::LeftButton);
        QWidget* stop = chords.GetDlgItem(CRynImportChordPage::kStop);
        // The Stop button's enabled state serves as the sign that playback runs. Posted messages
        // are delivered on every poll, so that the page can update the button while the test
        // waits.
        EXPECT_TRUE(QTest::qWaitFor([stop] {
            KepDeliverPosted();
            return stop->isEnabled();
        }, 30000)) << "the chord rhythm plays";
        QTest::keyClick(chords.GetGrid(), Qt::Key_Escape);
        KepDeliverPosted();
        keptWhilePlaying = sheet.isVisible();
        // If the first Escape has closed the wizard, the remaining keys would go to a window that
        // is gone, so the step ends and the check after ImportMidi reports it.
        if (!keptWhilePlaying)
            return;
        // The second Escape has to wait until playback has really ended. Sent earlier, it could be
        // taken as another request to stop and would not show that Escape cancels an idle wizard.
        stopped = QTest::qWaitFor([stop] {
            KepDeliverPosted();
            return !stop->isEnabled();
        }, 30000);
        QTest::keyClick(chords.GetGrid(), Qt::Key_Escape);
        KepDeliverPosted();
        cancelled = !sheet.isVisible();
        // Closes the wizard by its button when Escape did not, so that ImportMidi returns and the
        // test fails instead of hanging.
        if (!cancelled)
            PressSheetButton(sheet, IDCANCEL);
    });
    m_song->ImportMidi();
    EXPECT_TRUE(gridFocused);
    EXPECT_TRUE(started);
    EXPECT_EQ(step, 2);
    EXPECT_TRUE(keptWhilePlaying) << "Escape while it plays stops the playback, not the import";
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(cancelled);
}

// Cancel stops a cell still sounding from its audition along with the wizard, here the
// Exchange Tracks wizard, whose first page plays nothing itself.
TEST_F(ChordWizardsTest, CancelSilencesACellAudition)
{
    PlayingApp app;
    ASSERT_TRUE(app.HasMidiOut(false));
    app.SetMainWindowHandle(0x500); // the program's own streams are told from others' by it
    WriteBlockChords();
    bool auditioning = false;
    WhenWizardShown<CRynExchangeSheet>([&](CRynExchangeSheet& sheet) {
        // Without a track going to the Rhythm track there is no chord step, and so no grid to
        // audition from.
        SendMelodyToRhythm(sheet);
        PressSheetButton(sheet, ID_WIZNEXT);
        ASSERT_NE(sheet.GetChordPage(), nullptr);
        CRynImportChordPage& chords = *sheet.GetChordPage();
        chords.RunScheduled();
        QTest::keyClick(chords.GetGrid(), Qt::Key_Return);
        KepDeliverPosted();
        // Recorded while the wizard is open. Without it the final check would also pass if nothing
        // had ever sounded.
        auditioning = app.IsStreamActive(false);
        PressSheetButton(sheet, IDCANCEL);
    });
    // A cancelled exchange returns false, while the finished one in the last test returns true.
    EXPECT_FALSE(m_song->ExchangeTracks());
    EXPECT_TRUE(auditioning);
    // The cell lasts a bar of two seconds: cut short, not played out.
    EXPECT_FALSE(app.IsStreamActive(false)) << "the audition goes with the wizard";
}

// Walked by keys, the grids of the extraction and preview steps let Tab and Shift+Tab go on to
// the wizard's other controls, the cursor cell staying put; Tab from the preview's grid reaches
// Finish, and Enter there makes the song.
TEST_F(ChordWizardsTest, AKeyboardUserTabsFromTheImportGridsOnToFinish)
{
    const std::string path = (m_folder / "Four Chords.mid").string();
    {
        std::ofstream(path, std::ios::binary) << BlockChordFile();
    }
    m_host.chosenPath = path;
    // Outcomes of one grid's walk. They start as false, so a step that ends early shows up as a
    // failure in the loop after the import.
    struct Walk {
        bool started = false;
        bool leftByTab = false;
        bool backByShiftTab = false;
        bool cursorKept = false;
    };
    Walk walks[2];
    // Walks one grid and notes the outcome without asserting, so the same walk serves the
    // extraction grid and the preview grid.
    const auto walk = [](KepSheetWnd& sheet, CRynSectionCtrl& grid, Walk& result) {
        grid.setFocus();
        result.started = sheet.focusWidget() == &grid;
        // Taken before Tab is pressed: a grid that used Tab to move its cursor would differ from
        // this value at the end, even if the focus had come back.
        const RynCell cursor = grid.GetCursor();
        QTest::keyClick(&grid, Qt::Key_Tab);
        // Leaving the grid is not enough. The focus must also land on a control inside the wizard.
        result.leftByTab = sheet.focusWidget() != &grid && sheet.isAncestorOf(sheet.focusWidget());
        // Sent to the control that now has the focus, as a keyboard user's key would be, and not
        // to the grid.
        QTest::keyClick(sheet.focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        result.backByShiftTab = sheet.focusWidget() == &grid;
        result.cursorKept = grid.GetCursor() == cursor;
    };
    bool finishReached = false;
    bool finished = false;
    WhenWizardShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        PressSheetButton(sheet, ID_WIZNEXT);
        PressSheetButton(sheet, ID_WIZNEXT);
        ASSERT_NE(sheet.GetChordPage(), nullptr);
        sheet.GetChordPage()->RunScheduled();
        walk(sheet, *sheet.GetChordPage()->GetGrid(), walks[0]);
        PressSheetButton(sheet, ID_WIZNEXT);
        CRynSectionCtrl& grid = *sheet.GetPreviewPage().GetGrid();
        walk(sheet, grid, walks[1]);
        QPushButton* finish = sheet.GetButton(ID_WIZFINISH);
        grid.setFocus();
        // The limit of 12 ends the loop if the tab order goes round without meeting Finish. In
        // that case the check on finishReached fails.
        for (int i = 0; i < 12 && sheet.focusWidget() != finish; ++i)
            QTest::keyClick(sheet.focusWidget(), Qt::Key_Tab);
        // The null test matters: with no Finish button and no focused control, both pointers would
        // be null and compare equal.
        finishReached = finish != nullptr && sheet.focusWidget() == finish;
        if (finishReached) {
            QTest::keyClick(finish, Qt::Key_Return);
            KepDeliverPosted();
        }
        // Finish closes the wizard, so a sheet that is no longer visible tells that Return was
        // taken as a press of the button.
        finished = !sheet.isVisible();
        if (!finished)
            PressSheetButton(sheet, IDCANCEL);
    });
    m_song->ImportMidi();
    for (const Walk& result : walks) {
        EXPECT_TRUE(result.started);
        EXPECT_TRUE(result.leftByTab);
        EXPECT_TRUE(result.backByShiftTab);
        EXPECT_TRUE(result.cursorKept);
    }
    EXPECT_TRUE(finishReached) << "Tab from the grid goes on to Finish";
    EXPECT_TRUE(finished);
    EXPECT_EQ(ChordNames(Section()), kChordNames) << "Enter on Finish makes the song";
}

// The grids of the wizard run none of the song's commands: the right button's menu shows them
// greyed, and nothing reaches the song behind the wizard.
TEST_F(ChordWizardsTest, TheImportGridsMenuOffersNoCommandItCannotRun)
{
    const std::string path = (m_folder / "Four Chords.mid").string();
    {
        std::ofstream(path, std::ios::binary) << BlockChordFile();
    }
    m_host.chosenPath = path;
    int items = 0;
    int enabled = 0;
    WhenWizardShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        PressSheetButton(sheet, ID_WIZNEXT);
        PressSheetButton(sheet, ID_WIZNEXT);
        ASSERT_NE(sheet.GetChordPage(), nullptr);
        sheet.GetChordPage()->RunScheduled();
        PressSheetButton(sheet, ID_WIZNEXT);
        CRynSectionCtrl& grid = *sheet.GetPreviewPage().GetGrid();
        const KepRect cell = grid.GetDrawer().GetSegmentCellRect(grid.GetCursor());
        // The cell rectangle is in the drawer's coordinates and the click in the widget's, so the
        // scroll position is taken off. A cell from 100 to 300 in a grid scrolled by 50 is clicked
        // at 200 - 50 = 150.
        const QPoint at((cell.left + cell.right) / 2 - grid.GetScrollX(), (cell.top + cell.bottom) / 2 - grid.GetScrollY());
        // A popup menu can hold the click until it closes, so code after the click would come too
        // late to look at it. The timer inspects and closes the menu from within that wait.
        auto* poll = new QTimer(&sheet);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // The popup may not be up at the first tick. The timer then tries again 10
            // milliseconds later.
            if (menu == nullptr)
                return;
            for (const QAction* action : menu->actions()) {
                if (action->isSeparator())
                    continue;
                ++items;
                enabled += action->isEnabled() ? 1 : 0;
            }
            // Stopped before the menu closes, so a second tick cannot count the same entries
            // again.
            poll->stop();
            menu->close();
        });
        poll->start(10);
        QTest::mouseClick(&grid, Qt::RightButton, Qt::NoModifier, at);
        // Ends the polling also when no menu came up, before other steps could open a popup of
        // their own.
        poll->stop();
        KepDeliverPosted();
        PressSheetButton(sheet, IDCANCEL);
    });
    m_song->ImportMidi();
    // The count proves that the menu did appear. Without it, zero enabled entries would also be
    // the result of no menu at all.
    EXPECT_EQ(items, 9);
    EXPECT_EQ(enabled, 0);
}

// The extraction log names its notes as the note-naming options say, as the import log does:
// with the octave numbering switched, the same extraction lists its notes an octave apart.
TEST_F(ChordWizardsTest, TheExtractionLogNamesNotesByTheOptions)
{
    KepSetDocHost(&m_host);
    const std::string path = (m_folder / "Four Chords.mid").string();
    {
        // More notes at once than the extraction takes as chord tones: it drops some and lists them.
        std::ofstream(path, std::ios::binary) << PartsFile({{0, {48, 60, 64, 67, 71, 74, 77, 81}}});
    }
    m_host.chosenPath = path;
    std::vector<std::string> logs;
    WhenWizardShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        PressSheetButton(sheet, ID_WIZNEXT);
        PressSheetButton(sheet, ID_WIZNEXT);
        ASSERT_NE(sheet.GetChordPage(), nullptr);
        CRynImportChordPage& chords = *sheet.GetChordPage();
        chords.RunScheduled();
        // The log is opened twice on the same extraction, with RunScheduled called just once
        // before. A difference can therefore only come from the option read when the log is made
        // or shown.
        for (const int lowerOctave : {0, 1}) {
            m_host.items[212] = lowerOctave;
            // Queued anew for each round, as a single shot serves one window, and before the
            // command, which returns once the log is closed.
            QTimer::singleShot(0, [&logs] {
                auto* dialog = dynamic_cast<CKepTextLogDlg*>(QApplication::activeModalWidget());
                ASSERT_NE(dialog, nullptr);
                logs.push_back(dialog->Editor()->toPlainText().toStdString());
                KepSendCommand(dialog, IDCANCEL);
            });
            KepSendCommand(&chords, CRynImportChordPage::kLog);
        }
        PressSheetButton(sheet, IDCANCEL);
    });
    m_song->ImportMidi();
    // Fatal, because the next line indexes both entries and would read past the end if a log
    // window had not opened.
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_NE(logs[0], logs[1]) << "the octave numbering reaches the log:\n" << logs[0];
}

// Each log window of the wizard opens the help page of its own log, not the page's under it:
// the event listing, the file map, the import log and the chord extraction log.
TEST_F(ChordWizardsTest, EachLogsHelpOpensThatLogsPage)
{
    KepSetDocHost(&m_host);
    const std::string path = (m_folder / "Four Chords.mid").string();
    {
        std::ofstream(path, std::ios::binary) << PartsFile({{0, {48, 60, 64, 67}}});
    }
    m_host.chosenPath = path;
    CHelpManager help("Kestrova");
    // A reference to the shared services, so the assignments below take effect for the whole
    // program, while the line after keeps a real copy to put back.
    KepWindowServices& services = KepGetWindowServices();
    const KepWindowServices saved = services;
    // Both replacements refer to locals of this test. Topic numbers still come from the help
    // manager, but showing one merely records it, so no help window opens.
    services.getHelpTopic = [&help](uint32_t id, uint16_t sub) { return help.GetDialogTopic(id, sub); };
    std::vector<uint32_t> topics;
    services.showHelpTopic = [&topics](uint32_t topic) { topics.push_back(topic); };
    // Prepares for exactly one log window. It has to be called before each command that opens a
    // log, because the command blocks until that window is closed.
    const auto pressHelpInTheLog = [] {
        QTimer::singleShot(0, [] {
            auto* log = dynamic_cast<CKepTextLogDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(log, nullptr);
            // Help is asked for first and Cancel sent second, since the topic has to be taken
            // while the log is the window in charge.
            KepSendMessage(log, WM_COMMANDHELP);
            KepSendCommand(log, IDCANCEL);
        });
    };
    WhenWizardShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        CRynImportMidiPage& source = sheet.GetSourcePage();
        // PressSheetButton has not been used yet, and it would not run this page's work anyway, so
        // the source list is filled here before its rows are read.
        source.RunScheduled();
        auto* rows = qobject_cast<QTreeWidget*>(source.GetDlgItem(CRynImportMidiPage::kSources));
        ASSERT_NE(rows, nullptr);
        ASSERT_GT(rows->topLevelItemCount(), 0);
        // The event listing and the file map are asked for with a source selected, here the first
        // one.
        rows->topLevelItem(0)->setSelected(true);
        pressHelpInTheLog();
        KepSendCommand(&source, CRynImportMidiPage::kViewEvents);
        pressHelpInTheLog();
        KepSendCommand(&source, CRynImportMidiPage::kMap);
        PressSheetButton(sheet, ID_WIZNEXT);
        CRynImportSectionPage& destinations = sheet.GetDestinationPage();
        destinations.RunScheduled();
        pressHelpInTheLog();
        KepSendCommand(&destinations, CRynImportSectionPage::kLog);
        PressSheetButton(sheet, ID_WIZNEXT);
        ASSERT_NE(sheet.GetChordPage(), nullptr);
        sheet.GetChordPage()->RunScheduled();
        pressHelpInTheLog();
        KepSendCommand(sheet.GetChordPage(), CRynImportChordPage::kLog);
        PressSheetButton(sheet, IDCANCEL);
    });
    m_song->ImportMidi();
    // Put back before help and topics go out of scope. Otherwise later tests would call functions
    // that refer to destroyed objects.
    services = saved;
    // The order is that of the commands above, so a topic opened from the wrong log fails even
    // when the same four numbers turn up.
    EXPECT_EQ(topics, (std::vector<uint32_t>{1011, 1012, 1013, 1014}));
}

// The form a wizard page was built from, which the page's layout sizes to the window.
QWidget* PageForm(KepPageWnd& page)
{
    // Gives null for a page without a layout or with an empty one, which the caller asserts
    // against before measuring.
    return page.layout() != nullptr && page.layout()->count() > 0 ? page.layout()->itemAt(0)->widget() : nullptr;
}

// Maximised, the wizard's lists and grids take the room on every page; what stands beside
// or under them keeps its distance to the window's edges.
TEST_F(ChordWizardsTest, TheImportWizardsListsAndGridsGrowWithItsWindow)
{
    const std::string path = (m_folder / "Four Chords.mid").string();
    {
        std::ofstream(path, std::ios::binary) << BlockChordFile();
    }
    m_host.chosenPath = path;
    // Per page: the control that grows, its right and bottom margins as drawn, and a control
    // that keeps its right margin with that margin.
    struct Page {
        // The margins field holds the right margin as its width and the bottom margin as its
        // height. A rightHeld of 0 means that the page has no second control to check.
        int list;
        QSize margins;
        int rightHeld;
        int rightMargin;
    };
    // Listed in the order Next goes through the wizard, since the loop below pairs each entry with
    // the page that is active at that moment. The third entry counts on the chord step being
    // there.
    const Page pages[] = {
        {CRynImportMidiPage::kSources, {130, 82}, CRynImportMidiPage::kAutoselect, 10},
        {CRynImportSectionPage::kGrid, {260, 120}, CRynImportSectionPage::kAutoselect, 8},
        {CRynImportChordPage::kGrid, {10, 46}, 0, 0},
        {CRynImportPreviewPage::kTracks, {10, 44}, CRynImportPreviewPage::kTitle, 10},
    };
    int visited = 0;
    WhenWizardShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        const QSize before = sheet.size();
        sheet.setWindowState(Qt::WindowMaximized);
        // Maximising may take effect later, so the test waits for the width and does not trust the
        // call. The 100 pixels keep a small change of frame from passing as growth.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.width() > before.width() + 100; }, 5000))
            << "the screen gives the window more room";
        for (const Page& expected : pages) {
            SCOPED_TRACE(sheet.GetActiveIndex());
            // The chord page is the one whose scheduled work PressSheetButton leaves to the tests.
            if (auto* chords = dynamic_cast<CRynImportChordPage*>(sheet.GetActivePage()))
                chords->RunScheduled();
            // Lets pending layout work finish, so the geometry below is that of the enlarged
            // window.
            QApplication::processEvents();
            KepPageWnd& page = *sheet.GetActivePage();
            const QWidget* form = PageForm(page);
            ASSERT_NE(form, nullptr);
            ASSERT_GT(form->width(), form->minimumWidth() + 100) << "the page has grown";
            const QWidget* list = page.GetDlgItem(expected.list);
            ASSERT_NE(list, nullptr);
            const QRect r = list->geometry();
            // The right edge is x + width, because QRect's right() is one less. With a form 700
            // wide and a list at 10 that is 560 wide, the margin is 700 - 570 = 130.
            EXPECT_EQ(form->width() - (r.x() + r.width()), expected.margins.width());
            EXPECT_EQ(form->height() - (r.y() + r.height()), expected.margins.height());
            if (expected.rightHeld != 0) {
                const QWidget* held = page.GetDlgItem(expected.rightHeld);
                ASSERT_NE(held, nullptr);
                EXPECT_EQ(form->width() - (held->x() + held->width()), expected.rightMargin);
            }
            // Next is pressed after the first three pages. On the fourth the count reaches 4 and
            // the loop ends there.
            if (++visited < 4)
                PressSheetButton(sheet, ID_WIZNEXT);
        }
        if (sheet.isVisible())
            PressSheetButton(sheet, IDCANCEL);
    });
    m_song->ImportMidi();
    // A failed assertion in the step ends just its lambda, so this count shows whether all four
    // pages were measured.
    EXPECT_EQ(visited, 4);
}

// Checks the destinations the wizard proposes by itself: the test reads them and changes none.
// Five parts on five channels differ in the number of notes and in pitch, so each proposal can be
// traced to the part that caused it.
TEST_F(ChordWizardsTest, DestinationsAreChosenByKindPolyphonyAndPitch)
{
    const std::string path = (m_folder / "Band.mid").string();
    {
        // Chords, a high line, a middle line, a bass line and drums.
        std::ofstream(path, std::ios::binary)
            << PartsFile({{0, {60, 64, 67, 72}}, {1, {84}}, {2, {65}}, {3, {36}}, {9, {36, 42}}});
    }
    m_host.chosenPath = path;
    std::map<int, uint32_t> chosen;
    bool chordStep = false;
    WhenWizardShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        for (int source = 0; source < sheet.GetSourcePage().GetSourceCount(); ++source)
            EXPECT_TRUE(sheet.GetSourcePage().IsChosen(source)) << "four melodies fit the song's four tracks";
        PressSheetButton(sheet, ID_WIZNEXT);
        CRynImportSectionPage& page = sheet.GetDestinationPage();
        ASSERT_EQ(page.GetRowCount(), 5);
        // Copied out while the page exists. The step then cancels, so the song is left as it was
        // and only the proposals are judged.
        for (int row = 0; row < page.GetRowCount(); ++row)
            chosen[row] = page.GetDestination(row);
        chordStep = sheet.GetChordPage() != nullptr;
        PressSheetButton(sheet, IDCANCEL);
    });
    m_song->ImportMidi();
    // Rows in the imported section's order: the four melodies by channel, then the drums.
    ASSERT_EQ(chosen.size(), 5u);
    // The part with four notes at once is the one given up to the Rhythm track, which leaves three
    // melodies for the remaining tracks.
    EXPECT_EQ(chosen[0] & 0xFFFF, kRhythmTrack) << "the most polyphonic melody, one melody too many";
    EXPECT_EQ(chosen[0] >> 16, kChordTrack);
    EXPECT_TRUE(chordStep);
    EXPECT_EQ(chosen[3], 0x0402u) << "the bass line to the Bass track, the lowest range";
    // The lines at 84 and 65 may go to either of the tracks left. What counts is that each gets
    // one, 0 being the value for staying out, and that they do not share it.
    EXPECT_NE(chosen[1], 0u);
    EXPECT_NE(chosen[2], 0u);
    EXPECT_NE(chosen[1], chosen[2]);
    EXPECT_EQ(chosen[4], 0x0500u);
}

// A track the user leaves out of the song can still guide the bass of the extracted chords:
// the Bass Guide Track offers it, and as the lowest line it is the one chosen.
TEST_F(ChordWizardsTest, ATrackLeftOutOfTheSongStillGuidesTheBass)
{
    const std::string path = (m_folder / "Left Out.mid").string();
    {
        std::ofstream(path, std::ios::binary) << PartsFile({{0, {60, 64, 67, 72}}, {2, {65}}, {3, {36}}});
    }
    m_host.chosenPath = path;
    std::string bassName;
    int bassIndex = KEP_NONE;
    std::vector<std::string> offered;
    int guide = KEP_NONE;
    WhenWizardShown<CRynImportSheet>([&](CRynImportSheet& sheet) {
        PressSheetButton(sheet, ID_WIZNEXT);
        CRynImportSectionPage& page = sheet.GetDestinationPage();
        ASSERT_NE(page.GetSection(), nullptr);
        const CRynSection& section = *page.GetSection();
        // Rows and tracks must match one to one, because the track indexes found below are passed
        // to SetDestination as row numbers.
        ASSERT_EQ(page.GetRowCount(), section.GetTrackCount());
        int chords = -1;
        // Tracks are found by the channel they had in the file, so the test does not depend on the
        // order in which the import lists them.
        for (int t = 0; t < section.GetTrackCount(); ++t) {
            if (section.GetParts().GetAt(t)->channel == 0)
                chords = t;
            if (section.GetParts().GetAt(t)->channel == 3)
                bassIndex = t;
        }
        ASSERT_GE(chords, 0);
        ASSERT_GE(bassIndex, 0);
        bassName = section.GetParts().GetAt(bassIndex)->name;
        uint32_t rhythmKey = 0;
        for (const RynLayoutTrack& track : RynLayoutTracks(m_song->GetSongSettings()))
            if ((track.key & 0xFFFF) == kRhythmTrack)
                rhythmKey = track.key;
        // Set by hand and not left to the proposal, so that the chord step is certain to come
        // whatever the wizard would choose.
        page.SetDestination(chords, rhythmKey);
        // A destination of 0 keeps the track out of the song, which is the case under test.
        page.SetDestination(bassIndex, 0);
        PressSheetButton(sheet, ID_WIZNEXT);
        ASSERT_NE(sheet.GetChordPage(), nullptr);
        ASSERT_EQ(sheet.GetActivePage(), sheet.GetChordPage());
        // Options are read as the page first offers them, without running the extraction.
        offered = sheet.GetChordPage()->GetOptions().guideTexts;
        guide = sheet.GetChordPage()->GetOptions().bassGuideTrack;
        PressSheetButton(sheet, IDCANCEL);
    });
    m_song->ImportMidi();
    EXPECT_NE(std::find(offered.begin(), offered.end(), bassName), offered.end())
        << "the bass line is offered though it stays out of the song";
    // The guide is an index into the imported section's tracks and not a track key, so it is
    // compared with the index found by channel.
    EXPECT_EQ(guide, bassIndex) << "the lowest line guides the bass";
}

// Runs the exchange twice, first with nothing moved and then with the melody sent to the Rhythm
// track, and undoes the result. The wizard works on its own section until Finish, and the step
// collects captions and pairs for checks after it has closed.
TEST_F(ChordWizardsTest, ExchangeMovesAMelodyIntoTheRhythmTrackAsOneUndoStep)
{
    WriteBlockChords();
    CRynSection& section = Section();
    // The index and the chord names are kept from before the exchange, to be compared with the
    // song after the undo.
    const int melody = section.FindTrack(kMelodyTrack);
    const std::string chordsBefore = ChordNames(section);

    // Nothing moved: Next is refused with its message.
    WhenWizardShown<CRynExchangeSheet>([&](CRynExchangeSheet& sheet) {
        PressSheetButton(sheet, ID_WIZNEXT);
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        PressSheetButton(sheet, IDCANCEL);
    });
    EXPECT_FALSE(m_song->ExchangeTracks());
    // Exactly one message was shown, the refusal of Next. Cancelling adds none.
    EXPECT_EQ(m_host.ids, std::vector<int>{10476});

    std::vector<std::string> captions;
    std::vector<uint32_t> pairs;
    WhenWizardShown<CRynExchangeSheet>([&](CRynExchangeSheet& sheet) {
        CRynExchangePage& page = sheet.GetDestinationPage();
        int row = -1;
        for (int r = 0; r < page.GetRowCount(); ++r)
            if ((page.GetRowKey(r) & 0xFFFF) == kMelodyTrack)
                row = r;
        ASSERT_GE(row, 0);
        // Before anything moves, the row offers no choice for its original content, because that
        // content stays where it is.
        EXPECT_FALSE(page.IsOriginalEnabled(row));
        uint32_t rhythmKey = 0;
        for (int r = 0; r < page.GetRowCount(); ++r)
            if ((page.GetRowKey(r) & 0xFFFF) == kRhythmTrack)
                rhythmKey = page.GetRowKey(r);
        ASSERT_NE(rhythmKey, 0u);
        ASSERT_TRUE(page.SetDestination(row, rhythmKey));
        EXPECT_TRUE(page.IsOriginalEnabled(row)) << "its content leaves and nothing moves in";
        EXPECT_EQ(page.GetOriginal(row), CRynExchangePage::kClear);
        // The two grids show it, row beside row.
        CKepPropGridCtrl* sources = page.GetSourceGrid();
        CKepPropGridCtrl* originals = page.GetOriginalGrid();
        ASSERT_NE(sources, nullptr);
        ASSERT_NE(originals, nullptr);
        // The two grids are separate controls, so equal row heights and equal tops are what makes
        // row n of one line up with row n of the other.
        EXPECT_EQ(originals->GetRowHeight(), sources->GetRowHeight());
        EXPECT_EQ(originals->geometry().top(), sources->geometry().top());
        ASSERT_EQ(originals->GetRowCount(), page.GetRowCount());
        EXPECT_EQ(uint32_t(sources->GetValue(row)), rhythmKey);
        EXPECT_TRUE(originals->GetRow(row).enabled);
        EXPECT_FALSE(originals->IsValueUnset(row));
        EXPECT_EQ(originals->GetValue(row), CRynExchangePage::kClear);
        // A destination is named in the small bold interface font at 85 percent of its row.
        KepRecordingDC dc;
        KepDrawItemStruct item;
        item.ctlId = CRynExchangePage::kRows;
        item.dc = &dc;
        item.rcItem = {0, 0, 160, 20};
        item.itemData = intptr_t(rhythmKey);
        // The page draws into a recording device context, so the text and font of the destination
        // name can be checked without a screen.
        KepSendMessage(&page, WM_DRAWITEM, CRynExchangePage::kRows, reinterpret_cast<LPARAM>(&item));
        const std::vector<KepDrawCall> names = dc.CallsOf("DrawText");
        ASSERT_EQ(names.size(), 1u);
        // The Rhythm track is named as the layout pairs it, its Chords partner first, in
        // its row and among the destinations.
        EXPECT_EQ(names[0].text, "Ch + Rh");
        for (int r = 0; r < page.GetRowCount(); ++r)
            if ((page.GetRowKey(r) & 0xFFFF) == kRhythmTrack)
                EXPECT_EQ(sources->GetRow(r).name, "Ch + Rh");
        const KepLogFont small = KepLogFontOf(VrxGetAppFont(false, true));
        EXPECT_EQ(names[0].font.faceName, small.faceName);
        EXPECT_EQ(names[0].font.weight, small.weight);
        // 85 percent of the 20-pixel row set up above: 20 * 0.85 = 17.
        EXPECT_EQ(names[0].font.height, 17);
        // The two rows the move touches are left out. For the others the original's choice must be
        // both disabled and without a value.
        for (int r = 0; r < page.GetRowCount(); ++r)
            if (r != row && (page.GetRowKey(r) & 0xFFFF) != kRhythmTrack) {
                EXPECT_FALSE(originals->GetRow(r).enabled) << r;
                EXPECT_TRUE(originals->IsValueUnset(r)) << r;
            }
        CRynImportRequest setup;
        page.GetSetup(setup);
        // Each pair that names the melody as source or destination is kept, flattened as source
        // then destination. Matching on both sides catches the move out of the track as well as
        // what becomes of the track itself.
        for (size_t i = 0; i < setup.items.size(); ++i)
            if ((setup.items[i] & 0xFFFF) == kMelodyTrack || (setup.destinations[i] & 0xFFFF) == kMelodyTrack) {
                pairs.push_back(setup.items[i] & 0xFFFF);
                pairs.push_back(setup.destinations[i] & 0xFFFF);
            }
        ASSERT_NE(sheet.GetChordPage(), nullptr);
        // Pictures of the three steps, to look at by eye.
        const char* folder = std::getenv("KES_GRAB_DIR");
        // With the variable unset the pointer is null and no picture is saved, so an ordinary run
        // writes no files.
        if (folder != nullptr)
            sheet.grab().save(QString::fromUtf8(folder) + "/exchange-destinations.png");
        PressSheetButton(sheet, ID_WIZNEXT);
        captions.push_back(sheet.windowTitle().toStdString());
        sheet.GetChordPage()->RunScheduled();
        if (folder != nullptr)
            sheet.grab().save(QString::fromUtf8(folder) + "/exchange-chords.png");
        PressSheetButton(sheet, ID_WIZNEXT);
        captions.push_back(sheet.windowTitle().toStdString());
        if (folder != nullptr)
            sheet.grab().save(QString::fromUtf8(folder) + "/exchange-preview.png");
        PressSheetButton(sheet, ID_WIZFINISH);
    });
    // The exchange runs between Begin and End, and the single Undo further down has to take all of
    // it back at once.
    Begin(131);
    EXPECT_TRUE(m_song->ExchangeTracks());
    End();

    EXPECT_EQ(captions, (std::vector<std::string>{"Exchange Tracks  -  Step 2 of 3  -  Extract Chord Rhythm",
                                                  "Exchange Tracks  -  Step 3 of 3  -  Preview Song"}));
    // The melody goes to the rhythm track, and the melody track is cleared.
    EXPECT_EQ(pairs, (std::vector<uint32_t>{kMelodyTrack, kRhythmTrack, 0, kMelodyTrack}));
    EXPECT_EQ(ChordNames(Section()), kChordNames);
    const int cleared = Section().FindTrack(kMelodyTrack);
    int notes = 0;
    // If the melody track had gone altogether, the loop would not start and the sum would stay 0,
    // so a missing track counts as cleared too.
    for (int s = 0; cleared != KEP_NONE && s < Section().GetSegmentCount(cleared); ++s)
        notes += Section().GetSegment(cleared, s)->GetCount();
    EXPECT_EQ(notes, 0);

    // One undo brings the song back.
    ASSERT_TRUE(m_song->Undo(true));
    EXPECT_EQ(ChordNames(Section()), chordsBefore);
    int restored = 0;
    // Uses the index taken before the exchange, which is valid again once the undo has restored
    // the tracks.
    for (int s = 0; s < Section().GetSegmentCount(melody); ++s)
        restored += Section().GetSegment(melody, s)->GetCount();
    // Four chords of three notes, as WriteBlockChords put them in.
    EXPECT_EQ(restored, 12);
}

} // namespace
