// The song settings' operations on part records and on the product's track layout.
#include "music/song/RynSongSettings.h"

#include "common/VrxFormat.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepMidiMap.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/basics/PartKindTraits.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentEventKinds.h"
#include "music/song/RynIconVariantSink.h"
#include "music/song/RynStyleLookup.h"
#include "music/theory/RynMusicEventTypes.h"
#include "platform/resources/KepResources.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <map>

namespace {
constexpr uint16_t kFileId = 2159;
// "%s + %s": the caption of a part shown with the part it follows.
constexpr uint32_t kCombinedCaption = 10365;

// Also passed by name to std::find_if in GetPartSetup, so its signature must stay a single track
// id.
bool HasNotes(uint16_t trackId)
{
    CVrxTraceScope trace(kFileId, 31);
    return KindHasNotes(GetKindTraits(RynTrackKind(trackId))) != 0;
}

bool HasAutostyle(uint16_t trackId)
{
    CVrxTraceScope trace(kFileId, 32);
    return KindHasAutostyle(GetKindTraits(RynTrackKind(trackId))) != 0;
}

// Takes wide integers so that a transposed pitch may pass either limit before it is held. Pitch 5
// moved by -12 is -7 and is held at 0; narrowed to a byte first, it would have become 249.
uint8_t HoldPitch(int32_t pitch, int32_t low, int32_t high)
{
    CVrxTraceScope trace(kFileId, 33);
    return uint8_t(std::clamp(pitch, low, high));
}
} // namespace

// Bit n stands for channel n, so parts on channels 0 and 9 give 0x0201. Parts that share a channel
// set the same bit once.
uint16_t CRynSongSettings::GetUsedChannelMask() const
{
    CVrxTraceScope trace(kFileId, 1);
    uint16_t mask = 0;
    for (int i = 0; i < m_parts->GetCount(); ++i) {
        const uint8_t channel = m_parts->GetAt(i)->channel;
        // The mask has room for channels 0 to 15 alone; a part with a higher number adds nothing.
        if (channel < 16)
            mask = uint16_t(mask | (1u << channel));
    }
    return mask;
}

bool CRynSongSettings::HasLyricTrack() const
{
    CVrxTraceScope trace(kFileId, 34);
    return m_parts->FindKind(RYN_PART_LYRIC) != KEP_NONE;
}

// Answers the channel a track sounds on and, when events is given, copies the part's controllers
// there. A track without notes borrows both from a part linked to it by range. When the answer is
// kRynNoChannel, events is left as it was.
uint8_t CRynSongSettings::GetPartSetup(uint16_t trackId, CKepEventState* events) const
{
    CVrxTraceScope trace(kFileId, 2);
    uint16_t id = trackId;
    if (id == 0 || !HasNotes(id)) {
        std::vector<uint16_t> followers;
        m_parts->GetLinkedParts(followers, id, RYN_LINK_RANGE, false);
        // The first follower with notes wins, in the order GetLinkedParts lists them.
        const auto first = std::find_if(followers.begin(), followers.end(), HasNotes);
        if (first == followers.end() || *first == 0)
            return kRynNoChannel;
        id = *first;
    }
    const RynPartRecord* part = m_parts->Lookup(id);
    // Reached when the id belongs to a kind with notes but the song has no record for it.
    if (part == nullptr) {
        AssertFail(777);
        return kRynNoChannel;
    }
    if (events != nullptr)
        events->Copy(part->controllerState);
    return part->channel;
}

