// Import Midi with files nobody wrote by hand: seeded random but valid Standard MIDI files
// (both formats, odd divisions, tempo and meter changes, running status, zero-length and
// overlapping notes, texts, voices and drums) go through the whole wizard with every track
// sent to each destination in turn; damaged copies of them import what reads or are told in
// the program's own message. A failed internal check fails the test; KES_MIDI_SEED=<n> repeats
// one file.
#include "framework/controls/KepPropGridCtrl.h"
#include "framework/controls/KepTextLogDlg.h"
#include "music/basics/MusicTime.h"
#include "music/exchange/MidiImportOptions.h"
#include "music/songdialogs/RynImportChordPage.h"
#include "music/songdialogs/RynImportPreviewPage.h"
#include "music/songdialogs/RynImportSheet.h"
#include "music/songdialogs/RynSongDialogSet.h"
#include "music/songdialogs/RynTrackKeys.h"
#include "music/document/RynSong.h"
#include "music/song/RynSongSettings.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepForms.h"
#include "platform/ui/UiDefs.h"
#include "tests/music/document/SongCommandFixture.h"
#include "tests/support/TestData.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace generated_midi {
using namespace songcommands;

constexpr int kMsgReadFailed = 6236;
constexpr int kMsgBadData = 10352;
constexpr int kMsgSaveChanges = 6232;
constexpr int kMsgNoDestination = 10367;
constexpr int kMsgNothingChosen = 10351;

void AppendVarLength(std::string& out, uint32_t value)
{
    std::string bytes(1, char(value & 0x7F));
    while ((value >>= 7) != 0)
        bytes.insert(bytes.begin(), char(0x80 | (value & 0x7F)));
    out += bytes;
}

