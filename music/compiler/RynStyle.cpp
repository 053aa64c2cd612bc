/*
 * Loads a style document and uses its sections as material to fill the segments of a song. Loading
 * joins each styled track into one cell, adds a scale track where needed and indexes the fragments
 * by code and meter. To fill a segment, the bars are first turned into a plan of pieces in style
 * ticks, then the events are copied along the plan, swung to the song's tempo, converted to its
 * resolution and fitted to the part's range or harmony. Previews skip the plan and compile a
 * fragment's bars straight from the style's own section. Apart from the simple getters, most work
 * relies on a style that was loaded successfully.
 */
#include "music/compiler/RynStyle.h"

#include "music/compiler/RynSectionCompiler.h"

#include "framework/foundation/KepArchive.h"
#include "framework/foundation/KepStatusProgress.h"
#include "music/basics/MusicTime.h"
#include "music/basics/PartKindTraits.h"
#include "music/basics/StyleFragment.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSectionArray.h"
#include "music/document/RynSong.h"
#include "music/events/RynDrumSegment.h"
#include "music/events/RynMelodySegment.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegment.h"
#include "music/events/SegmentEventKinds.h"
#include "music/events/SegmentEventValues.h"
#include "music/song/RynStyleContext.h"
#include "music/theory/RynDrumKitIndex.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/tracks/RynScaleArray.h"
#include "music/tracks/RynSegmentArray.h"
#include "music/tracks/RynTranslator.h"
#include "music/events/RynSongParts.h"
#include "music/song/RynSection.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynSongSettings.h"
#include "music/tracks/RynControlArray.h"
#include "platform/core/MulDiv.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace {
constexpr uint16_t kFileId = 2323;

// Which bar lengths to try for a meter the style lacks, one row for each size of the largest beat
// group. A largest group of 3 reads row 2 and tries 3, 4, 2 and then 1 beats.
constexpr int32_t kNumeratorOrder[4][4] = {{1, 2, 3, 4}, {2, 3, 4, 1}, {3, 4, 2, 1}, {4, 2, 3, 1}};

// The wanted denominator comes first, then the others by preference; anything but 2 and 4 is
// treated like 8.
const int32_t* DenominatorOrder(int32_t denominator)
{
    CVrxTraceScope trace(kFileId, 1);
    static constexpr int32_t kHalves[3] = {2, 4, 8};
    static constexpr int32_t kQuarters[3] = {4, 2, 8};
    static constexpr int32_t kOthers[3] = {8, 4, 2};
    return denominator == 2 ? kHalves : denominator == 4 ? kQuarters : kOthers;
}

int32_t PartKind(const RynPartRecord& part)
{
    CVrxTraceScope trace(kFileId, 2);
    return part.trackId >> 8;
}

// A note struck in the last beat before a bar line and held at least a sixteenth past it is
// tied over: it belongs to the chord that comes at the bar line (a tumbao's last note).
bool IsTiedOver(const CKepEventKernel& event, int32_t tick, int32_t barLine, int32_t quarter)
{
    CVrxTraceScope trace(kFileId, 31);
    const uint32_t kind = event.GetType();
    // With fewer than 4 ticks to the quarter a sixteenth would be 0 ticks, and a note that merely
    // reaches the bar line would pass as tied.
    if (!RynKindHas(kind, RYN_ATTR_PITCH) || !RynHasDuration(kind) || quarter < 4)
        return false;
    // With a quarter of 480 and a bar line at 1920, a note at 1680 needs a duration of at least
    // 360 to reach 2040. The sum is made in 64 bits so that a huge duration cannot wrap.
    return tick < barLine && tick >= barLine - quarter
        && int64_t(tick) + RynGetDuration(event) >= int64_t(barLine) + quarter / 4;
}

} // namespace

CRynStyle::CRynStyle(const KepSettingsClass& songSettingsClass, const KepSettingsClass& staffSettingsClass,
                     const RynRefexClass* refexClass)
    : m_songSettingsClass(songSettingsClass), m_staffSettingsClass(staffSettingsClass),
      m_refexClass(refexClass != nullptr ? *refexClass : CRynSectionRefex::ThisClass())
{
}

CRynStyle::~CRynStyle() = default;

void CRynStyle::Clear()
{
    CVrxTraceScope trace(kFileId, 3);
    m_song.reset();
    m_index.Clear();
    m_tripletFeel = 0;
}

// Replaces the loaded style. A wrong archive type is refused before anything changes, but once
// Clear has run the former style is gone even when the read fails.
bool CRynStyle::Load(const CKepArchive& archive, uint32_t fileTimeLow, uint32_t fileTimeHigh,
                     const CRynFormulaSettings* scaleCandidates)
{
    CVrxTraceScope trace(kFileId, 4);
    if (archive.GetType() != "vry")
        return false;
    Clear();
    m_fileTimeLow = fileTimeLow;
    m_fileTimeHigh = fileTimeHigh;
    m_song = std::make_unique<CRynSong>(false, m_songSettingsClass, m_staffSettingsClass, m_refexClass);
    if (m_song->ReadArchive(archive, 0, true) != 0 || !m_song->IsStyle())
        return false;
    CRynSectionArray& sections = m_song->GetSections();
    const CRynSongParts& parts = m_song->GetSongSettings().GetParts();
    int64_t feel = 0;
    for (int s = 0; s < sections.GetCount(); ++s) {
        CRynSection& section = *sections.GetAt(s);
        // Held for the whole pass over the tracks and released before the triplet feel is asked
        // for, so the feel is measured on the joined section.
        section.SetSuspendUpdates(true);
        section.SetBatchMode(true);
        // Every styled track becomes one plain cell, so a fragment is a span of one segment.
        for (int track = 0; track < section.GetTrackCount(); ++track) {
            // One track over the full length of the section. CopyFragmentEvents later reads
            // segment 0 alone, so a styled track left in several cells would lose all material
            // after the first.
            const RynCellRange range {0, track, section.GetLength(), track};
            section.SetFillMode(range, RynFillMode::kClear);
            const RynPartRecord* part = parts.Lookup(section.GetTrackId(track));
            if (part != nullptr && part->stylePart != kRynNoStylePart)
                section.JoinRange(range, false);
        }
        section.SetSuspendUpdates(false);
        section.SetBatchMode(false);
        int32_t count = 0;
        feel += section.GetTripletFeel(count);
    }
    // The plain mean over the sections, whatever their length: feels of 40, 60 and 80 give 60. A
    // style without sections gets 0 instead of a division by zero.
    m_tripletFeel = sections.GetCount() > 0 ? int32_t(feel / sections.GetCount()) : 0;
    AddScaleTrack(scaleCandidates);
    // Indexed last, when the tracks are joined and the scale track is in place; changing the
    // sections afterwards would leave the index behind.
    m_index.Build(sections);
    return true;
}