// Answers 128, one above the highest MIDI pitch, when no centre can be told. The part's own range
// goes first; the linked part's is used just when the own one is null.
uint8_t CRynSongSettings::GetPartCentrePitch(uint16_t trackId) const
{
    CVrxTraceScope trace(kFileId, 3);
    const RynPartRecord* part = m_parts->Lookup(trackId);
    if (part == nullptr)
        return 128;
    const CKepEventKernel* range = &part->rangeSetting;
    int32_t kind = RynTrackKind(part->trackId);
    if (range->IsNull() && (part->linkFlags & RYN_LINK_RANGE) != 0 && part->firstLink != 0) {
        const RynPartRecord* linked = m_parts->Lookup(part->firstLink);
        if (linked == nullptr)
            return 128;
        range = &linked->rangeSetting;
        // The kind has to change together with the range, because it decides below which bytes are
        // read and how.
        kind = RynTrackKind(linked->trackId);
    }
    if (range->IsNull())
        return 128;
    if (kind == RYN_PART_CHORD)
        return range->GetByte(1);
    // The midpoint of the two ends, rounded down: 55 and 78 add up to 133 and give 66. The sum is
    // taken as int, so it can't overflow a byte.
    if (kind == RYN_PART_MELODY)
        return uint8_t((range->GetByte(0) + range->GetByte(1)) / 2);
    return 128;
}

// Works on the caller's copy of the range; the part record stays as it is. With no part at the
// index, range is not touched. When the range type doesn't fit the part's kind, range holds the
// part's setting untransposed.
void CRynSongSettings::TransposePartRange(CKepEventKernel& range, int index, int32_t semitones, bool bothEnds) const
{
    CVrxTraceScope trace(kFileId, 4);
    const RynPartRecord* part = m_parts->GetAt(index);
    if (part == nullptr)
        return;
    range = part->rangeSetting;
    switch (RynTrackKind(part->trackId)) {
    case RYN_PART_CHORD:
        if (range.GetType() != RYN_SEG_CHORD_RANGE) {
            AssertFail(419);
            return;
        }
        // A chord range moves just when both ends are asked for; otherwise the copy comes back
        // unchanged. Its pitch is held within 12 to 84, so 80 raised by 7 stops at 84.
        if (bothEnds)
            range.SetByte(1, HoldPitch(range.GetByte(1) + semitones, 12, 84));
        break;
    case RYN_PART_MELODY:
        if (range.GetType() != RYN_SEG_NOTE_RANGE) {
            AssertFail(430);
            return;
        }
        // With one end asked for, the range grows instead of shifting: 48 to 72 by -12 becomes 36
        // to 72, while bothEnds gives 36 to 60. Each end is held on its own, so a shift against
        // the limit narrows the range: 110 to 120 by 12 becomes 122 to 127.
        if (bothEnds || semitones < 0)
            range.SetByte(0, HoldPitch(range.GetByte(0) + semitones, 0, 127));
        if (bothEnds || semitones > 0)
            range.SetByte(1, HoldPitch(range.GetByte(1) + semitones, 0, 127));
        break;
    default:
        break;
    }
}

// Answers true only when a widened range has been written back. An unknown track, a map with no
// note marked 1 and a refusal by WidenRangeSetting all leave the part alone.
bool CRynSongSettings::WidenPartRange(uint16_t trackId, const CKepMidiMap& played)
{
    CVrxTraceScope trace(kFileId, 5);
    const int index = m_parts->Find(trackId);
    if (index == KEP_NONE)
        return false;
    bool anyNote = false;
    for (int v = 0; v < 128 && !anyNote; ++v)
        anyNote = played.GetAt(uint8_t(v)) == 1;
    if (!anyNote)
        return false;
    // The change is made on a copy and stored whole, so a failed widening can't leave a
    // half-changed record behind.
    RynPartRecord copy = *m_parts->GetAt(index);
    if (!WidenRangeSetting(&copy.rangeSetting, &played))
        return false;
    m_parts->SetAt(index, copy);
    return true;
}