std::string BigEndian(uint32_t value, int bytes)
{
    std::string out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

// One event of a track before it is written: its tick and its bytes, status first.
struct TimedEvent {
    uint32_t tick;
    std::string bytes;
};

class MidiFileMaker {
public:
    explicit MidiFileMaker(uint32_t seed) : m_random(seed) {}

    std::string Make()
    {
        // Ticks per quarter, or 0 for 25 frames a second of 40 ticks each.
        static const int kDivisions[] = {96, 120, 192, 384, 480, 960, 1000, 24, 0};
        m_division = kDivisions[Pick(0, int(std::size(kDivisions)) - 1)];
        const uint32_t division = m_division == 0 ? 0xE728 : uint32_t(m_division);
        if (m_division == 0)
            m_division = 1000;
        const bool format0 = Chance(30);
        const bool runningStatus = Chance(60);
        const int channelTracks = format0 ? 1 : Pick(1, 6);
        m_length = uint32_t(m_division) * 4 * uint32_t(Pick(1, 24));

        std::vector<std::vector<TimedEvent>> tracks;
        std::vector<TimedEvent> conductor = Conductor();
        if (format0) {
            std::vector<TimedEvent> all = conductor;
            for (int c = 0; c < Pick(1, 4); ++c) {
                std::vector<TimedEvent> notes = Channel(RandomChannel());
                all.insert(all.end(), notes.begin(), notes.end());
            }
            tracks.push_back(all);
        } else {
            tracks.push_back(conductor);
            if (Chance(20))
                tracks.push_back(Lyrics());
            for (int t = 0; t < channelTracks; ++t) {
                std::vector<TimedEvent> track = Channel(RandomChannel());
                // Now and then a track with two channels.
                if (Chance(20)) {
                    std::vector<TimedEvent> more = Channel(RandomChannel());
                    track.insert(track.end(), more.begin(), more.end());
                }
                tracks.push_back(track);
            }
        }
        std::string file = "MThd" + BigEndian(6, 4) + BigEndian(format0 ? 0 : 1, 2)
                           + BigEndian(uint32_t(tracks.size()), 2) + BigEndian(division, 2);
        for (std::vector<TimedEvent>& track : tracks) {
            const std::string body = Encode(track, runningStatus);
            file += "MTrk" + BigEndian(uint32_t(body.size()), 4) + body;
        }
        return file;
    }

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool Chance(int percent) { return Pick(0, 99) < percent; }

private:
    uint8_t RandomChannel() { return Chance(25) ? 9 : uint8_t(Pick(0, 15)); }

    uint32_t RandomTick(uint32_t past = 0) { return uint32_t(Pick(0, int(m_length + past))); }

    static std::string Meta(uint8_t type, const std::string& data)
    {
        std::string out{char(0xFF), char(type)};
        AppendVarLength(out, uint32_t(data.size()));
        return out + data;
    }

    std::string Text()
    {
        static const char* kWords[] = {"Verse", "Chorus", "la", "Intro", "Bridge", "Ende", "", "x y z", "A\xC3\xA9"};
        return kWords[Pick(0, int(std::size(kWords)) - 1)];
    }

    std::vector<TimedEvent> Conductor()
    {
        std::vector<TimedEvent> events;
        events.push_back({0, Meta(0x03, Chance(80) ? "Generated Song" : "")});
        const int changes = Pick(0, 5);
        for (int i = 0; i <= changes; ++i) {
            const uint32_t tick = i == 0 ? 0 : RandomTick();
            if (Chance(70)) {
                const uint8_t numerator = uint8_t(Chance(90) ? Pick(1, 13) : Pick(14, 99));
                const uint8_t denominator = uint8_t(Chance(90) ? Pick(1, 4) : Pick(0, 6));
                events.push_back({tick, Meta(0x58, std::string{char(numerator), char(denominator), char(24), char(8)})});
            }
            if (Chance(70))
                events.push_back({tick, Meta(0x51, BigEndian(uint32_t(Pick(150000, 2000000)), 3))});
            if (Chance(30))
                events.push_back({tick, Meta(0x59, std::string{char(Pick(-7, 7)), char(Pick(0, 1))})});
        }
        for (int i = Pick(0, 4); i > 0; --i)
            events.push_back({RandomTick(), Meta(Chance(50) ? 0x06 : 0x01, Text())});
        if (Chance(30))
            events.push_back({0, Meta(0x02, "(c) nobody")});
        return events;
    }

    // A track of words only, as a karaoke file has.
    std::vector<TimedEvent> Lyrics()
    {
        std::vector<TimedEvent> events{{0, Meta(0x03, "Words")}};
        for (int i = Pick(1, 30); i > 0; --i)
            events.push_back({RandomTick(), Meta(0x05, Text())});
        return events;
    }

    std::vector<TimedEvent> Channel(uint8_t channel)
    {
        std::vector<TimedEvent> events;
        const char ch = char(channel);
        events.push_back({0, Meta(0x03, Chance(70) ? "Part " + std::to_string(channel + 1) : Text())});
        if (Chance(60)) {
            events.push_back({0, std::string{char(0xB0 | ch), 0, char(Pick(0, 127))}});
            events.push_back({0, std::string{char(0xB0 | ch), 32, char(Pick(0, 127))}});
        }
        if (Chance(80))
            events.push_back({0, std::string{char(0xC0 | ch), char(Pick(0, 127))}});
        const int notes = Pick(0, 60);
        const bool chords = Chance(40);
        for (int i = 0; i < notes; ++i) {
            // Some notes start past the last bar, some last no time, some overlap the same pitch.
            const uint32_t start = Chance(5) ? m_length + uint32_t(Pick(0, m_division * 8)) : RandomTick();
            const uint32_t length = Chance(10) ? 0 : uint32_t(Pick(1, m_division * 4));
            const char pitch = char(channel == 9 ? Pick(35, 81) : Pick(chords ? 48 : 0, chords ? 84 : 127));
            const char velocity = char(Pick(1, 127));
            const int voices = chords ? Pick(1, 4) : 1;
            for (int v = 0; v < voices; ++v) {
                const char p = char(std::min(127, pitch + 4 * v));
                events.push_back({start, std::string{char(0x90 | ch), p, velocity}});
                // A note-off as a note-on of velocity 0 half the time.
                events.push_back({start + length, Chance(50) ? std::string{char(0x80 | ch), p, char(Pick(0, 127))}
                                                             : std::string{char(0x90 | ch), p, 0}});
            }
            if (Chance(10)) {
                // The same pitch struck again while it sounds.
                const uint32_t again = start + length / 2;
                events.push_back({again, std::string{char(0x90 | ch), pitch, velocity}});
                events.push_back({again + length, std::string{char(0x80 | ch), pitch, 0}});
            }
        }
        for (int i = Pick(0, 10); i > 0; --i) {
            switch (Pick(0, 5)) {
            case 0: events.push_back({RandomTick(), std::string{char(0xB0 | ch), char(Pick(0, 127)), char(Pick(0, 127))}}); break;
            case 1: events.push_back({RandomTick(), std::string{char(0xE0 | ch), char(Pick(0, 127)), char(Pick(0, 127))}}); break;
            case 2: events.push_back({RandomTick(), std::string{char(0xD0 | ch), char(Pick(0, 127))}}); break;
            case 3: events.push_back({RandomTick(), std::string{char(0xA0 | ch), char(Pick(0, 127)), char(Pick(0, 127))}}); break;
            case 4: events.push_back({RandomTick(), Meta(0x05, Text())}); break;
            default: {
                std::string sysex{char(0xF0)};
                const std::string data{0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, char(0xF7)};
                AppendVarLength(sysex, uint32_t(data.size()));
                events.push_back({RandomTick(), sysex + data});
            }
            }
        }
        return events;
    }

    std::string Encode(std::vector<TimedEvent>& events, bool runningStatus)
    {
        std::stable_sort(events.begin(), events.end(),
                         [](const TimedEvent& a, const TimedEvent& b) { return a.tick < b.tick; });
        std::string body;
        uint32_t now = 0;
        uint8_t status = 0;
        for (const TimedEvent& e : events) {
            AppendVarLength(body, e.tick - now);
            now = e.tick;
            const uint8_t first = uint8_t(e.bytes[0]);
            if (first < 0xF0 && runningStatus && first == status) {
                body += e.bytes.substr(1);
            } else {
                body += e.bytes;
                status = first < 0xF0 ? first : 0;
            }
        }
        // Now and then the track's end lies far beyond its last event.
        AppendVarLength(body, uint32_t(Chance(5) ? Pick(0, 0x0FFFFFFF) : Pick(0, m_division)));
        return body + Meta(0x2F, "");
    }

    std::mt19937 m_random;
    int m_division = 96;
    uint32_t m_length = 0;
};

// A copy of a valid file hurt in one of the ways files get hurt.
std::string Damage(const std::string& file, MidiFileMaker& dice, std::string& how)
{
    std::string out = file;
    const size_t firstTrack = 14;
    switch (dice.Pick(0, 7)) {
    case 0:
        how = "truncated";
        out.resize(size_t(dice.Pick(1, int(file.size()) - 1)));
        break;
    case 1: {
        how = "track length too long";
        const uint32_t length = uint32_t(dice.Pick(int(file.size()), 1 << 30));
        out.replace(firstTrack + 4, 4, BigEndian(length, 4));
        break;
    }
    case 2: {
        how = "track length too short";
        out.replace(firstTrack + 4, 4, BigEndian(uint32_t(dice.Pick(0, 3)), 4));
        break;
    }
    case 3: {
        how = "bad variable-length number";
        const size_t at = firstTrack + 8 + size_t(dice.Pick(0, int(out.size() - firstTrack - 9)));
        out.insert(at, std::string(size_t(dice.Pick(4, 6)), char(0xFF)));
        break;
    }
    case 4: {
        how = "header length wrong";
        out.replace(4, 4, BigEndian(uint32_t(dice.Chance(50) ? dice.Pick(0, 5) : dice.Pick(7, 1 << 20)), 4));
        break;
    }
    case 5:
        // The first track opens with its name at tick 0: its status byte becomes a data byte,
        // with no status before it to run on.
        how = "data byte without a status";
        out[firstTrack + 9] = char(dice.Pick(0, 0x7F));
        break;
    case 6:
        how = "zero byte in a chunk id";
        out[firstTrack + size_t(dice.Pick(0, 3))] = '\0';
        break;
    default:
        how = "bytes changed";
        for (int i = dice.Pick(1, 8); i > 0; --i)
            out[size_t(dice.Pick(firstTrack, int(out.size()) - 1))] = char(dice.Pick(0, 255));
    }
    return out;
}

class GeneratedMidiImportTest : public SongCommandTest {
protected:
    void SetUp() override
    {
        SongCommandTest::SetUp();
        KepForms::SetFolders({std::string(KES_TEST_DATA) + "/../../app/resources/dialogs"});
        CRynSong::SetDialogs(&m_dialogs);
        m_host.items[216] = 2;
    }

    std::string Write(const std::string& bytes)
    {
        const std::string path = (m_folder / "Generated.mid").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }

    // Runs Import Midi on the file with every row sent to the destination the choice picks
    // (-1 leaves the wizard's own choice), with import options drawn by the dice when given,
    // and finishes it when the file allows. Returns
    // whether the wizard got past its first step.
    bool Import(const std::string& bytes, int choice, MidiFileMaker* options = nullptr, bool maps = false)
    {
        m_host.chosenPath = Write(bytes);
        m_host.ids.clear();
        // The map of a file that stopped reading part way is wanted only when asked for.
        const int map = maps ? kKepIdYes : kKepIdNo;
        m_host.answers = {map, map, map};
        // Each map shown is read and closed.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [this] {
            if (auto* log = dynamic_cast<CKepTextLogDlg*>(QApplication::activeModalWidget())) {
                m_mapLines += log->Editor()->toPlainText().count(QLatin1Char('\n'));
                KepSendCommand(log, IDCANCEL);
            }
        });
        closer.start(5);
        if (m_song->IsModified())
            m_host.answers.push_front(kKepIdNo);
        bool imported = false;
        QTimer::singleShot(0, [&] {
            auto* sheet = dynamic_cast<CRynImportSheet*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            KepDeliverPosted();
            sheet->GetSourcePage().RunScheduled();
            if (maps && sheet->GetSourcePage().GetDlgItem(CRynImportMidiPage::kMap)->isEnabled())
                KepSendCommand(&sheet->GetSourcePage(), CRynImportMidiPage::kMap);
            if (!sheet->GetButton(ID_WIZNEXT)->isEnabled()) {
                sheet->PressButton(IDCANCEL);
                return;
            }
            Press(*sheet, ID_WIZNEXT);
            CRynImportSectionPage& destinations = sheet->GetDestinationPage();
            const CKepPropGridCtrl* grid = destinations.GetDestinationGrid();
            if (sheet->GetActiveIndex() != 1 || grid == nullptr) {
                // Nothing checked can be imported: the page said so and stays.
                EXPECT_EQ(m_host.ids, std::vector<int>{kMsgNothingChosen});
                sheet->PressButton(IDCANCEL);
                return;
            }
            if (options != nullptr) {
                // Other import options, within the bounds the first import found.
                MidiImportOptions chosen = destinations.GetImportOptions();
                const int32_t low = chosen.lowestOrigin == KEP_NONE ? 0 : chosen.lowestOrigin;
                const int32_t high = chosen.firstNoteTick == KEP_NONE ? std::max(low, 0) : chosen.firstNoteTick;
                chosen.originTick = options->Pick(std::min(low, high), std::max(low, high));
                chosen.ticksPerQtn = GetResolutionAt(options->Pick(0, kRynResolutionCount - 1));
                chosen.masterVolume = int16_t(options->Pick(0, 2));
                chosen.combineDrums = options->Pick(0, 1);
                chosen.pickupLength = options->Pick(0, 2);
                chosen.voiceBank = options->Pick(0, 1);
                chosen.eventControls = options->Pick(0, 1);
                destinations.SetImportOptions(chosen);
                destinations.RunScheduled();
            }
            for (int r = 0; choice >= 0 && r < destinations.GetRowCount(); ++r) {
                // Each row to the choice in its own drop list, the next rows to the ones after it.
                const std::vector<int32_t>* offered = grid->GetRow(r).values;
                ASSERT_NE(offered, nullptr);
                destinations.SetDestination(r, uint32_t((*offered)[size_t(choice + r) % offered->size()]));
            }
            bool anywhere = false;
            for (int r = 0; r < destinations.GetRowCount(); ++r)
                anywhere = anywhere || destinations.GetDestination(r) != 0;
            if (!anywhere) {
                // Nothing goes anywhere: Next says so and the wizard stays.
                sheet->PressButton(ID_WIZNEXT);
                KepDeliverPosted();
                EXPECT_EQ(sheet->GetActiveIndex(), 1);
                EXPECT_EQ(m_host.ids, std::vector<int>{kMsgNoDestination});
                m_host.ids.clear();
                sheet->PressButton(IDCANCEL);
                return;
            }
            for (int step = 0; step < 4 && sheet->GetActiveIndex() < sheet->GetPageCount() - 1; ++step) {
                EXPECT_TRUE(sheet->PressButton(ID_WIZNEXT));
                Settle(*sheet);
            }
            imported = true;
            if (!sheet->PressButton(ID_WIZFINISH)) {
                ADD_FAILURE() << "Finish refused";
                sheet->PressButton(IDCANCEL);
            }
        });
        m_song->ImportMidi();
        // The song an import made is let go without saving before the next.
        m_host.ids.erase(std::remove(m_host.ids.begin(), m_host.ids.end(), kMsgSaveChanges), m_host.ids.end());
        return imported;
    }

    static void Press(CRynImportSheet& sheet, int button)
    {
        EXPECT_TRUE(sheet.PressButton(button));
        Settle(sheet);
    }

    static void Settle(CRynImportSheet& sheet)
    {
        KepDeliverPosted();
        if (auto* page = dynamic_cast<CRynImportSectionPage*>(sheet.GetActivePage()))
            page->RunScheduled();
        if (auto* page = dynamic_cast<CRynImportChordPage*>(sheet.GetActivePage()))
            page->RunScheduled();
        if (auto* page = dynamic_cast<CRynImportPreviewPage*>(sheet.GetActivePage()))
            page->RunScheduled();
    }

    static std::vector<uint32_t> Seeds(uint32_t count)
    {
        if (const char* one = std::getenv("KES_MIDI_SEED"))
            return {uint32_t(std::strtoul(one, nullptr, 10))};
        std::vector<uint32_t> seeds;
        for (uint32_t s = 1; s <= count; ++s)
            seeds.push_back(s);
        return seeds;
    }

    CRynSongDialogSet m_dialogs;
    // Lines of the maps shown and closed.
    int m_mapLines = 0;
};

} // namespace generated_midi

