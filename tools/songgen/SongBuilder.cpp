#include "tools/songgen/SongBuilder.h"

#include "app/product/SongSettings.h"
#include "app/product/StaffSettings.h"
#include "music/notation/RynStaffSettings.h"
#include "common/VrxProduct.h"
#include "framework/foundation/KepArchive.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSectionArray.h"
#include "music/document/RynSong.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynControlSegment.h"
#include "music/events/RynSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/RynSongParts.h"
#include "music/events/SegmentEventValues.h"
#include "music/grid/drawer/RynHarmonyName.h"
#include "music/services/RynStyleManager.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/tracks/RynSegmentArray.h"
#include "platform/shell/DiskFile.h"
#include "tools/songgen/ChordNames.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace songgen {
namespace {

constexpr uint16_t kLyrics = 0x0600;
constexpr uint16_t kMelody = 0x0400;
constexpr uint16_t kChords = 0x0100;
// The parts that play the style, in the order a user gives them one.
constexpr uint16_t kStyled[] = {0x0200, 0x0402, 0x0401, 0x0500};
// The melody sits above the accompaniment in the mix: at full level, the band's parts as far
// under the levels their styles give them as the song asks, whatever later choruses play.
constexpr int kMelodyLevel = 127;
constexpr int kMelodyPan = 60;

// A copy of a track's cells that the builder changes and gives back in one step.
std::unique_ptr<CRynSegmentArray> CopyTrack(const CRynSection& section, int track)
{
    std::unique_ptr<CRynSegmentArray> cells = section.GetTrackArray(track)->CreateLike();
    cells->CopyFrom(*section.GetTrackArray(track));
    return cells;
}

// The cells of a track, one from each marker to the next: a phrase of melody or lyrics is
// one cell.
void JoinPhrases(CRynSegmentArray& cells, const SongChart& chart)
{
    std::set<int32_t> starts {0};
    for (const ChartMarker& marker : chart.markers)
        starts.insert(int32_t(marker.bar) * chart.BarTicks());
    for (int i = cells.GetCount() - 1; i > 0; --i) {
        int first = i;
        while (first > 0 && starts.count(cells.GetStart(first)) == 0)
            --first;
        if (first < i)
            cells.MergeSegments(first, i);
        i = first;
    }
}

// Fills the cells with events, each placed in the cell where it starts.
template <typename Events, typename Make>
void FillCells(CRynSegmentArray& cells, const Events& events, Make make)
{
    std::vector<std::unique_ptr<CRynSegment>> filled;
    for (int i = 0; i < cells.GetCount(); ++i) {
        filled.push_back(cells.CreateSegment());
        filled.back()->Copy(*cells.GetAt(i), true);
        filled.back()->SetFillMode(CRynSegment::kFillEvents);
    }
    CRynSegmentEvent builder;
    for (const auto& event : events) {
        const int index = cells.IndexAt(event.tick);
        if (index < 0)
            continue;
        filled[size_t(index)]->Insert(event.tick - cells.GetStart(index), make(builder, event), false);
    }
    for (int i = 0; i < cells.GetCount(); ++i)
        cells.SetAt(i, *filled[size_t(i)]);
}

bool SetChords(CRynSection& section, const SongChart& chart, std::string& error)
{
    const int track = section.FindTrack(kChords);
    std::unique_ptr<CRynSegmentArray> cells = CopyTrack(section, track);
    std::vector<std::pair<int32_t, RynHarmonyName>> chords;
    for (int bar = 0; bar < chart.bars; ++bar) {
        for (const ChartChord& chord : chart.chords[size_t(bar)]) {
            RynHarmonyName name;
            if (!RynParseHarmonyName(chord.name, ChordTypes(), name)) {
                error = "bar " + std::to_string(bar + 1) + ": \"" + chord.name + "\" is not a chord the program knows";
                return false;
            }
            chords.emplace_back(chord.tick, name);
            cells->SplitAt(chord.tick);
        }
    }
    for (int i = 0; i < cells->GetCount(); ++i) {
        const int32_t start = cells->GetStart(i);
        auto chord = std::find_if(chords.rbegin(), chords.rend(), [start](const auto& c) { return c.first <= start; });
        std::unique_ptr<CRynSegment> cell = cells->CreateSegment();
        cell->Copy(*cells->GetAt(i), true);
        cell->SetFillMode(CRynSegment::kFillEvents);
        cell->SetPattern(chord->second.pattern);
        cell->SetRoot(chord->second.rootCode);
        if (auto* chordCell = dynamic_cast<CRynChordSegment*>(cell.get()))
            chordCell->SetBass(chord->second.bassPitch);
        cells->SetAt(i, *cell);
    }
    section.SetTrackArray(track, *cells);
    return true;
}

void SetMelodyAndLyrics(CRynSection& section, const SongChart& chart)
{
    const int melodyTrack = section.FindTrack(kMelody);
    std::unique_ptr<CRynSegmentArray> melody = CopyTrack(section, melodyTrack);
    JoinPhrases(*melody, chart);
    FillCells(*melody, chart.melody, [](CRynSegmentEvent& builder, const ChartNote& note) {
        // Notes are played a little short of their full value, as a singer breathes.
        const int32_t sounding = std::max<int32_t>(1, note.duration - std::min<int32_t>(12, note.duration / 8));
        return builder.MakeNote(sounding, note.pitch, note.velocity);
    });
    section.SetTrackArray(melodyTrack, *melody);
    if (chart.lyricLines.empty())
        return;
    const int lyricTrack = section.FindTrack(kLyrics);
    std::unique_ptr<CRynSegmentArray> lyrics = CopyTrack(section, lyricTrack);
    JoinPhrases(*lyrics, chart);
    FillCells(*lyrics, chart.lyricLines, [](CRynSegmentEvent& builder, const ChartLyric& lyric) {
        return builder.MakeText(lyric.duration, lyric.text);
    });
    section.SetTrackArray(lyricTrack, *lyrics);
}

void SetBars(CRynSection& section, const SongChart& chart)
{
    CRynSegmentEvent builder;
    for (const ChartMarker& marker : chart.markers) {
        if (marker.bar < chart.bars)
            section.SetBarControl(marker.bar, CRynControlSegment::kSectionMarker,
                builder.MakeSectionMarker(marker.substyle, 0, 0, marker.label));
    }
    for (const ChartTempo& tempo : chart.tempos) {
        const int32_t factor = std::clamp(int32_t(int64_t(tempo.bpm) * 1000000 / chart.tempo), 250000, 4000000);
        section.SetBarControl(tempo.bar, CRynControlSegment::kTempoChange,
            tempo.ramp ? builder.MakeTempoChange(1, KEP_NONE, factor) : builder.MakeTempoChange(0, factor, KEP_NONE));
    }
}

void SetCredits(CRynSong& song, const SongChart& chart)
{
    CRynCreditSettings& credits = song.GetCredits();
    credits.SetTitle(chart.title);
    credits.RemoveAllCredits();
    credits.SetCreditText(kRynCreditMusic, chart.music);
    if (!chart.lyrics.empty())
        credits.SetCreditText(kRynCreditLyrics, chart.lyrics);
    credits.SetCreditText(kRynCreditArrangement, chart.arranger);
    credits.SetCreditText(kRynCreditCopyright, chart.copyright);
    if (!chart.comments.empty())
        credits.SetComments(chart.comments);
}

void SetMelodySound(CRynSong& song, const SongChart& chart)
{
    const RynPartRecord* part = song.GetSongSettings().GetParts().Lookup(kMelody);
    if (part == nullptr)
        return;
    RynPartRecord copy = *part;
    const uint32_t values[3][3] = {{RYN_MUSIC_VOICE, uint32_t(chart.melodySound), 0},
        {RYN_MUSIC_CHAN_VOLUME, uint32_t(kMelodyLevel * 129), 0}, {RYN_MUSIC_PAN, uint32_t(kMelodyPan << 7), 0}};
    copy.controllerState.SetValues(3, values, false);
    song.ReplacePart(kMelody, copy);
}

// The band under the melody: every styled part's level trimmed (the synthesizer's volume
// curve is 40 log10 of the value).
void TrimBand(CRynSong& song, int trimDb)
{
    for (const uint16_t id : kStyled) {
        const RynPartRecord* part = song.GetSongSettings().GetParts().Lookup(id);
        if (part == nullptr || part->controllerState.Find(RYN_MUSIC_CHAN_VOLUME) == nullptr)
            continue;
        RynPartRecord copy = *part;
        const double level = part->controllerState.GetWord(RYN_MUSIC_CHAN_VOLUME, 0) * std::pow(10.0, trimDb / 40.0);
        const uint32_t values[1][3] = {{RYN_MUSIC_CHAN_VOLUME, uint32_t(std::clamp(std::lround(level), 0L, 16383L)), 0}};
        copy.controllerState.SetValues(1, values, false);
        song.ReplacePart(id, copy);
    }
}

// Every accompaniment part plays the style: a user's Change Style for the whole song, then
// for each part, its empty cells becoming style cells.
void PlayStyle(CRynSong& song, const std::string& name)
{
    const uint16_t flags = song.GetSongSettings().styleFlags & ~CRynSongSettings::kApplyToEachTrack
        & ~CRynSongSettings::kUpdateSongSettings;
    song.ChangeStyle(0, name.c_str(), flags, false, false);
    for (const uint16_t id : kStyled)
        song.ChangeStyle(id, name.c_str(), flags | CRynSongSettings::kApplyToEachTrack, true, true);
}

// The bars from `first` up to `end` keep what the style played there as events of their
// own, so that a later style leaves them as they are; their notes `db` louder or softer (the
// synthesizer's velocity curve, like its volume curve, is 40 log10 of the value).
void KeepStyleBars(CRynSection& section, int first, int end, int db)
{
    const double scale = std::pow(10.0, db / 40.0);
    section.UpdateAutostyles(nullptr, false);
    for (const uint16_t id : kStyled) {
        const int track = section.FindTrack(id);
        if (track < 0)
            continue;
        for (int bar = first; bar < end; ++bar) {
            const int index = section.SegmentIndexAt(track, bar * section.GetBarTicks());
            const CRynSegment* played = section.GetAutostyleSegment(track, index);
            if (played == nullptr)
                continue;
            std::unique_ptr<CRynSegment> cell = section.GetTrackArray(track)->CreateSegment();
            cell->Copy(*section.GetSegment(track, index), true);
            cell->SetFillMode(CRynSegment::kFillEvents);
            for (int e = 0; e < played->GetCount(); ++e) {
                CKepEventKernel event(*played->GetEvent(e));
                if (db != 0 && RynHasVelocity(event.GetType())) {
                    const long velocity = std::lround(RynGetValue(event, RYN_ATTR_VELOCITY) * scale);
                    RynSetValue(event, RYN_ATTR_VELOCITY, int32_t(std::clamp(velocity, 1L, 127L)));
                }
                cell->Insert(played->GetTime(e), &event, false);
            }
            section.SetSegment(track, index, *cell);
        }
    }
}

bool PlayStyles(CRynSong& song, CRynSection& section, const SongChart& chart, CRynStyleManager& styles,
    std::string& error)
{
    if (chart.styles.empty()) {
        error = "the chart has no Style";
        return false;
    }
    for (const ChartStyle& style : chart.styles) {
        if (styles.FindStyleName(style.name) < 0) {
            error = "the style \"" + style.name + "\" is not in the library";
            return false;
        }
    }
    // The later styles first: their bars keep what they played, and the song's own style
    // (the first) plays the rest.
    for (size_t i = 1; i < chart.styles.size(); ++i) {
        const ChartStyle& style = chart.styles[i];
        if (style.name == chart.styles[0].name)
            continue;
        const int end = i + 1 < chart.styles.size() ? chart.styles[i + 1].bar : chart.bars;
        PlayStyle(song, style.name);
        KeepStyleBars(section, style.bar, end, style.bandDb);
    }
    PlayStyle(song, chart.styles[0].name);
    section.UpdateAutostyles(nullptr, false);
    return true;
}

} // namespace