// Brings a part, and the part its range link names, in line with the style named by the first of
// them. The two style flags choose what is taken: the controllers, the range or both.
void CRynSongSettings::ApplyStylePart(uint16_t trackId, CRynStyleManager* manager, const CKepMidiMap* played)
{
    CVrxTraceScope trace(kFileId, 30);
    const bool setup = (styleFlags & kUpdateTrackSetup) != 0;
    const bool scope = (styleFlags & kUpdateTrackScope) != 0;
    const RynPartRecord* own = m_parts->Lookup(trackId);
    if ((!setup && !scope) || own == nullptr)
        return;
    // Copied because the loop stores records with SetAt, and own may point to one of those. The
    // linked part is looked up under this same name, not under its own.
    const std::string styleName = own->styleName;
    uint16_t linkedId = 0;
    // A link counts only if its flag is set and the part it names exists; otherwise linkedId stays
    // 0 and the track carries its own range.
    if ((own->linkFlags & RYN_LINK_RANGE) != 0 && own->firstLink != 0 && m_parts->Lookup(own->firstLink) != nullptr)
        linkedId = own->firstLink;
    // With a linked part, that part carries the range.
    const uint16_t carrier = linkedId != 0 ? linkedId : trackId;
    for (const uint16_t id : {trackId, linkedId}) {
        if (id == 0)
            continue;
        const int index = m_parts->Find(id);
        RynPartRecord copy = *m_parts->GetAt(index);
        const RynPartRecord* style = RynFindStylePart(manager, styleName, copy.stylePart, RynTrackKind(copy.trackId));
        // A part the style has no match for is passed over, and the other one is still updated.
        if (style == nullptr)
            continue;
        if (setup)
            copy.controllerState.Copy(style->controllerState);
        // If track 5 links to part 2, both take controllers from the style, but only part 2 takes
        // a range.
        if (scope && id == carrier)
            copy.rangeSetting = style->rangeSetting;
        m_parts->SetAt(index, copy);
        // Has to follow SetAt: WidenPartRange reads the record from m_parts again. Called earlier,
        // it would widen the old range, and SetAt would then overwrite the result.
        if (scope && played != nullptr && id == carrier)
            WidenPartRange(id, *played);
    }
}

// Gives the autostyle parts a style name, or takes it away when name is empty. Without allParts,
// parts that have no style yet stay without one.
bool CRynSongSettings::AssignStyle(const std::string& name, bool allParts, std::vector<uint16_t>& changed)
{
    CVrxTraceScope trace(kFileId, 6);
    changed.clear();
    for (int i = 0; i < m_parts->GetCount(); ++i) {
        RynPartRecord part = *m_parts->GetAt(i);
        if (!HasAutostyle(part.trackId) || (!allParts && part.styleName.empty()))
            continue;
        // A part that already has this name is neither stored again nor listed in changed.
        if (!name.empty() && part.styleName != name) {
            part.styleName = name;
            m_parts->SetAt(i, part);
            changed.push_back(part.trackId);
        } else if (name.empty() && !part.styleName.empty()) {
            part.styleName.clear();
            m_parts->SetAt(i, part);
        }
    }
    return !changed.empty();
}

// The style named by the largest number of autostyle parts, or an empty string when no such part
// names one.
std::string CRynSongSettings::GetMainStyleName() const
{
    CVrxTraceScope trace(kFileId, 7);
    // A list instead of a map, so the names stay in the order in which the parts first use them;
    // the choice below depends on it.
    std::vector<std::pair<std::string, int>> counts;
    for (int i = 0; i < m_parts->GetCount(); ++i) {
        const RynPartRecord& part = *m_parts->GetAt(i);
        if (!HasAutostyle(part.trackId) || part.styleName.empty())
            continue;
        auto found = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == part.styleName; });
        if (found == counts.end())
            counts.emplace_back(part.styleName, 1);
        else
            ++found->second;
    }
    std::string best;
    int bestCount = 0;
    for (const auto& [name, count] : counts) {
        // Strictly greater, so a tie goes to the name met first: parts with A, B, B, A count two
        // each and give A.
        if (count > bestCount) {
            best = name;
            bestCount = count;
        }
    }
    return best;
}