using generated_midi::GeneratedMidiImportTest;

TEST_F(GeneratedMidiImportTest, ValidFilesImportToEveryDestination)
{
    // Enough choices to go round the longest drop list.
    const size_t destinations = RynLayoutTracks(m_song->GetSongSettings()).size() + 1;
    int finished = 0;
    for (const uint32_t seed : Seeds(12)) {
        generated_midi::MidiFileMaker maker(seed);
        const std::string file = maker.Make();
        // The wizard's own choice, then every destination for the first row, then other options.
        for (int choice = -1; choice <= int(destinations); ++choice) {
            SCOPED_TRACE("KES_MIDI_SEED=" + std::to_string(seed) + " destination " + std::to_string(choice));
            finished += (choice == int(destinations) ? Import(file, -1, &maker) : Import(file, choice)) ? 1 : 0;
            EXPECT_TRUE(m_host.ids.empty()) << "a valid file raised message " << m_host.ids.front() << ": "
                                            << (m_host.texts.empty() ? "" : m_host.texts.back());
            if (HasFailure())
                return;
        }
    }
    EXPECT_GT(finished, 0);
}

TEST_F(GeneratedMidiImportTest, DamagedFilesImportOrAreTold)
{
    const std::set<int> told = {generated_midi::kMsgReadFailed, generated_midi::kMsgBadData,
                                generated_midi::kMsgNothingChosen};
    for (const uint32_t seed : Seeds(60)) {
        generated_midi::MidiFileMaker maker(seed);
        std::string how;
        const std::string file = generated_midi::Damage(maker.Make(), maker, how);
        SCOPED_TRACE("KES_MIDI_SEED=" + std::to_string(seed) + " " + how);
        // A chunk cut short may leave nothing to import and no word to say; what reads goes
        // through to Finish.
        // Every other file's map is looked at, whether reading it failed or not.
        Import(file, -1, nullptr, seed % 2 == 0);
        for (const int id : m_host.ids)
            EXPECT_EQ(told.count(id), 1u) << "message " << id;
        if (how == "data byte without a status")
            EXPECT_EQ(m_host.ids, std::vector<int>{generated_midi::kMsgBadData});
        if (HasFailure())
            return;
    }
    if (!std::getenv("KES_MIDI_SEED"))
        EXPECT_GT(m_mapLines, 0) << "no map was shown";
}