std::unique_ptr<CRynSong> BuildSong(const SongChart& chart, CRynStyleManager& styles, std::string& error)
{
    CRynSong::SetStyleManager(&styles);
    auto song = std::make_unique<CRynSong>(false, CSongSettings::ThisClass(), CStaffSettings::ThisClass());
    CRynSong::SetStyleManager(nullptr);
    CRynSongSettings& settings = song->GetSongSettings();
    const uint16_t styleFlags = settings.styleFlags;
    settings.SetMeter(chart.Meter(), true);
    settings.SetTempo(uint16_t(chart.tempo * 10));
    settings.SetKeySignature(chart.key);
    if (!chart.lyricLines.empty()) {
        // A song with words has the lyric track above its melody.
        settings.CreateLayoutParts({kLyrics, kMelody, 0x0401, kChords, 0x0200, 0x0402, 0x0500});
    }
    song->GetSections().RefreshSection(0, settings, chart.bars, nullptr);
    CRynSection& section = *song->GetSections().GetAt(0);
    if (section.GetBarTicks() != chart.BarTicks() || section.GetBarCount() != chart.bars) {
        error = "the section has " + std::to_string(section.GetBarCount()) + " bars of "
            + std::to_string(section.GetBarTicks()) + " ticks";
        return nullptr;
    }
    for (int bar = 1; bar < chart.bars; ++bar)
        section.SplitAllAt(bar * chart.BarTicks());
    SetBars(section, chart);
    if (!SetChords(section, chart, error))
        return nullptr;
    SetMelodyAndLyrics(section, chart);
    song->UpdateFormulaSets();
    SetCredits(*song, chart);
    if (!PlayStyles(*song, section, chart, styles, error))
        return nullptr;
    SetMelodySound(*song, chart);
    // A lead sheet: the chords above the melody with the bass a chart gives them ("D/F#"), the
    // words under it.
    CRynStaffSettings& staff = song->GetStaffSettings();
    int place = 0;
    for (const uint16_t track : {uint16_t(0), kChords, kMelody, kLyrics}) {
        int at = staff.FindItem(track);
        if (at < place)
            continue;
        while (at > place)
            staff.MoveItem(at--, true);
        ++place;
    }
    for (int i = 0; i < staff.GetItemCount(); ++i) {
        if (staff.GetItem(i).trackId >> 8 == 1)
            staff.SetItemSlash(i, 1);
    }
    TrimBand(*song, chart.bandDb);
    // The song keeps a new song's way of taking styles; the builder's own changes were steps.
    settings.styleFlags = styleFlags;
    song->SetModifiedFlag(false);
    return song;
}

bool WriteSongFile(CRynSong& song, const std::string& path)
{
    CKepArchive archive(VrxGetArchiveSignature());
    song.WriteArchive(archive);
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Save))
        return false;
    if (!archive.Write(file)) {
        file.Abort();
        return false;
    }
    return file.Close();
}

} // namespace songgen