// Tells whether the note parts keep to the General MIDI layout: bank 0 throughout, drums on
// channel index 9 and nothing else there. Parts without notes are not looked at, so a song with
// none that has notes passes.
bool CRynSongSettings::IsGeneralMidiLayout() const
{
    CVrxTraceScope trace(kFileId, 8);
    for (int i = 0; i < m_parts->GetCount(); ++i) {
        const RynPartRecord& part = *m_parts->GetAt(i);
        if (!HasNotes(part.trackId))
            continue;
        const CKepEventKernel* bank = part.controllerState.Find(RYN_MUSIC_VOICE_BANK);
        // A part without a bank event counts as being on bank 0.
        if (bank != nullptr && bank->GetWord(0) != 0)
            return false;
        const bool drum = RynTrackKind(part.trackId) == RYN_PART_DRUM;
        if (drum) {
            const CKepEventKernel* voice = part.controllerState.Find(RYN_MUSIC_VOICE);
            // A drum part must also be on voice 0 if it sets a voice at all.
            if (part.channel != 9 || (voice != nullptr && voice->GetWord(0) != 0))
                return false;
        } else if (part.channel == 9) {
            return false;
        }
    }
    return true;
}

void CRynSongSettings::ColourPartIcons(CRynIconVariantSink& icons, const CKepDisplaySettings& display) const
{
    CVrxTraceScope trace(kFileId, 20);
    for (int i = 0; i < m_parts->GetCount(); ++i) {
        const uint16_t trackId = m_parts->GetAt(i)->trackId;
        const uint32_t icon = GetPartIconId(trackId);
        icons.SetIconVariant(1, &icon, display.GetColor(GetPartColourId(trackId)));
    }
}

// The two lists run in step: entry i of each belongs to part i of the song.
void CRynSongSettings::ListPartDisplayIds(std::vector<uint16_t>& colours, std::vector<uint16_t>& shades) const
{
    CVrxTraceScope trace(kFileId, 9);
    colours.clear();
    shades.clear();
    for (int i = 0; i < m_parts->GetCount(); ++i) {
        colours.push_back(GetPartColourId(m_parts->GetAt(i)->trackId));
        shades.push_back(GetPartShadeId(m_parts->GetAt(i)->trackId));
    }
}

void CRynSongSettings::ListStyleChannelParts(std::vector<uint16_t>& ids, bool withChords) const
{
    CVrxTraceScope trace(kFileId, 10);
    ids.clear();
    for (int i = 0; i < m_parts->GetCount(); ++i) {
        const RynPartRecord& part = *m_parts->GetAt(i);
        // A part with a style part number is listed whatever its kind. The withChords flag adds
        // the chord parts that have no such number.
        if (part.stylePart != kRynNoStylePart || (withChords && RynTrackKind(part.trackId) == RYN_PART_CHORD))
            ids.push_back(part.trackId);
    }
}

int32_t CRynSongSettings::GetLayoutKind(int index) const
{
    CVrxTraceScope trace(kFileId, 11);
    if (index < 0 || index >= GetLayoutCount()) {
        AssertFail(867);
        return KEP_NONE;
    }
    // Null in place of a record asks GetLayoutEntry for the track id alone, as the searches below
    // do too.
    return RynTrackKind(GetLayoutEntry(index, nullptr));
}

// The index found here also serves as the sort rank in SortPartsByLayout and as the way to a
// layout record in GetPartCaption.
int CRynSongSettings::FindLayoutTrack(uint16_t trackId) const
{
    CVrxTraceScope trace(kFileId, 35);
    for (int i = 0; i < GetLayoutCount(); ++i) {
        if (GetLayoutEntry(i, nullptr) == trackId)
            return i;
    }
    return KEP_NONE;
}

int CRynSongSettings::FindLayoutKind(int32_t kind) const
{
    CVrxTraceScope trace(kFileId, 36);
    for (int i = 0; i < GetLayoutCount(); ++i) {
        if (RynTrackKind(GetLayoutEntry(i, nullptr)) == kind)
            return i;
    }
    return KEP_NONE;
}

int CRynSongSettings::CountLayoutKind(int32_t kind) const
{
    CVrxTraceScope trace(kFileId, 37);
    int count = 0;
    for (int i = 0; i < GetLayoutCount(); ++i)
        count += RynTrackKind(GetLayoutEntry(i, nullptr)) == kind ? 1 : 0;
    return count;
}