TEST_F(GeneratedMidiImportTest, WordsOfAFileWrittenInUtf8ReadAsSpelled)
{
    const auto meta = [](uint8_t type, const std::string& text) {
        std::string out{char(0xFF), char(type)};
        generated_midi::AppendVarLength(out, uint32_t(text.size()));
        return out + text;
    };
    const auto chunk = [](const std::string& body) {
        return "MTrk" + generated_midi::BigEndian(uint32_t(body.size() + 4), 4) + body + std::string("\0\xFF\x2F\0", 4);
    };
    // Title, text and track name as a program writing UTF-8 spells them.
    const std::string conductor = std::string(1, '\0') + meta(0x03, "Chanson fran\xC3\xA7" "aise")
                                  + std::string(1, '\0') + meta(0x01, "R\xC3\xA9sum\xC3\xA9 \xE2\x80\x93 text")
                                  + std::string(1, '\0') + meta(0x51, "\x07\xA1\x20");
    const std::string melody = std::string(1, '\0') + meta(0x03, "M\xC3\xA9lodie") + std::string("\0\x90\x3C\x64", 4)
                               + std::string("\x83\x60\x80\x3C\x40", 5);
    const std::string file = "MThd" + generated_midi::BigEndian(6, 4) + generated_midi::BigEndian(1, 2)
                             + generated_midi::BigEndian(2, 2) + generated_midi::BigEndian(480, 2) + chunk(conductor)
                             + chunk(melody);
    ASSERT_TRUE(Import(file, -1));
    EXPECT_TRUE(m_host.ids.empty());
    EXPECT_EQ(m_song->GetCredits().GetTitle(), "Chanson fran\xE7" "aise");
    EXPECT_EQ(m_song->GetCredits().GetComments(), "R\xE9sum\xE9 \x96 text");
}