// Gives a style that has a chord part (0x0100) but no scale part (0x0300) scales derived from its
// chords. Without them FindFillPart refuses melodies that need harmony.
void CRynStyle::AddScaleTrack(const CRynFormulaSettings* candidates)
{
    CVrxTraceScope trace(kFileId, 5);
    if (!m_song)
        return;
    CRynSongSettings& settings = m_song->GetSongSettings();
    CRynSongParts& parts = settings.GetParts();
    if (parts.Lookup(0x0100) == nullptr || parts.Lookup(0x0300) != nullptr)
        return;
    // The scale part of the fixed layout, else a bare one: no channel, links or style slot.
    RynPartRecord record;
    record.trackId = 0x0300;
    record.channel = kRynNoChannel;
    record.stylePart = kRynNoStylePart;
    const int entry = settings.FindLayoutKind(3);
    // A layout entry overwrites the bare record set up above, so the three defaults hold only when
    // none is found.
    if (entry != KEP_NONE)
        settings.GetLayoutEntry(entry, &record);
    parts.Add(record);
    CRynSectionArray& sections = m_song->GetSections();
    for (int s = 0; s < sections.GetCount(); ++s) {
        CRynSection& section = *sections.GetAt(s);
        section.SetSuspendUpdates(true);
        section.SetBatchMode(true);
        // Refreshed after the part was added and before the tracks are looked up. A section in
        // which either track is not found, or which has no scale types, simply keeps no derived
        // scales.
        sections.RefreshSection(s, settings, KEP_NONE, nullptr);
        const int chords = section.FindTrack(0x0100);
        const int scales = section.FindTrack(0x0300);
        // The caller's candidates take precedence over the section's own set.
        const CRynFormulaSettings* types = candidates != nullptr ? candidates : section.GetFormulaSet(false);
        if (chords >= 0 && scales >= 0 && types != nullptr) {
            CRynScaleArray derived;
            derived.ScalesFromChords(*section.GetTrackArray(chords), *types);
            section.SetTrackArray(scales, std::move(derived));
        }
        section.SetSuspendUpdates(false);
        section.SetBatchMode(false);
    }
}

// Prefers the section's scale track and otherwise the array the section derives itself. The result
// belongs to the section. A song must be loaded, as m_song is used unchecked.
const CRynSegmentArray* CRynStyle::GetScaleArray(int index) const
{
    CVrxTraceScope trace(kFileId, 6);
    const CRynSection* section = m_song->GetSections().GetAt(index);
    if (section == nullptr)
        return nullptr;
    const int scaleTrack = section->FindTrack(0x0300);
    if (scaleTrack >= 0)
        return section->GetTrackArray(scaleTrack);
    return section->GetDerivedScaleArray();
}

const CRynSongSettings* CRynStyle::GetSongSettings() const
{
    CVrxTraceScope trace(kFileId, 7);
    return m_song ? &m_song->GetSongSettings() : nullptr;
}

const CRynStaffSettings* CRynStyle::GetStaffSettings() const
{
    CVrxTraceScope trace(kFileId, 8);
    return m_song ? &m_song->GetStaffSettings() : nullptr;
}

const CRynCreditSettings* CRynStyle::GetCredits() const
{
    CVrxTraceScope trace(kFileId, 33);
    return m_song ? &m_song->GetCredits() : nullptr;
}

int32_t CRynStyle::GetResolution() const
{
    CVrxTraceScope trace(kFileId, 9);
    return m_song ? m_song->GetSongSettings().resolution : 0;
}

// One bit for each substyle, counted down from the top: substyle 1 sets 0x8000 and substyle 2 sets
// 0x4000, so substyles 1 and 3 together give 0xA000.
uint16_t CRynStyle::GetSubstyleMask() const
{
    CVrxTraceScope trace(kFileId, 10);
    uint16_t mask = 0;
    for (int i = 0; i < m_index.GetSubstyleCount(); ++i)
        mask |= uint16_t(0x8000u >> (m_index.GetSubstyleAt(i, false) - 1));
    return mask;
}

// Kind 1 takes the first chord part whatever its slot. For the other kinds the first part in the
// slot decides: if it is of another kind the answer is null, and no later part is tried.
const RynPartRecord* CRynStyle::FindStylePart(uint8_t slot, int32_t kind) const
{
    CVrxTraceScope trace(kFileId, 11);
    if (!m_song)
        return nullptr;
    const CRynSongParts& parts = m_song->GetSongSettings().GetParts();
    for (int i = 0; i < parts.GetCount(); ++i) {
        const RynPartRecord* part = parts.GetAt(i);
        const bool match = kind == 1 ? PartKind(*part) == 1 : part->stylePart == slot;
        if (match)
            return PartKind(*part) == kind ? part : nullptr;
    }
    return nullptr;
}

const RynPartRecord* CRynStyle::FindStylePartFor(const RynPartRecord* part) const
{
    CVrxTraceScope trace(kFileId, 12);
    return part != nullptr ? FindStylePart(part->stylePart, PartKind(*part)) : nullptr;
}

