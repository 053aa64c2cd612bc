// The sample songs the installation ships: each opens without a load problem, has a melody
// and chords, compiles and sounds; no two play the same styles.
#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "common/VrxProduct.h"
#include "common/VrxTrace.h"
#include "framework/foundation/KepArchive.h"
#include "framework/foundation/KepMidiStream.h"
#include "music/compiler/RynSectionCompiler.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSectionArray.h"
#include "music/document/RynSong.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSongParts.h"
#include "music/services/RynStyleManager.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/tracks/RynSegmentArray.h"
#include "platform/midi/SoftSynth.h"
#include "platform/shell/DiskFile.h"
#include "platform/vrmulti/VrmOfflineRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

// The songs the installer lists, in its order.
const char* const kTitles[] = {"Angel's Advice", "Be Still My Child", "Flight of the Bumble Bee", "Gymnopedie",
    "Handle With Care", "Making Hay in Sunshine", "Maple Leaf Rag", "Revolutionary Etude", "Step Forward",
    "Styles of Greensleeves", "Styles of The Saints", "The Big Blue"};

struct Quiet : VrmPlayerListener {
    void OnStreamMessage(uint32_t, uint32_t, uint32_t) override {}
};

// Levels are in dB relative to full scale. The -1000 defaults stay when there is no synth or only
// silence.
struct Sound {
    double seconds = 0;
    double rmsDb = -1000;
    double peakDb = -1000;
};

// Plays the stream through the offline synth and measures the samples as they arrive, without
// storing them.
Sound Render(const CKepMidiStream& stream)
{
    // Opened by the first call and shared by the later ones. If opening fails it stays null, and
    // each call returns the default Sound, whose 0 seconds and -1000 dB RMS fall below the limits
    // of the sound test.
    static std::unique_ptr<SoftSynth> synth = SoftSynth::OpenOffline(SoftSynth::DefaultSoundFont(), SoftSynth::kSampleRate);
    Sound sound;
    if (!synth)
        return sound;
    VrmStreamJob job;
    job.ticksPerQuarter = stream.GetTicksPerQuarter();
    job.tempo = stream.GetTempo();
    job.masterVolume = stream.GetMasterVolume();
    job.reverb = stream.GetReverb();
    job.first.assign(stream.GetBuffer(), stream.GetBuffer() + stream.GetBufferSize() / 4);
    Quiet quiet;
    VrmOfflineRender render(*synth, SoftSynth::kSampleRate, quiet);
    double square = 0;
    int64_t samples = 0;
    int peak = 0;
    render.Run(job, [&](const int16_t* data, int frames) {
        // Each frame has two samples, so samples counts both channels and is halved again for the
        // seconds below.
        for (int i = 0; i < 2 * frames; ++i) {
            square += double(data[i]) * data[i];
            peak = std::max(peak, std::abs(int(data[i])));
        }
        samples += 2 * frames;
    }, nullptr, 0);
    sound.seconds = double(samples / 2) / SoftSynth::kSampleRate;
    // The logarithm of 0 is avoided, and a positive sum also means that samples is not 0. A steady
    // amplitude of 16384 gives 20 * log10(0.5), about -6.0 dB.
    if (square > 0)
        sound.rmsDb = 20 * std::log10(std::sqrt(square / double(samples)) / 32768.0);
    if (peak > 0)
        sound.peakDb = 20 * std::log10(peak / 32768.0);
    return sound;
}

// Adds up the events of all segments of the track. A section without that track counts as 0, so a
// missing track fails the minimums that the caller sets.
int CountEvents(const CRynSection& section, uint16_t trackId)
{
    const int track = section.FindTrack(trackId);
    if (track < 0)
        return 0;
    int count = 0;
    for (int i = 0; i < section.GetSegmentCount(track); ++i)
        count += section.GetSegment(track, i)->GetCount();
    return count;
}

class SampleSongs : public ::testing::Test {
protected:
    // One style manager serves all tests of the suite. The tests only lend it to CRynSong for a
    // while, and TearDownTestSuite deletes it.
    static void SetUpTestSuite()
    {
        s_styles = new CRynStyleManager(CSongSettings::ThisClass(), CStaffSettings::ThisClass(),
                                        CRynSectionRefex::ThisClass(), KES_STYLES_DIR);
    }
    static void TearDownTestSuite()
    {
        delete s_styles;
        s_styles = nullptr;
    }