// Replaces the song's parts with the layout's records for the given ids. The loop runs over the
// layout, so an id it lacks is dropped and a repeated one makes no second part: ids 7, 3, 3 with a
// layout of 3, 5, 7 give parts 3 and 7.
void CRynSongSettings::CreateLayoutParts(const std::vector<uint16_t>& trackIds)
{
    CVrxTraceScope trace(kFileId, 12);
    m_parts->RemoveAll();
    // In the layout's order whatever the list's: a song's parts stand in that order.
    for (int index = 0; index < GetLayoutCount(); ++index) {
        const uint16_t id = GetLayoutEntry(index, nullptr);
        if (std::find(trackIds.begin(), trackIds.end(), id) == trackIds.end())
            continue;
        RynPartRecord record;
        GetLayoutEntry(index, &record);
        m_parts->Add(record);
    }
    // If none of the ids matched, the layout's first entry becomes the only part, so that a
    // product with a layout doesn't get a song without parts.
    if (m_parts->GetCount() == 0 && HasTrackLayout()) {
        RynPartRecord record;
        GetLayoutEntry(0, &record);
        m_parts->Add(record);
    }
    // Links come last, once the parts they may join are all in the array.
    int count = 0;
    const RynLinkEntry* table = GetLinkTable(count);
    if (table != nullptr)
        m_parts->ApplyLinks(table, count, 0);
}

// Answers true when at least one part changed its place.
bool CRynSongSettings::SortPartsByLayout()
{
    CVrxTraceScope trace(kFileId, 38);
    const auto rank = [this](int part) {
        const int index = FindLayoutTrack(m_parts->GetAt(part)->trackId);
        // One past the last layout index, so parts the layout doesn't know go behind those it
        // does.
        return index == KEP_NONE ? GetLayoutCount() : index;
    };
    bool moved = false;
    // Insertion by moves keeps equal ranks in their order; a song has a handful of parts.
    for (int i = 1; i < m_parts->GetCount(); ++i) {
        int to = i;
        // Nothing moves until the place is found, so rank(i) stays the same throughout the search.
        // Ranks 2, 0, 1 become 0, 2, 1 after the first pass and 0, 1, 2 after the second.
        while (to > 0 && rank(to - 1) > rank(i))
            --to;
        if (to != i) {
            m_parts->Move(i, to);
            moved = true;
        }
    }
    return moved;
}

// The answer tells which caption was made: 0 for none, the track's own id for its plain name, and
// for a combined caption the source's id in the high word. Source 3 and track 7 give 0x00030007.
uint32_t CRynSongSettings::GetPartCaption(std::string& text, uint16_t trackId) const
{
    CVrxTraceScope trace(kFileId, 13);
    text.clear();
    const int index = FindLayoutTrack(trackId);
    if (!HasTrackLayout() || RynTrackKind(trackId) == RYN_PART_CHORD || index == KEP_NONE)
        return 0;
    RynPartRecord own;
    // Names come from the layout, not from the song's parts, so a track the song doesn't contain
    // can have a caption as well.
    GetLayoutEntry(index, &own);
    int count = 0;
    const RynLinkEntry* table = GetLinkTable(count);
    for (int i = 0; table != nullptr && i < count; ++i) {
        const RynLinkEntry& entry = table[i];
        // Only a link that ends at this track, names a source and has bit 0x8000 set makes a
        // combined caption. The first such link whose source is in the layout is used.
        if (entry.targetId != trackId || entry.sourceId == 0 || (entry.flags & 0x8000) == 0)
            continue;
        const int sourceIndex = FindLayoutTrack(entry.sourceId);
        if (sourceIndex == KEP_NONE)
            continue;
        RynPartRecord source;
        GetLayoutEntry(sourceIndex, &source);
        text = VrxFormatText(KepLoadString(kCombinedCaption), {source.shortName, own.shortName});
        return uint32_t(source.trackId) << 16 | own.trackId;
    }
    text = own.name;
    return own.trackId;
}