void CRynStyle::GetFragmentNames(std::vector<std::string>& names) const
{
    CVrxTraceScope trace(kFileId, 13);
    names.clear();
    for (int i = 0; i < m_index.GetCount(); ++i) {
        uint32_t key = 0;
        m_index.GetAt(key, i);
        int32_t first = 0;
        int32_t second = 0;
        // The upper half of a key is the fragment code. Keys that differ only in the lower half,
        // as for one fragment in several meters, yield the same name, hence the check for
        // duplicates below.
        const int32_t kind = SplitFragmentCode(uint16_t(key >> 16), first, second);
        const std::string name = GetFragmentName(kind, first, second);
        // Material ahead of a section's first label has no name and cannot be chosen.
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
}

// Looks for material in three steps and stops at the first that succeeds: the exact meter, then
// the plain meter behind a compound one, then bars of another meter laid over the beat groups. The
// plan is emptied first, so false leaves it empty.
bool CRynStyle::FindFragment(CRynStyleFragArray& plan, uint16_t code, uint16_t meter, bool compound) const
{
    CVrxTraceScope trace(kFileId, 14);
    plan.RemoveAll();
    const int32_t resolution = m_index.GetResolution();
    if (const RynStyleFragment* direct = m_index.Lookup(CRynStyleFragIndex::MakeKey(code, meter))) {
        plan.Add(direct->section, direct->start, direct->length, direct->placedLength);
        return true;
    }
    uint16_t wanted = meter;
    if (compound) {
        // A compound meter borrows from its plain counterpart stretched by 3/2: a fragment of 960
        // ticks is placed over 1440.
        if (const uint16_t beats = GetCompoundTimeSig(meter)) {
            if (const RynStyleFragment* found = m_index.Lookup(CRynStyleFragIndex::MakeKey(code, beats))) {
                plan.Add(found->section, found->start, found->length, found->length * 3 / 2);
                return true;
            }
            // From here on the search works in the plain meter; the difference between wanted and
            // meter later brings back the 3/2 stretch.
            wanted = beats;
        }
    }
    std::vector<int32_t> groups;
    if (GetBeatGroups(groups, wanted, GetTimeSigGroups(wanted), 4) == 0)
        return false;
    // Held to 1 to 4, the rows of kNumeratorOrder, as the result less one is used as its index.
    const int32_t largest = std::clamp(*std::max_element(groups.begin(), groups.end()), 1, 4);
    const int32_t* denominators = DenominatorOrder(TimeSigDenominator(wanted));
    const RynStyleFragment* found = nullptr;
    uint16_t foundMeter = 0;
    // The denominators change fastest. For a meter in quarters whose largest group is 3 the order
    // is 3/4, 3/2, 3/8, then 4/4 and so on, and the first fragment found is taken.
    for (int32_t numerator : kNumeratorOrder[largest - 1]) {
        for (int j = 0; j < 3 && found == nullptr; ++j) {
            foundMeter = MakeTimeSigWord(numerator, denominators[j]);
            found = m_index.Lookup(CRynStyleFragIndex::MakeKey(code, foundMeter));
        }
        if (found != nullptr)
            break;
    }
    if (found == nullptr)
        return false;
    // Each beat group takes the start of the next bar of the fragment, at the asked meter's beat.
    const int32_t beatsPerBar = TimeSigNumerator(foundMeter);
    const int32_t foundDenominator = TimeSigDenominator(foundMeter);
    const int32_t wantedDenominator = TimeSigDenominator(wanted);
    const int32_t barTicks = GetBarTicks(foundMeter, resolution);
    // At least one bar, so that the modulo below never divides by zero and a fragment shorter than
    // its bar is still used.
    const int32_t barCount = barTicks > 0 ? std::max(1, found->length / barTicks) : 1;
    // Enough rounds to use the fragment's bars: 4 bars over 2 groups make 2 passes, the first with
    // bars 0 and 1, the second with bars 2 and 3.
    const int32_t passes = std::max<int32_t>(1, barCount / int32_t(groups.size()));
    int32_t bar = 0;
    for (int32_t pass = 0; pass < passes; ++pass) {
        for (int32_t size : groups) {
            // A group of 4 over a bar of 3 beats becomes two pieces, 3 beats and then 1, both read
            // from the start of the same bar.
            for (int32_t placed = 0; placed < size; placed += beatsPerBar) {
                const int32_t beats = std::min(size - placed, beatsPerBar);
                // The source is measured in the fragment's beats and the placed length in the
                // wanted ones. At a resolution of 480, 3 beats from a 3/4 fragment are 1440 ticks,
                // and under a denominator of 8 they are placed over 720.
                const int32_t source = beats * 4 * resolution / foundDenominator;
                int32_t placedLength = MulDiv(beats * 4, resolution, wantedDenominator);
                if (wanted != meter)
                    placedLength = placedLength * 3 / 2;
                plan.Add(found->section, found->start + bar * barTicks, source, placedLength);
            }
            // A group wider than the fragment's bar starts that bar again; the next group
            // takes the next bar.
            bar = (bar + 1) % barCount;
        }
    }
    return true;
}

int32_t CRynStyle::ToStyleTicks(int32_t ticks, int32_t resolution) const
{
    CVrxTraceScope trace(kFileId, 15);
    return MulDiv(ticks, m_index.GetResolution(), resolution);
}

// Adds one run of bars, with one meter and one substyle, to the plan. current is the substyle
// playing and next the marker at the run's end, 0 meaning none. Positions come in song ticks and
// the pieces go out in style ticks, filled up with silence so that the run keeps its exact length.
void CRynStyle::PlanMeterRun(CRynStyleFragArray& plan, int32_t start, int32_t end, uint16_t meter, int32_t current,
                             uint16_t nextMeter, int32_t next, bool ending, int32_t resolution, bool compound) const
{
    CVrxTraceScope trace(kFileId, 16);
    if (meter == 0) {
        AssertFail(775);
        return;
    }
    if (!ending && current != 0 && next != 0 && nextMeter == 0) {
        AssertFail(802);
        return;
    }
    // Both ends are converted and then subtracted, so that roundings do not add up over many runs;
    // FillAlongPlan insists that the plan's total matches the converted length to the tick.
    const int32_t length = ToStyleTicks(end, resolution) - ToStyleTicks(start, resolution);
    if (current == 0 && next == 0) {
        plan.AddSilence(length);
        return;
    }
    uint16_t mainCode = 0;
    uint16_t transitionCode = 0;
    // An ending run plays the ending of the current substyle. A change of substyle plays the main
    // part and a fill-in, a first substyle gets an intro, and the marker kRynSubstyleX gets
    // neither because the ending that follows takes that role.
    if (ending) {
        mainCode = MakeFragmentCode(RYN_FRAGMENT_ENDING, current, 0);
    } else if (next != 0) {
        if (current != 0) {
            mainCode = MakeFragmentCode(RYN_FRAGMENT_MAIN, current, 0);
            if (next != kRynSubstyleX)
                transitionCode = MakeFragmentCode(RYN_FRAGMENT_FILL_IN, current, next);
        } else if (next != kRynSubstyleX) {
            transitionCode = MakeFragmentCode(RYN_FRAGMENT_INTRO, next, 0);
        }
    } else {
        mainCode = MakeFragmentCode(RYN_FRAGMENT_MAIN, current, 0);
    }
    CRynStyleFragArray transition;
    const bool hasTransition = transitionCode != 0 && FindFragment(transition, transitionCode, meter, compound);
    // The transition is reserved at the end of the run: 7680 ticks with a fill-in of 1920 leave
    // 5760 for the main part. A transition longer than the run leaves 0.
    int32_t mainLength = hasTransition ? std::max(0, length - transition.GetTotalLength()) : length;
    CRynStyleFragArray main;
    const bool hasMain = mainCode != 0 && FindFragment(main, mainCode, meter, compound) && main.GetTotalLength() > 0;
    // An ending is played once and never repeated; what is left of its run becomes silence.
    if (ending && hasMain)
        mainLength = std::min(mainLength, main.GetTotalLength());
    if (mainLength > 0) {
        if (hasMain)
            plan.AppendRepeated(main, mainLength);
        else
            plan.AddSilence(mainLength);
    }
    // Something remains here only for a transition or for an ending shorter than its run, since
    // the main part or silence otherwise took the whole length.
    const int32_t rest = length - mainLength;
    if (rest <= 0)
        return;
    if (hasTransition && !ending) {
        // The transition ends the run: it must reach back to where the main part stopped.
        if (transition.GetTotalLength() < rest)
            AssertFail(848);
        transition.TrimToLength(rest);
        plan.AppendRepeated(transition, INT32_MIN);
    } else {
        plan.AddSilence(rest);
    }
}

// Walks the bars in runs that end at the next meter change or marker, whichever comes first, and
// hands each to PlanMeterRun. With 8 bars of one meter, marker 1 on bar 0 and marker 2 on bar 4,
// the first run covers bars 0 to 3 and leads into substyle 2, and the second covers bars 4 to 7.
bool CRynStyle::PlanSegment(CRynStyleFragArray& plan, const CRynControlArray& bars, int32_t resolution, bool compound,
                            int32_t pickupBars) const
{
    CVrxTraceScope trace(kFileId, 17);
    if (plan.GetCount() != 0) {
        AssertFail(652);
        plan.RemoveAll();
    }
    const int n = bars.GetCount();
    if (n == 0 || bars.GetTimeSig(0) == 0 || resolution < 1)
        return false;
    bool anyMarker = false;
    for (int i = 0; i < n && !anyMarker; ++i)
        anyMarker = bars.GetMarkerSubstyle(i) != 0;
    // With markers, the bars before the first one have substyle 0, which gives silence and an
    // intro. Without any, substyle 1 plays throughout, or from the end of the pickup.
    int32_t current = anyMarker ? bars.GetMarkerSubstyle(0) : (pickupBars > 0 ? 0 : 1);
    bool ending = false;
    uint16_t meter = bars.GetTimeSig(0);
    const int32_t total = bars.GetStart(n - 1) + bars.GetLength(n - 1);
    for (int p = 0; p < n;) {
        int meterEnd = n;
        for (int q = p + 1; q < n; ++q) {
            const uint16_t timeSig = bars.GetTimeSig(q);
            // A bar without a meter cannot be planned. The plan may already hold earlier runs at
            // this point, so a caller must discard it on false.
            if (timeSig == 0)
                return false;
            if (timeSig != meter) {
                meterEnd = q;
                break;
            }
        }
        int markerEnd = n;
        int32_t nextMarker = 0;
        for (int q = p + 1; q < n; ++q) {
            if (const int32_t substyle = bars.GetMarkerSubstyle(q)) {
                markerEnd = q;
                nextMarker = substyle;
                break;
            }
        }
        // Without markers the end of the pickup acts as a marker for substyle 1, so that the
        // pickup is planned like the bars ahead of a first marker.
        if (!anyMarker && pickupBars > 0 && p < pickupBars && markerEnd >= pickupBars) {
            markerEnd = pickupBars;
            nextMarker = 1;
        }
        int endBar = n;
        uint16_t nextMeter = 0;
        int32_t next = 0;
        // Neither a meter change nor a marker is left: the defaults set above make this the last
        // run, up to the end of the bars.
        if (meterEnd == n && markerEnd == n) {
        } else if (meterEnd == markerEnd) {
            endBar = meterEnd;
            nextMeter = bars.GetTimeSig(endBar);
            next = nextMarker;
        } else if (markerEnd < meterEnd) {
            endBar = markerEnd;
            nextMeter = meter;
            next = nextMarker;
        } else {
            // A meter change alone keeps next at 0, so the current substyle carries on in the new
            // meter without a fill-in.
            endBar = meterEnd;
            nextMeter = bars.GetTimeSig(endBar);
        }
        const int32_t startTick = bars.GetStart(p);
        const int32_t endTick = endBar < n ? bars.GetStart(endBar) : total;
        PlanMeterRun(plan, startTick, endTick, meter, current, nextMeter, next, ending, resolution, compound);
        p = endBar;
        meter = nextMeter;
        // After an ending nothing plays until a marker names a substyle. This must come before
        // next is looked at, since the marker that closes the ending run may set current again.
        if (ending) {
            current = 0;
            ending = false;
        }
        // The marker leaves current alone, because the ending fragment is looked up by the
        // substyle that was playing.
        if (next == kRynSubstyleX)
            ending = true;
        else if (next != 0)
            current = next;
    }
    return true;
}

// Plans one chosen fragment over the ticks from start to end, going by the meters found there.
// With loop it is repeated through every meter run; without, it is played once from the start and
// the rest is silence.
bool CRynStyle::PlanFragmentRun(CRynStyleFragArray& plan, const CRynControlArray& bars, int32_t resolution,
                                int32_t start, int32_t end, uint16_t code, bool loop, bool compound) const
{
    CVrxTraceScope trace(kFileId, 18);
    if (plan.GetCount() != 0) {
        AssertFail(1048);
        plan.RemoveAll();
    }
    const int n = bars.GetCount();
    if (n == 0 || end <= start || resolution < 1)
        return false;
    const int first = bars.IndexAt(start);
    // end is exclusive, so a span that stops on a bar line does not draw in the next bar.
    const int last = bars.IndexAt(end - 1);
    if (first < 0 || last < first)
        return false;
    const int32_t total = ToStyleTicks(end, resolution) - ToStyleTicks(start, resolution);
    for (int p = first; p <= last;) {
        const uint16_t meter = bars.GetTimeSig(p);
        if (meter == 0)
            return false;
        int q = p + 1;
        while (q <= last && bars.GetTimeSig(q) == meter)
            ++q;
        if (q <= last && bars.GetTimeSig(q) == 0)
            return false;
        // The first and last runs are clipped to the span, which may begin or end inside a bar.
        const int32_t runStart = std::max(start, bars.GetStart(p));
        const int32_t runEnd = q <= last ? bars.GetStart(q) : end;
        const int32_t length = ToStyleTicks(runEnd, resolution) - ToStyleTicks(runStart, resolution);
        CRynStyleFragArray fragment;
        // A missing or empty fragment still takes up its time as silence, so later runs stay in
        // place.
        if (!FindFragment(fragment, code, meter, compound) || fragment.GetTotalLength() < 1) {
            plan.AddSilence(length);
        } else if (loop) {
            plan.AppendRepeated(fragment, length);
        } else {
            plan.AppendRepeated(fragment, std::min(length, fragment.GetTotalLength()));
            if (fragment.GetTotalLength() < length)
                plan.AddSilence(length - fragment.GetTotalLength());
        }
        // Played once, the fragment belongs to the first meter run alone; the later runs are not
        // looked at, only padded.
        if (!loop) {
            if (plan.GetTotalLength() < total)
                plan.AddSilence(total - plan.GetTotalLength());
            return true;
        }
        p = q;
    }
    return true;
}

int32_t CRynStyle::SwingFromTripletFeel(int32_t feel)
{
    CVrxTraceScope trace(kFileId, 19);
    // Off-beat eighths at a share p of the beat lie (p - 1/2) from a sixteenth and (2/3 - p)
    // from a triplet while p <= 5/8, (3/4 - p) and (2/3 - p) beyond: the measure's ratio of
    // the two distances, solved for p.
    const double f = std::clamp(feel, 0, 100) / 100.0;
    // A feel of 50 gives 0.5 + 0.5 / 7, a share of 57, and a feel of 100 gives two thirds, or 67.
    // Both formulas meet at 0.625 for f = 0.8, and the second divisor is above 4.8 wherever it is
    // used.
    const double share = f <= 0.8 ? 0.5 + f / (2 * (4 - f)) : 2.0 / 3 - (1 - f) / (21 * f - 12);
    return int32_t(std::lround(share * 100));
}

// Copies the style track's events piece by piece into scratch, which is in style ticks and must
// already have the plan's length. Notes are cut at the end of their piece, except those tied over
// a bar line, which are shortened in a second pass once all pieces are in.
void CRynStyle::CopyFragmentEvents(CRynSegment& scratch, const CRynStyleFragArray& plan, uint16_t styleTrackId,
                                   int changeMode) const
{
    CVrxTraceScope trace(kFileId, 20);
    const CRynSectionArray& sections = m_song->GetSections();
    const bool melody = dynamic_cast<const CRynMelodySegment*>(&scratch) != nullptr;
    // The notes tied over the end of their material (placed tick, pitch).
    std::vector<std::pair<int32_t, int32_t>> tiedOver;
    int32_t position = 0;
    for (int p = 0; p < plan.GetCount(); ++p) {
        const RynStylePiece& piece = plan.GetAt(p);
        const int32_t at = position;
        // Moved on before any of the skips below, so that silence, a missing section or a missing
        // track still takes its time.
        position += piece.placedLength;
        if (piece.IsSilence() || piece.sourceLength < 1)
            continue;
        const CRynSection* section = sections.GetAt(piece.section);
        const int track = section != nullptr ? section->FindTrack(styleTrackId) : -1;
        // Segment 0 is the whole track, because Load joined each styled track into one cell.
        const CRynSegment* source = track >= 0 ? section->GetSegment(track, 0) : nullptr;
        if (source == nullptr)
            continue;
        const bool stretched = piece.sourceLength != piece.placedLength;
        const int32_t sourceEnd = piece.start + piece.sourceLength;
        const int32_t barTicks = section->GetBarTicks();
        // Ties are considered for melodies alone, and only when the piece stops on a bar line of
        // its section.
        const bool endsOnBarLine = melody && barTicks > 0 && sourceEnd % barTicks == 0;
        // The source is in time order: only the piece's own events are visited.
        for (int i = source->FindTime(piece.start); i < source->GetCount(); ++i) {
            const int32_t tick = source->GetTime(i);
            if (tick >= sourceEnd)
                break;
            CKepEventKernel event(*source->GetEvent(i));
            int32_t placedTick = at + tick - piece.start;
            if (stretched) {
                // In a piece of 960 ticks placed over 1440, an event 240 ticks in lands 360 ticks
                // in, and its durations are scaled by the same ratio.
                placedTick = at + MulDiv(tick - piece.start, piece.placedLength, piece.sourceLength);
                event.ScaleInts(piece.sourceLength, piece.placedLength, 0, INT32_MAX);
            }
            // A note never sounds past the end of the material it was taken from, unless it is
            // tied over the bar line there: it then rings into what follows.
            if (endsOnBarLine && IsTiedOver(*source->GetEvent(i), tick, sourceEnd, GetResolution())) {
                tiedOver.emplace_back(placedTick, RynGetValue(event, RYN_ATTR_PITCH));
            } else if (RynHasDuration(event.GetType())) {
                const int32_t rest = sourceEnd - tick;
                // The event was already scaled, so the room left must be too: 120 ticks before the
                // end of a piece stretched from 960 to 1440 allow 180.
                const int32_t limit = stretched ? MulDiv(rest, piece.placedLength, piece.sourceLength) : rest;
                // A part that retriggers its notes keeps a note whole whose sounding before the
                // end is too short to matter.
                const bool cut = changeMode != 2
                    || RynIsSplitPartSignificant(tick, RynGetDuration(*source->GetEvent(i)), sourceEnd,
                                                 GetResolution(), true);
                if (RynGetDuration(event) > limit && cut)
                    RynSetValue(event, RYN_ATTR_DURATION, limit);
            }
            scratch.Insert(placedTick, &event, true);
        }
    }
    // A tied note stops where the next note is struck (the next material's downbeat, when it
    // plays one), and at the end.
    for (const auto& [tick, pitch] : tiedOver) {
        int32_t next = scratch.GetLength();
        // Starts one tick later, so that other notes of the same chord do not count as the next
        // note.
        for (int k = scratch.FindTime(tick + 1); k < scratch.GetCount(); ++k) {
            if (RynKindHas(scratch.GetEvent(k)->GetType(), RYN_ATTR_PITCH)) {
                next = std::min(next, scratch.GetTime(k));
                break;
            }
        }
        // The pitch picks the tied note out from the others struck at its tick.
        for (int k = scratch.FindTime(tick); k < scratch.GetCount() && scratch.GetTime(k) == tick; ++k) {
            CKepEventKernel& note = *scratch.GetEvent(k);
            if (RynHasDuration(note.GetType()) && RynKindHas(note.GetType(), RYN_ATTR_PITCH)
                && RynGetValue(note, RYN_ATTR_PITCH) == pitch && RynGetDuration(note) > next - tick)
                RynSetValue(note, RYN_ATTR_DURATION, std::max(1, next - tick));
        }
    }
}

// Decides whether a part can be filled from the style and with which style part. Kinds 2, 4 and 5
// are supported; null stands for a missing context, another kind or a slot the style does not
// serve.
const RynPartRecord* CRynStyle::FindFillPart(const RynStyleContext& context, bool needHarmony) const
{
    CVrxTraceScope trace(kFileId, 21);
    if (!m_song || context.part == nullptr || context.bars == nullptr || context.track == nullptr
        || context.resolution < 1)
        return nullptr;
    const int32_t kind = PartKind(*context.part);
    if (kind != 2 && kind != 4 && kind != 5)
        return nullptr;
    // A melody is fitted from the style's scale track to the song's harmony.
    if (kind == 4 && needHarmony
        && (context.harmony == nullptr || m_song->GetSongSettings().GetParts().Lookup(0x0300) == nullptr))
        return nullptr;
    return FindStylePart(context.part->stylePart, kind);
}

void CRynStyle::SwingToTempo(CRynSegment& scratch, int32_t tempo) const
{
    CVrxTraceScope trace(kFileId, 32);
    // A style writes its swing as played at its own tempo; players swing lighter as the tempo
    // rises and harder as it falls. The off-beat eighths (between 55 and 72 hundredths of
    // their beat) move, their distance from the middle of the beat scaled by the tempo ratio
    // to the power 0.74 (half as fast again takes a 2:1 shuffle to about 1.6:1), never past
    // the triplet's 2:1.
    const CRynSongSettings* settings = GetSongSettings();
    const int32_t quarter = GetResolution();
    // Nothing moves without two known tempos, for a style that hardly swings, or when the tempos
    // are equal and the scale would be 1.
    if (settings == nullptr || tempo <= 0 || settings->GetTempo() == 0 || quarter <= 0 || GetSwing() < kSwingingShare
        || tempo == settings->GetTempo())
        return;
    const double scale = std::pow(double(settings->GetTempo()) / tempo, 0.74);
    const int32_t low = quarter * 55 / 100;
    const int32_t high = quarter * 72 / 100;
    for (int k = scratch.GetCount() - 1; k >= 0; --k) {
        const int32_t tick = scratch.GetTime(k);
        const int32_t within = tick % quarter;
        if (within <= low || within >= high)
            continue;
        // With a quarter of 480, a style at tempo 800 and a song at 1200, the scale is about 0.74.
        // An eighth 320 ticks into its beat then goes to a share of about 0.62, which is tick 299.
        const double share = std::clamp(0.5 + (double(within) / quarter - 0.5) * scale, 0.52, 2.0 / 3);
        const int32_t moved = tick - within + int32_t(std::lround(share * quarter));
        // A note that would land at or past the end of the segment stays where it is.
        if (moved == tick || moved >= scratch.GetLength())
            continue;
        CKepEventKernel event(*scratch.GetEvent(k));
        // A note keeps its end where it was, so that it neither overlaps the next beat nor
        // leaves a gap before it.
        if (RynHasDuration(event.GetType()))
            RynSetValue(event, RYN_ATTR_DURATION, std::max(1, RynGetDuration(event) - (moved - tick)));
        scratch.RemoveAt(k);
        scratch.Insert(moved, &event, false);
    }
}

// Carries out a finished plan: copy, swing, convert the resolution, then fit to the part and fill
// the target. The copy and the swing work in style ticks, so both must come before the conversion.
// fitRange bounds drum and chord hits to the part's range, and paste only selects which assertion
// number is reported.
bool CRynStyle::FillAlongPlan(CRynSegment& target, const RynStyleContext& context, const CRynStyleFragArray& plan,
                              const RynPartRecord& stylePart, bool fitRange, int32_t spanStart, bool drop,
                              bool paste) const
{
    CVrxTraceScope trace(kFileId, 22);
    const int32_t length = target.GetLength();
    // The plan is counted in style ticks and the target in song ticks, so the length is converted
    // by the same function the planners used.
    if (plan.GetTotalLength() != ToStyleTicks(length, context.resolution)) {
        AssertFail(paste ? 768 : 473);
        return false;
    }
    // A range given in the context overrides the one stored in the part.
    const CKepEventKernel* range = context.range != nullptr ? context.range : &context.part->rangeSetting;
    std::unique_ptr<CRynSegment> scratch = context.track->CreateSegment();
    scratch->SetLength(plan.GetTotalLength(), GetResolution());
    const CKepEventKernel* mode = context.part->controllerState.Find(RYN_MUSIC_CHANGE_MODE);
    CopyFragmentEvents(*scratch, plan, stylePart.trackId, mode != nullptr ? mode->GetWord(0) : 0);
    SwingToTempo(*scratch, context.tempo);
    if (GetResolution() != context.resolution) {
        scratch->ChangeResolution(GetResolution(), context.resolution);
    } else {
        // At the style's own resolution the conversion would change no tick, value or reach;
        // it would only hold every duration to [1, length].
        for (int k = 0; k < scratch->GetCount(); ++k) {
            CKepEventKernel& event = *scratch->GetEvent(k);
            if (!RynHasDuration(event.GetType()))
                continue;
            const int32_t duration = RynGetDuration(event);
            if (duration < 1 || duration > length)
                RynSetValue(event, RYN_ATTR_DURATION, std::min(length, std::max(duration, 1)));
        }
    }
    if (scratch->GetLength() != length) {
        AssertFail(paste ? 776 : 481);
        return false;
    }
    if (PartKind(*context.part) == 4)
        return TranslateMelody(target, *scratch, context, plan, stylePart, spanStart, drop);
    if (PartKind(*context.part) == 5) {
        // Without a drum kit range there is nothing to play the hits on: the target stays unfilled
        // and this still counts as success. A chord part without a chord range is treated alike.
        if (range->GetType() != RYN_SEG_DRUM_KIT)
            return true;
        if (fitRange) {
            CRynDrumKitIndex kit;
            kit.Build(range, nullptr);
            if (auto* drums = dynamic_cast<CRynDrumSegment*>(scratch.get()))
                drums->FitKit(&kit, false);
        }
    } else if (range->GetType() != RYN_SEG_CHORD_RANGE) {
        return true;
    } else if (fitRange) {
        // Hits reaching past the part's voices lose their top tones, or go when none is left.
        const int32_t voices = range->GetByte(0);
        // Runs backwards so that a removal does not shift the hits still to come. With 4 voices
        // the tones are 0 to 3: a hit from 2 to 5 becomes 2 to 3, and one from 4 to 5 is removed.
        for (int k = scratch->GetCount() - 1; k >= 0; --k) {
            CKepEventKernel& hit = *scratch->GetEvent(k);
            if (!RynKindHas(hit.GetType(), RYN_ATTR_HIGH_TONE) || RynGetValue(hit, RYN_ATTR_HIGH_TONE) < voices)
                continue;
            if (RynKindHas(hit.GetType(), RYN_ATTR_LOW_TONE) && RynGetValue(hit, RYN_ATTR_LOW_TONE) < voices)
                RynSetValue(hit, RYN_ATTR_HIGH_TONE, voices - 1);
            else
                scratch->RemoveAt(k);
        }
    }
    target.FillFrom(scratch.get(), true);
    return true;
}

// Fills a whole autostyle cell: checks that the target is empty and as long as the bars, finds the
// style part, plans from meters and markers, and fills with range fitting on and dropping allowed.
bool CRynStyle::ApplyToSegment(CRynSegment& target, const RynStyleContext& context, int32_t pickupBars) const
{
    CVrxTraceScope trace(kFileId, 23);
    if (target.GetCount() != 0) {
        AssertFail(453);
        return false;
    }
    // An autostyle cell covers the whole bar array.
    if (context.bars != nullptr && context.bars->GetCount() > 0) {
        const int last = context.bars->GetCount() - 1;
        if (target.GetLength() != context.bars->GetStart(last) + context.bars->GetLength(last)) {
            AssertFail(454);
            return false;
        }
    }
    const RynPartRecord* stylePart = FindFillPart(context, true);
    if (stylePart == nullptr)
        return false;
    CRynStyleFragArray plan;
    if (!PlanSegment(plan, *context.bars, context.resolution, (context.compoundFlag & 1) != 0, pickupBars))
        return false;
    return FillAlongPlan(target, context, plan, *stylePart, true, 0, true, false);
}

// Fills a target that stands for the song ticks from start to end with one named fragment. As the
// target itself starts at 0, start is passed on so that harmony and bar lines are read at the
// right place.
bool CRynStyle::PasteToSegment(CRynSegment& target, const RynStyleContext& context, int32_t start, int32_t end,
                               uint16_t code, bool rangeFlag, bool loopFlag, bool melodyFlag) const
{
    CVrxTraceScope trace(kFileId, 24);
    if (target.GetCount() != 0) {
        AssertFail(741);
        return false;
    }
    if (target.GetLength() != end - start) {
        AssertFail(742);
        return false;
    }
    // melodyFlag works twice: it demands the harmony up front and is later passed on as drop. When
    // it is false, a melody without harmony gets past this check and is refused by TranslateMelody
    // instead.
    const RynPartRecord* stylePart = FindFillPart(context, melodyFlag);
    if (stylePart == nullptr)
        return false;
    CRynStyleFragArray plan;
    if (!PlanFragmentRun(plan, *context.bars, context.resolution, start, end, code, loopFlag,
                         (context.compoundFlag & 1) != 0))
        return false;
    return FillAlongPlan(target, context, plan, *stylePart, rangeFlag, start, melodyFlag, true);
}

// Builds the scales the style material was written over, laid out along the same plan and already
// in song ticks. TranslateMelody compares them with the song's harmony.
bool CRynStyle::CopyFragmentCells(CRynSegmentArray& scales, const CRynStyleFragArray& plan, int32_t resolution) const
{
    CVrxTraceScope trace(kFileId, 25);
    const int32_t styleResolution = GetResolution();
    // Used on positions rather than lengths. A length is the difference of two converted
    // positions, so the cells always add up to the converted total.
    const auto toTarget = [&](int64_t ticks) { return MulDiv(int32_t(ticks), resolution, styleResolution); };
    int64_t position = 0;
    for (int p = 0; p < plan.GetCount(); ++p) {
        const RynStylePiece& piece = plan.GetAt(p);
        const int64_t at = position;
        position += piece.placedLength;
        const CRynSegmentArray* harmony = piece.IsSilence() ? nullptr : GetScaleArray(piece.section);
        const auto* source = dynamic_cast<const CRynHarmonyArray*>(harmony);
        CRynScaleArray cut;
        if (source == nullptr || piece.sourceLength < 1
            || !source->FillFrom(cut, piece.start, piece.start + piece.sourceLength, piece.sourceLength, false)) {
            // Silence, or a piece whose harmony cannot be cut out, becomes an empty cell of the
            // same length; without it all later scales would slide forward.
            std::unique_ptr<CRynSegment> empty = scales.CreateSegment();
            empty->SetLength(toTarget(position) - toTarget(at), resolution);
            if (empty->GetLength() > 0)
                scales.Add(*empty);
            continue;
        }
        // Each harmony cell mapped onto the piece's placed span, at the target resolution.
        int64_t sourceAt = 0;
        for (int i = 0; i < cut.GetCount(); ++i) {
            // Borders come from the running sum of the source lengths. Two cells of 480 in a piece
            // stretched from 960 to 1440 run from 0 to 720 and from 720 to 1440.
            const int64_t from = at + MulDiv(int32_t(sourceAt), piece.placedLength, piece.sourceLength);
            sourceAt += cut.GetLength(i);
            const int64_t to = at + MulDiv(int32_t(sourceAt), piece.placedLength, piece.sourceLength);
            const int32_t length = toTarget(to) - toTarget(from);
            // A cell that shrinks to nothing is left out, and no gap arises because the next one
            // starts at the same converted tick.
            if (length < 1)
                continue;
            std::unique_ptr<CRynSegment> cell = scales.CreateSegment();
            cell->Copy(*cut.GetAt(i), true);
            // The style's cells come at the style's resolution; the target is at the song's.
            if (resolution > 0 && cell->GetResolution() > 0 && cell->GetResolution() != resolution)
                cell->ChangeResolution(cell->GetResolution(), resolution);
            // Set after the copy and the change of resolution, so that the length worked out from
            // the borders replaces the cell's own.
            cell->SetLength(length, resolution);
            scales.Add(*cell);
        }
    }
    return true;
}

// Maps the copied notes from the style's scales and note range to the song's. False means that
// harmony or a note range is missing, or that the style's scales do not cover the target.
bool CRynStyle::TranslateMelody(CRynSegment& target, const CRynSegment& scratch, const RynStyleContext& context,
                                const CRynStyleFragArray& plan, const RynPartRecord& stylePart, int32_t spanStart,
                                bool drop) const
{
    CVrxTraceScope trace(kFileId, 26);
    const auto* songHarmony = dynamic_cast<const CRynHarmonyArray*>(context.harmony);
    const CKepEventKernel& songRange = context.range != nullptr ? *context.range : context.part->rangeSetting;
    if (songHarmony == nullptr || songRange.GetType() != RYN_SEG_NOTE_RANGE
        || stylePart.rangeSetting.GetType() != RYN_SEG_NOTE_RANGE)
        return false;
    const int32_t length = target.GetLength();
    CRynScaleArray styleScales;
    CopyFragmentCells(styleScales, plan, context.resolution);
    int32_t total = 0;
    for (int i = 0; i < styleScales.GetCount(); ++i)
        total += styleScales.GetLength(i);
    // Each note is looked up in these scales by its tick, so they must span the target exactly.
    if (total != length) {
        AssertFail(491);
        return false;
    }
    // Over the whole harmony track the translator reads the track itself: the cut of it
    // would be a copy of every cell.
    CRynScaleArray songScales;
    const bool whole = spanStart == 0 && length == songHarmony->GetTotalLength() && !songHarmony->IsEmpty()
        && songHarmony->GetKind() == songScales.GetKind();
    if (!whole && !songHarmony->FillFrom(songScales, spanStart, spanStart + length, length, false))
        return false;
    CRynTranslator translator;
    translator.Build(0, length, styleScales, stylePart.rangeSetting.GetByte(0), stylePart.rangeSetting.GetByte(1),
                     whole ? static_cast<const CRynSegmentArray&>(*songHarmony) : songScales, songRange.GetByte(0),
                     songRange.GetByte(1));
    const CKepEventKernel* mode = context.part->controllerState.Find(RYN_MUSIC_CHANGE_MODE);
    const int changeMode = mode != nullptr ? mode->GetWord(0) : 0;
    // A note tied over a bar line anticipates the chord that comes within its length (a
    // tumbao's last note): it is fitted to that chord and held whole, never cut or struck
    // again at the change; the other notes are fitted where they start.
    std::vector<int> tied;
    if (context.bars != nullptr) {
        for (int bar = 1; bar < context.bars->GetCount(); ++bar) {
            // Bar starts count from the beginning of the song's bars and the notes from the span's
            // start, so lines outside the span are skipped. Bar 0 has nothing before it that could
            // be tied over.
            const int32_t line = context.bars->GetStart(bar) - spanStart;
            if (line <= 0 || line >= length)
                continue;
            for (int k = scratch.FindTime(line - context.resolution); k < scratch.GetCount() && scratch.GetTime(k) < line; ++k) {
                if (IsTiedOver(*scratch.GetEvent(k), scratch.GetTime(k), line, context.resolution))
                    tied.push_back(k);
            }
        }
    }
    std::unique_ptr<CRynSegment> untied;
    // The translator gets a copy without the tied notes, as it could cut or repeat them at the
    // chord change. tied holds indices into scratch, so they are removed from the back to keep the
    // earlier ones valid.
    if (!tied.empty()) {
        untied = context.track->CreateSegment();
        untied->Copy(scratch, true);
        for (auto k = tied.rbegin(); k != tied.rend(); ++k)
            untied->RemoveAt(*k);
    }
    const auto fit = [&](CRynSegment& out) {
        translator.Apply(out, 0, untied ? *untied : scratch, changeMode, drop, false);
        for (const int k : tied) {
            const int32_t tick = scratch.GetTime(k);
            CKepEventKernel note(*scratch.GetEvent(k));
            int slot = translator.SlotAt(tick);
            // Takes the following slot when it starts before the note ends: a note at 1680 lasting
            // 480 reaches 2160, so a chord change at 1920 decides its pitch.
            if (slot != KEP_NONE && slot + 1 < translator.GetSlotCount()
                && translator.GetSlot(slot + 1).start < tick + RynGetDuration(note))
                ++slot;
            const int32_t pitch = translator.MapPitch(slot, RynGetValue(note, RYN_ATTR_PITCH), drop);
            // A negative pitch means the note has no place in the song's scale or range, and it is
            // left out.
            if (pitch < 0)
                continue;
            RynSetValue(note, RYN_ATTR_PITCH, pitch);
            out.Insert(tick, &note, true);
        }
    };
    // An empty target of the scratch's class and resolution takes the notes directly: a
    // segment of its own copied into it would hold the same events.
    if (target.IsEmpty() && typeid(target) == typeid(scratch) && target.GetResolution() == context.resolution) {
        target.SetFillMode(CRynSegment::kFillEvents);
        fit(target);
        return true;
    }
    // A target that already holds something, or is of another class or resolution, gets the notes
    // through FillFrom from a segment of the part's own kind.
    std::unique_ptr<CRynSegment> fitted = context.track->CreateSegment();
    fitted->SetLength(length, context.resolution);
    fit(*fitted);
    target.FillFrom(fitted.get(), true);
    return true;
}

// Prefers the asked meter and otherwise takes whatever meter the index holds for this code. A key
// of 0 means that the code is not there at all.
const RynStyleFragment* CRynStyle::FindAnyMeter(uint16_t code, uint16_t meter) const
{
    CVrxTraceScope trace(kFileId, 27);
    if (const RynStyleFragment* fragment = m_index.Lookup(CRynStyleFragIndex::MakeKey(code, meter)))
        return fragment;
    const uint32_t key = m_index.FindKeyForMarker(code);
    return key != 0 ? m_index.Lookup(key) : nullptr;
}

// Compiles the bars of a fragment from the style's own section, at its tempo and volume and with
// neither loop nor count-in. firstBar limits this to the bar in which the fragment starts.
bool CRynStyle::CompileBars(CKepMidiStream& stream, const RynStyleFragment& fragment,
                            const std::vector<uint16_t>& tracks, bool firstBar) const
{
    CVrxTraceScope trace(kFileId, 28);
    const CRynSection* section = m_song->GetSections().GetAt(fragment.section);
    if (section == nullptr)
        return false;
    const CRynSongSettings& settings = m_song->GetSongSettings();
    const int first = section->GetBarArray().IndexAt(fragment.start);
    // The end of the fragment is exclusive, so the tick before it finds the last bar.
    const int last = firstBar ? first : section->GetBarArray().IndexAt(fragment.start + fragment.length - 1);
    if (first < 0 || last < first)
        return false;
    // By the order that MakeCompiler uses, 40 is the reverb, 128 stands for no metronome channel
    // and 1 is the display step.
    CRynSectionCompiler compiler(*section, section->GetTempo(), section->GetVolume(), 40, 128, 1,
                                 settings.GetTimingTicks(true), int16_t(settings.partialNotes), settings.pickupLoop);
    // The status bar shows the compile as it does for a song's playback.
    compiler.SetProgressHook([](void*, int32_t position) { KepStepStatusProgress(position); }, nullptr);
    KepBeginStatusProgress(CRynSectionCompiler::kCompilingLabel, 100);
    const bool compiled = compiler.CompileStream(stream, nullptr, tracks, first, last, 0, 0, 1, 0);
    KepEndStatusProgress();
    return compiled;
}

// Picks the main fragment of one of the substyles 1 to 4 and compiles its first bar, for one
// part's style track or, when part is null, with an empty track list.
bool CRynStyle::CompilePreview(CKepMidiStream& stream, const RynPartRecord* part, int32_t substyle) const
{
    CVrxTraceScope trace(kFileId, 29);
    if (!m_song)
        return false;
    std::vector<uint16_t> tracks;
    if (part != nullptr) {
        const RynPartRecord* stylePart = FindStylePartFor(part);
        if (stylePart == nullptr)
            return false;
        tracks.push_back(stylePart->trackId);
    }
    const RynStyleFragment* best = nullptr;
    int bestCount = 0;
    for (int32_t s = 1; s <= 4; ++s) {
        const uint16_t code = MakeFragmentCode(RYN_FRAGMENT_MAIN, s, 0);
        // Tries the meter words 0x0404 and 0x0304 first, then any meter the substyle has.
        const RynStyleFragment* fragment = m_index.Lookup(CRynStyleFragIndex::MakeKey(code, 0x0404));
        if (fragment == nullptr)
            fragment = m_index.Lookup(CRynStyleFragIndex::MakeKey(code, 0x0304));
        if (fragment == nullptr)
            fragment = FindAnyMeter(code, 0);
        if (fragment == nullptr)
            continue;
        const CRynSection* section = m_song->GetSections().GetAt(fragment->section);
        const int bar = section->GetBarArray().IndexAt(fragment->start);
        // Only the first bar is counted because only that bar will be played; a fragment that
        // starts with an empty bar would make a silent preview.
        const KepRange span {fragment->start, fragment->start + section->GetBarArray().GetLength(bar)};
        const int count = section->CountStyleEvents(tracks.empty() ? 0 : tracks.front(), span);
        // The requested substyle wins at once if its bar has events. Otherwise the fullest bar is
        // taken and the lower number wins a tie: counts of 3, 9, 9 and 0 choose substyle 2. When
        // all are empty, best stays null and the result is false.
        if (s == substyle && count > 0) {
            best = fragment;
            break;
        }
        if (count > bestCount) {
            best = fragment;
            bestCount = count;
        }
    }
    return best != nullptr && CompileBars(stream, *best, tracks, true);
}

// Compiles a fragment chosen by name for the parts from first to last, both included. A name that
// gives code 0, or a code without any fragment, returns false.
bool CRynStyle::CompileFragmentPreview(CKepMidiStream& stream, const std::vector<RynPartRecord>* parts, int first,
                                       int last, const std::string& name, uint16_t meter, bool firstBar) const
{
    CVrxTraceScope trace(kFileId, 30);
    const uint16_t code = ParseFragmentName(name);
    if (!m_song || code == 0)
        return false;
    const RynStyleFragment* fragment = FindAnyMeter(code, meter);
    if (fragment == nullptr)
        return false;
    std::vector<uint16_t> tracks;
    if (parts != nullptr) {
        // The bounds are held to the list, so a range reaching past either end is shortened. Parts
        // of a kind without autostyle, or without a counterpart in the style, are passed over
        // silently.
        for (int i = std::max(0, first); i <= last && i < int(parts->size()); ++i) {
            const RynPartRecord& part = (*parts)[size_t(i)];
            if (!KindHasAutostyle(GetKindTraits(PartKind(part))))
                continue;
            if (const RynPartRecord* stylePart = FindStylePartFor(&part))
                tracks.push_back(stylePart->trackId);
        }
    }
    return CompileBars(stream, *fragment, tracks, firstBar);
}