    // Gives null when the file cannot be opened, the archive cannot be read or the song rejects
    // it, so callers must check before use.
    static std::unique_ptr<CRynSong> Open(const std::string& title)
    {
        CRynSong::SetStyleManager(s_styles);
        auto song = std::make_unique<CRynSong>(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
        // Cleared before ReadArchive, so this song is read with no style manager set; the test of
        // the failed checks keeps it set until the read is done.
        CRynSong::SetStyleManager(nullptr);
        CKepArchive archive(VrxGetArchiveSignature());
        CDiskFile file;
        const std::string path = (fs::path(KES_SONGS_DIR) / (title + ".vrs")).string();
        if (!file.Open(path, CDiskFile::Mode::Read) || archive.Read(file, 0) != 0)
            return nullptr;
        if (song->ReadArchive(archive, 0) != 0)
            return nullptr;
        return song;
    }

    static CRynStyleManager* s_styles;
};

CRynStyleManager* SampleSongs::s_styles = nullptr;

// Global because the fault handler below is a lambda without captures and needs a place outside
// itself for its texts.
std::vector<std::string> g_failedChecks;

// A song opened in the program renders its autostyle cells from the style library as it is read:
// styles written at a finer resolution than the song must fit without a failed check.
TEST_F(SampleSongs, EachOpensWithItsStylesAppliedWithoutAFailedCheck)
{
    for (const char* title : kTitles) {
        SCOPED_TRACE(title);
        g_failedChecks.clear();
        // The old handler and the null style manager must be back before the next title or test.
        // No ASSERT may stand between setting and restoring, since it would leave the function
        // with both still in place.
        const VrxFaultHandler previous = VrxGetFaultHandler();
        VrxSetFaultHandler([](const char* text) { g_failedChecks.emplace_back(text); });
        CRynSong::SetStyleManager(s_styles);
        auto song = std::make_unique<CRynSong>(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
        CKepArchive archive(VrxGetArchiveSignature());
        CDiskFile file;
        const bool read = file.Open((fs::path(KES_SONGS_DIR) / (std::string(title) + ".vrs")).string(),
                              CDiskFile::Mode::Read)
            && archive.Read(file, 0) == 0 && song->ReadArchive(archive, 0) == 0;
        CRynSong::SetStyleManager(nullptr);
        VrxSetFaultHandler(previous);
        EXPECT_TRUE(read);
        // front() is evaluated only when the check fails, so there is a text to show.
        EXPECT_TRUE(g_failedChecks.empty()) << g_failedChecks.front();
    }
}

TEST_F(SampleSongs, TheFolderHoldsTheTwelveSongsAndNoOthers)
{
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(KES_SONGS_DIR))
        found.insert(entry.path().filename().string());
    std::set<std::string> expected;
    for (const char* title : kTitles)
        expected.insert(std::string(title) + ".vrs");
    // Compared as sets, so the directory order does not matter, while a missing song and a stray
    // file both show up.
    EXPECT_EQ(found, expected);
}

TEST_F(SampleSongs, EachOpensHasMelodyAndChordsCreditsAndSounds)
{
    // Style lists of the songs already checked, by title. A new song is compared with all before
    // it and added only afterwards, so it never meets its own list.
    std::map<std::string, std::string> styleLists;
    for (const char* title : kTitles) {
        SCOPED_TRACE(title);
        const auto song = Open(title);
        ASSERT_NE(song, nullptr) << "does not open";
        EXPECT_TRUE(song->GetLoadReport().empty()) << song->GetLoadReport();
        EXPECT_EQ(song->GetCredits().GetTitle(), title);
        EXPECT_FALSE(song->GetCredits().GetCreditText(kRynCreditMusic).empty());
        EXPECT_EQ(song->GetCredits().GetCreditText(kRynCreditArrangement), "Kestrova");
        EXPECT_FALSE(song->GetCredits().GetCreditText(kRynCreditCopyright).empty());
        const CRynSection& section = *song->GetSections().GetAt(0);
        EXPECT_GE(section.GetBarCount(), 32);
        EXPECT_LE(section.GetBarCount(), 96);
        // 4 * n / 4 is n, so a song of 32 bars needs at least 33 melody events.
        EXPECT_GT(CountEvents(section, 0x0400), 4 * section.GetBarCount() / 4) << "a melody";
        EXPECT_GE(CountEvents(section, 0x0100), section.GetBarCount()) << "a chord in every bar";
        int markers = 0;
        for (int bar = 0; bar < section.GetBarCount(); ++bar)
            markers += section.HasMarker(bar) ? 1 : 0;
        EXPECT_GE(markers, 3);
        // The styles the song's parts play.
        std::string styles;
        const CRynSongParts& parts = song->GetSongSettings().GetParts();
        // The names stand in the order of the parts, so two songs may share a style as long as
        // their whole lists differ.
        for (int i = 0; i < parts.GetCount(); ++i)
            styles += parts.GetAt(i)->styleName + ";";
        const CRynSongSettings& settings = song->GetSongSettings();
        const CRynSectionCompiler compiler(section, uint16_t(settings.GetTempo()), uint16_t(settings.GetVolume()), 40,
            128, 1, 0, 1, false);
        CKepMidiStream stream;
        // The bar range is inclusive, from 0 to the last bar. The empty track list gives the whole
        // band, while {0x0400} below gives the melody alone.
        ASSERT_TRUE(compiler.CompileStream(stream, nullptr, {}, 0, section.GetBarCount() - 1, 0, 0, 1, 0));
        const Sound sound = Render(stream);
        // The melody alone: it must carry over the band, neither lost in it nor drowning it.
        CKepMidiStream melodyStream;
        ASSERT_TRUE(compiler.CompileStream(melodyStream, nullptr, {0x0400}, 0, section.GetBarCount() - 1, 0, 0, 1, 0));
        const Sound melody = Render(melodyStream);
        std::printf("%-26s %3d bars  %6.1f s  rms %6.1f dBFS  peak %5.1f dBFS  melody %6.1f dBFS\n", title,
            section.GetBarCount(), sound.seconds, sound.rmsDb, sound.peakDb, melody.rmsDb);
        // With the full mix at -20 dB the melody alone must lie between -32 and -21 dB.
        EXPECT_GT(melody.rmsDb, sound.rmsDb - 12.0) << "the melody is lost in the band";
        EXPECT_LT(melody.rmsDb, sound.rmsDb - 1.0) << "the melody drowns the band";
        EXPECT_GT(sound.seconds, 40.0);
        EXPECT_LT(sound.seconds, 300.0);
        EXPECT_GT(sound.rmsDb, -30.0) << "too quiet";
        EXPECT_LT(sound.peakDb, -0.1) << "clips";
        for (const auto& [other, list] : styleLists)
            EXPECT_NE(list, styles) << "plays the styles of " << other;
        styleLists[title] = styles;
    }
}

// In every chorus of every song the melody sounds 3 to 9 dB over the loudest part of its
// accompaniment, its drums, bass and comping no more than 15 dB under it, and a song that changes
// styles from chorus to chorus keeps its level within 2 dB from one to the next.
TEST_F(SampleSongs, TheMelodyCarriesOverTheBandInEveryChorus)
{
    // The order must match the labels comp, pad, bass, drums in the line printed for each run.
    constexpr uint16_t kAccompaniment[] = {0x0200, 0x0401, 0x0402, 0x0500};
    for (const char* title : kTitles) {
        SCOPED_TRACE(title);
        const auto song = Open(title);
        ASSERT_NE(song, nullptr);
        const CRynSection& section = *song->GetSections().GetAt(0);
        const CRynSongSettings& settings = song->GetSongSettings();
        const CRynSectionCompiler compiler(section, uint16_t(settings.GetTempo()), uint16_t(settings.GetVolume()), 40,
            128, 1, 0, 1, false);
        // Renders the given tracks from bar first to bar last, both included, and returns their
        // RMS level. An empty list is the whole mix, and a stream that does not compile counts as
        // silence.
        auto level = [&](std::vector<uint16_t> tracks, int first, int last) {
            CKepMidiStream stream;
            return compiler.CompileStream(stream, nullptr, tracks, first, last, 0, 0, 1, 0) ? Render(stream).rmsDb : -1000.0;
        };
        std::vector<int> starts;
        for (int bar = 0; bar < section.GetBarCount(); ++bar) {
            if (section.HasMarker(bar))
                starts.push_back(bar);
        }
        // Closes the last run. Markers at 0, 4 and 20 in a song of 36 bars give the runs 0-3, 4-19
        // and 20-35.
        starts.push_back(section.GetBarCount());
        double before = 0;
        bool styled = false;
        for (size_t run = 0; run + 1 < starts.size(); ++run) {
            const int first = starts[run];
            const int last = starts[run + 1] - 1;
            const double melody = level({0x0400}, first, last);
            // Runs of fewer than four bars are left out too. Nothing below runs for a skipped one,
            // so before still holds the last measured mix.
            if (melody < -60 || last - first < 3)
                continue; // an intro or ending without the tune
            double loudest = -1000;
            std::string parts;
            for (const uint16_t part : kAccompaniment) {
                const double db = level({part}, first, last);
                loudest = std::max(loudest, db);
                char text[32];
                std::snprintf(text, sizeof text, " %6.1f", db);
                parts += text;
                // The drums, bass and comping are heard under the tune, not lost 15 dB below
                // it (the pad is a background: it sustains a chord tone or two, and only from
                // Main B on).
                if (part != 0x0401) {
                    EXPECT_GE(db, melody - 15.0) << "bars " << first << "-" << last << ": part " << std::hex << part
                                                 << std::dec << " is lost under the melody";
                }
            }
            std::printf("%-26s bars %2d-%2d  melody %6.1f  parts (comp, pad, bass, drums)%s dBFS\n", title, first, last,
                melody, parts.c_str());
            // If the loudest part is at -24 dB, the melody must be from -21 to -15 dB.
            EXPECT_GE(melody, loudest + 3.0) << "bars " << first << "-" << last << ": the melody is under its band";
            EXPECT_LE(melody, loudest + 9.0) << "bars " << first << "-" << last << ": the band is thin under the melody";
            // rfind at position 0 tests for a prefix; two of the titles have it.
            const std::string style = std::string(title).rfind("Styles of", 0) == 0 ? "styled" : "";
            if (!style.empty()) {
                const double mix = level({}, first, last);
                // The first measured run has nothing to be compared with; it only sets before.
                if (styled) {
                    EXPECT_NEAR(mix, before, 2.0) << "bars " << first << "-" << last << ": the mix jumps";
                }
                before = mix;
                styled = true;
            }
        }
    }
}

} // namespace
