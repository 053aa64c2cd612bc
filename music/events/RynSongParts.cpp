/*
 * Keeps a song's parts as an ordered list of owned records, and answers questions about them by
 * scanning that list. Parts refer to each other by track id, through two links per record whose
 * flags are kept in one group per link, with 0 meaning no link. Adding and inserting refuse an id
 * of 0 or one already present, and removing a part clears the links to it. The link queries feed
 * an ordering with the harmony parts first, from which the parts for an adjust operation are
 * chosen. Each record can be written as one line of text and read back, with nothing appended
 * until the whole line has been accepted.
 */
#include "music/events/RynSongParts.h"

#include <algorithm>

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/foundation/KepSortIndex.h"
#include "framework/foundation/KepTextUtility.h"
#include "music/basics/MusicValueTypes.h"
#include "music/basics/PartKindTraits.h"
#include "music/basics/RynLoadProblem.h"
#include "music/events/RynSegmentEvent.h"
#include "music/theory/RynMusicEventTypes.h"
#include "platform/core/MulDiv.h"

namespace {
// Goes to every trace scope here, next to a number that is different for each function; a new
// function needs a number of its own.
constexpr uint16_t kFileId = 2026;

// These two are full track ids, not kinds: they are compared with trackId and firstLink directly,
// and GetLinkOrder places them ahead of the other parts.
constexpr uint16_t kChordPart = 0x100;
constexpr uint16_t kScalePart = 0x300;

// Problems of a record text.
constexpr int32_t kBadFields = 401;
// Also reported when the setting reads but is of a kind that cannot be upgraded.
constexpr int32_t kBadRangeSetting = 402;
constexpr int32_t kBadState = 403;
constexpr int32_t kNotMusicEvent = 404;

// Traits belong to the kind, so two ids of the same kind give the same answer.
uint32_t TraitsOf(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 38);
    return GetKindTraits(RynTrackKind(id));
}

// An id already listed keeps its earlier place, which is what lets GetLinkOrder add the whole list
// last without disturbing the parts it put first.
void AddOnce(std::vector<uint16_t>& ids, uint16_t id)
{
    CVrxTraceScope trace(kFileId, 39);
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

// Splits at every comma, keeping empty fields (a trailing one too).
std::vector<std::string> SplitFields(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 40);
    std::vector<std::string> fields;
    size_t start = 0;
    // "a,,b," gives "a", "", "b" and "": no field is dropped, so the caller can rely on the exact
    // field count.
    for (size_t comma; (comma = text.find(',', start)) != std::string_view::npos; start = comma + 1)
        fields.emplace_back(text.substr(start, comma - start));
    // After a trailing comma start equals the text's length, which substr accepts and answers with
    // an empty field. Text without a comma gives one field.
    fields.emplace_back(text.substr(start));
    return fields;
}

// The fields before the first "|" of a record text; false on the first that does not read.
bool ParseFields(const std::vector<std::string>& fields, RynPartRecord& record)
{
    // Fills the record as it goes, so after false it is partly filled and must be dropped;
    // ParseRecord reads into a local record for that reason.
    CVrxTraceScope trace(kFileId, 41);
    if (fields.size() != 10)
        return false;
    uint16_t words[5] = {};
    if (!VrxTextToWord(words[0], fields[0]))
        return false;
    record.trackId = words[0];
    record.name = KepHexToText(fields[1]);
    record.shortName = KepHexToText(fields[2]);
    // Both names are required, as in Validate.
    if (record.name.empty() || record.shortName.empty())
        return false;
    uint8_t channel = 0;
    // Accepts 0 to 15, or the one value that means no channel.
    if (!VrxTextToByte(channel, fields[3]) || (channel > 15 && channel != kRynNoChannel))
        return false;
    record.channel = channel;
    // Fields 4 to 7 are four words in a row: i = 1 reads field 4, the state flags, and i = 4 reads
    // field 7, the link flags.
    for (int i = 1; i < 5; ++i) {
        if (!VrxTextToWord(words[i], fields[size_t(3 + i)]))
            return false;
    }
    record.stateFlags = words[1];
    record.firstLink = words[2];
    record.secondLink = words[3];
    record.linkFlags = words[4];
    record.styleName = KepHexToText(fields[8]);
    // A part may have no style name, but then the field itself is empty. An empty result from a
    // field with text in it counts as unreadable.
    if (record.styleName.empty() && !fields[8].empty())
        return false;
    uint8_t stylePart = 0;
    // Accepts 8 to 15, or the one value that means no style part.
    if (!VrxTextToByte(stylePart, fields[9]) || ((stylePart < 8 || stylePart > 15) && stylePart != kRynNoStylePart))
        return false;
    record.stylePart = stylePart;
    return true;
}
} // namespace

CRynSongParts::CRynSongParts()
{
    CVrxTraceScope trace(kFileId, 1);
}

CRynSongParts::~CRynSongParts()
{
    CVrxTraceScope trace(kFileId, 2);
}

// The check number tells the callers apart in the assertion; the false result then makes them
// return without touching the list.
bool CRynSongParts::IndexOk(int index, uint16_t check) const
{
    CVrxTraceScope trace(kFileId, 36);
    if (index >= 0 && index < GetCount())
        return true;
    AssertFail(check);
    return false;
}

// Zero is refused because links and GetFirstIdOfKind use it for "none"; a second part with the
// same id could never be reached through Find.
bool CRynSongParts::NewIdOk(uint16_t id, uint16_t check) const
{
    CVrxTraceScope trace(kFileId, 37);
    if (id != 0 && Find(id) == KEP_NONE)
        return true;
    AssertFail(check);
    return false;
}

int CRynSongParts::GetCount() const
{
    CVrxTraceScope trace(kFileId, 3);
    return int(m_parts.size());
}

// The list keeps ownership. Move and SetAt leave the pointer valid, since they move the owner or
// assign in place; removing the part, RemoveAll or Copy ends it. A trackId changed through the
// pointer bypasses the checks for unique ids.
RynPartRecord* CRynSongParts::GetAt(int index) const
{
    CVrxTraceScope trace(kFileId, 4);
    return IndexOk(index, 1) ? m_parts[size_t(index)].get() : nullptr;
}

void CRynSongParts::Add(const RynPartRecord& record)
{
    CVrxTraceScope trace(kFileId, 5);
    // Stores a copy. Links are not checked here, so a record may name a part that is added later;
    // Validate finds those that stay unresolved.
    if (NewIdOk(record.trackId, 2))
        m_parts.push_back(std::make_unique<RynPartRecord>(record));
}

void CRynSongParts::InsertAt(int index, const RynPartRecord& record)
{
    CVrxTraceScope trace(kFileId, 6);
    // An index equal to the count is allowed and appends.
    if (index < 0 || index > GetCount()) {
        AssertFail(3);
        return;
    }
    if (NewIdOk(record.trackId, 4))
        m_parts.insert(m_parts.begin() + index, std::make_unique<RynPartRecord>(record));
}

void CRynSongParts::SetAt(int index, const RynPartRecord& record)
{
    CVrxTraceScope trace(kFileId, 7);
    if (!IndexOk(index, 5))
        return;
    // Other parts link to this one by id, so a changed id would leave their links pointing at
    // nothing.
    if (m_parts[size_t(index)]->trackId != record.trackId) {
        AssertFail(6);
        return;
    }
    *m_parts[size_t(index)] = record;
}

void CRynSongParts::RemoveAt(int index)
{
    CVrxTraceScope trace(kFileId, 8);
    if (!IndexOk(index, 7))
        return;
    // Read before the erase, which destroys the record; the id is still needed to clear the links
    // of the remaining parts.
    const uint16_t id = m_parts[size_t(index)]->trackId;
    m_parts.erase(m_parts.begin() + index);
    ClearLinksTo(id);
}

void CRynSongParts::Move(int from, int to)
{
    CVrxTraceScope trace(kFileId, 9);
    if (!IndexOk(from, 8) || !IndexOk(to, 9))
        return;
    // "to" is the place in the finished list, after the part has been taken out. With A, B, C, D,
    // moving 0 to 2 leaves B, C, D and then gives B, C, A, D; moving to the last index inserts at
    // the end.
    std::unique_ptr<RynPartRecord> record = std::move(m_parts[size_t(from)]);
    m_parts.erase(m_parts.begin() + from);
    m_parts.insert(m_parts.begin() + to, std::move(record));
}

void CRynSongParts::RemoveAll()
{
    CVrxTraceScope trace(kFileId, 10);
    m_parts.clear();
}

void CRynSongParts::Copy(const CRynSongParts& other)
{
    CVrxTraceScope trace(kFileId, 11);
    // Without this, RemoveAll would empty the source before it is read.
    if (&other == this)
        return;
    RemoveAll();
    // Each record is copied, so the two lists share none. Ids stay the same, and with them the
    // links.
    for (const auto& record : other.m_parts)
        Add(*record);
}

// Returns the first match in list order; Validate depends on this to detect duplicates.
int CRynSongParts::Find(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 12);
    for (size_t i = 0; i < m_parts.size(); ++i) {
        if (m_parts[i]->trackId == id)
            return int(i);
    }
    return KEP_NONE;
}

RynPartRecord* CRynSongParts::Lookup(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 13);
    const int index = Find(id);
    return index == KEP_NONE ? nullptr : m_parts[size_t(index)].get();
}

int CRynSongParts::FindKind(int32_t kind) const
{
    CVrxTraceScope trace(kFileId, 14);
    for (size_t i = 0; i < m_parts.size(); ++i) {
        if (RynTrackKind(m_parts[i]->trackId) == kind)
            return int(i);
    }
    return KEP_NONE;
}

// Zero can report failure because no part may be added with that id.
uint16_t CRynSongParts::GetFirstIdOfKind(int32_t kind) const
{
    CVrxTraceScope trace(kFileId, 15);
    const int index = FindKind(kind);
    return index == KEP_NONE ? 0 : m_parts[size_t(index)]->trackId;
}

int CRynSongParts::FindStylePart(uint8_t stylePart) const
{
    CVrxTraceScope trace(kFileId, 16);
    for (size_t i = 0; i < m_parts.size(); ++i) {
        if (m_parts[i]->stylePart == stylePart)
            return int(i);
    }
    return KEP_NONE;
}

// Adds to what the index already holds instead of clearing it, so calls for several kinds can be
// combined; indices already present are skipped.
void CRynSongParts::CollectIndicesOfKind(CKepSortIndex& indices, int32_t kind) const
{
    CVrxTraceScope trace(kFileId, 17);
    for (size_t i = 0; i < m_parts.size(); ++i) {
        if (RynTrackKind(m_parts[i]->trackId) == kind && !indices.Contains(int32_t(i)))
            indices.Insert(int32_t(i));
    }
}

int CRynSongParts::GetIds(std::vector<uint16_t>& ids) const
{
    CVrxTraceScope trace(kFileId, 18);
    ids.clear();
    for (const auto& record : m_parts)
        ids.push_back(record->trackId);
    return int(ids.size());
}

int CRynSongParts::GetStyleNames(std::vector<std::string>& names) const
{
    CVrxTraceScope trace(kFileId, 19);
    names.clear();
    for (const auto& record : m_parts) {
        // Each name is listed once, in the order of first use, and parts without a style are
        // passed over.
        if (!record->styleName.empty() && std::find(names.begin(), names.end(), record->styleName) == names.end())
            names.push_back(record->styleName);
    }
    return int(names.size());
}

bool CRynSongParts::HasMelodyOrRhythm() const
{
    CVrxTraceScope trace(kFileId, 20);
    return FindKind(RYN_PART_MELODY) != KEP_NONE || FindKind(RYN_PART_RHYTHM) != KEP_NONE;
}

bool CRynSongParts::HasOnlyHarmonyParts() const
{
    CVrxTraceScope trace(kFileId, 21);
    // all_of is true for an empty range, so a song without parts has to be answered separately.
    if (m_parts.empty())
        return false;
    return std::all_of(m_parts.begin(), m_parts.end(),
        [](const auto& record) { return KindIsHarmony(TraitsOf(record->trackId)) != 0; });
}

// A part's own solo outranks its mute, and its mute outranks the solos of others. With three note
// parts, A soloed, B muted and C neither, A sounds while B and C are silenced.
bool CRynSongParts::IsPartSilenced(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 22);
    const RynPartRecord* part = Lookup(id);
    if (part == nullptr) {
        AssertFail(384);
        return false;
    }
    // Comes before the flags, so a part without notes is never reported as silenced, even when
    // muted.
    if (!KindHasNotes(TraitsOf(id)))
        return false;
    if ((part->stateFlags & RYN_PART_SOLOED) != 0)
        return false;
    if ((part->stateFlags & RYN_PART_MUTED) != 0)
        return true;
    // Only a soloed part that has notes silences the others.
    return std::any_of(m_parts.begin(), m_parts.end(), [](const auto& record) {
        return (record->stateFlags & RYN_PART_SOLOED) != 0 && KindHasNotes(TraitsOf(record->trackId));
    });
}

bool CRynSongParts::Validate() const
{
    CVrxTraceScope trace(kFileId, 23);
    for (size_t i = 0; i < m_parts.size(); ++i) {
        const RynPartRecord& record = *m_parts[i];
        // Find returns the first holder of an id, so a later duplicate gets an index other than
        // its own and fails.
        if (record.trackId == 0 || Find(record.trackId) != int(i) || record.name.empty()
            || record.shortName.empty())
            return false;
        if ((record.firstLink != 0 && Find(record.firstLink) == KEP_NONE)
            || (record.secondLink != 0 && Find(record.secondLink) == KEP_NONE))
            return false;
    }
    return true;
}

// Both links may name the same source, so the flags of the two groups are combined; an unknown
// part gives 0.
uint16_t CRynSongParts::GetLinkFlags(uint16_t sourceId, uint16_t partId) const
{
    CVrxTraceScope trace(kFileId, 24);
    const RynPartRecord* part = Lookup(partId);
    if (part == nullptr)
        return 0;
    uint16_t flags = 0;
    if (part->firstLink == sourceId)
        flags |= part->linkFlags & RYN_LINK1_GROUP;
    if (part->secondLink == sourceId)
        flags |= part->linkFlags & RYN_LINK2_GROUP;
    return flags;
}

// One call can change both links, as the flags are split by group. A refused call still returns
// the part, or null if the part itself is unknown, so a non-null result does not prove that a link
// changed.
RynPartRecord* CRynSongParts::SetLink(uint16_t sourceId, uint16_t partId, uint16_t flags, bool set)
{
    CVrxTraceScope trace(kFileId, 25);
    RynPartRecord* part = Lookup(partId);
    if (flags == 0 || sourceId == partId || part == nullptr || Lookup(sourceId) == nullptr) {
        AssertFail(11);
        return part;
    }
    const auto apply = [&](uint16_t group, uint16_t& link) {
        const uint16_t bits = flags & group;
        if (bits == 0)
            return;
        if (set) {
            // The old flags described the link to another source and must not carry over to the
            // new one. For the same source the new bits are added to those already held.
            if (link != sourceId)
                part->linkFlags &= uint16_t(~group);
            part->linkFlags |= bits;
            link = sourceId;
        } else if (link == sourceId) {
            // Clearing touches the link only if it names this source, and the link itself is
            // dropped only when its group has no flag left.
            part->linkFlags &= uint16_t(~bits);
            if ((part->linkFlags & group) == 0)
                link = 0;
        }
    };
    apply(RYN_LINK1_GROUP, part->firstLink);
    apply(RYN_LINK2_GROUP, part->secondLink);
    return part;
}

// Flags go together with their link, so none remain that refer to no source.
void CRynSongParts::ClearLinksTo(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 26);
    for (const auto& record : m_parts) {
        if (record->firstLink == id) {
            record->firstLink = 0;
            record->linkFlags &= uint16_t(~RYN_LINK1_GROUP);
        }
        if (record->secondLink == id) {
            record->secondLink = 0;
            record->linkFlags &= uint16_t(~RYN_LINK2_GROUP);
        }
    }
}

int CRynSongParts::GetLinkedParts(std::vector<uint16_t>& ids, uint16_t sourceId, uint16_t flags,
    bool acceptPartial) const
{
    CVrxTraceScope trace(kFileId, 27);
    ids.clear();
    for (const auto& record : m_parts) {
        uint16_t held = 0;
        if (record->firstLink == sourceId)
            held |= record->linkFlags & flags & RYN_LINK1_GROUP;
        if (record->secondLink == sourceId)
            held |= record->linkFlags & flags & RYN_LINK2_GROUP;
        // If flags asks for one bit of each group and a part is linked to the source through
        // firstLink alone, it holds only the first bit and is listed only when acceptPartial is
        // set. Flags of 0 list nothing.
        if (held != 0 && (held == flags || acceptPartial))
            ids.push_back(record->trackId);
    }
    return int(ids.size());
}

// Follows firstLink only. The result points into the linked part's record, so it lasts no longer
// than that record.
const CKepEventKernel* CRynSongParts::GetLinkedRange(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 28);
    const RynPartRecord* part = Lookup(id);
    if (part == nullptr || (part->linkFlags & RYN_LINK_RANGE) == 0 || part->firstLink == 0)
        return nullptr;
    const RynPartRecord* linked = Lookup(part->firstLink);
    if (linked == nullptr || linked->rangeSetting.IsNull())
        return nullptr;
    return &linked->rangeSetting;
}

// Fills only links that are still empty and never replaces one. Sources form the outer loop, so
// when two parts match as source for the same target, the one earlier in the list wins, whatever
// the order of their table entries.
void CRynSongParts::ApplyLinks(const RynLinkEntry* table, int count, uint16_t filterId)
{
    CVrxTraceScope trace(kFileId, 29);
    if (table == nullptr)
        return;
    for (const auto& source : m_parts) {
        for (const auto& target : m_parts) {
            if (source == target)
                continue;
            // With a filter id only pairs that include that part are considered, at either end; 0
            // considers all pairs.
            if (filterId != 0 && filterId != source->trackId && filterId != target->trackId)
                continue;
            for (int e = 0; e < count; ++e) {
                const RynLinkEntry& entry = table[e];
                const bool sourceMatches
                    = source->trackId == entry.sourceId || RynTrackKind(source->trackId) == entry.sourceKind;
                const bool targetMatches
                    = target->trackId == entry.targetId || RynTrackKind(target->trackId) == entry.targetKind;
                if (!sourceMatches || !targetMatches)
                    continue;
                if ((entry.flags & RYN_LINK1_GROUP) != 0 && target->firstLink == 0) {
                    // The group is cleared first so that leftover flags do not mix with those of
                    // the entry.
                    target->linkFlags = uint16_t((target->linkFlags & ~RYN_LINK1_GROUP) | (entry.flags & RYN_LINK1_GROUP));
                    target->firstLink = source->trackId;
                }
                if ((entry.flags & RYN_LINK2_GROUP) != 0 && target->secondLink == 0) {
                    target->linkFlags = uint16_t((target->linkFlags & ~RYN_LINK2_GROUP) | (entry.flags & RYN_LINK2_GROUP));
                    target->secondLink = source->trackId;
                }
            }
        }
    }
}

bool CRynSongParts::DrivesOtherParts(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 30);
    if (id != kChordPart && id != kScalePart)
        return false;
    return std::any_of(m_parts.begin(), m_parts.end(), [id](const auto& record) {
        return record->trackId != id && record->firstLink == id && (record->linkFlags & RYN_LINK_HARMONY) != 0;
    });
}

// If the list is P, scale, chord and P follows the chord part, the result is chord, P, scale. Each
// part appears once, even if it was reached as a follower before.
int CRynSongParts::GetLinkOrder(std::vector<uint16_t>& ids) const
{
    CVrxTraceScope trace(kFileId, 31);
    ids.clear();
    std::vector<uint16_t> followers;
    for (const uint16_t harmony : {kChordPart, kScalePart}) {
        // Followers of an absent harmony part get no early place; the loop over the whole list
        // picks them up.
        if (Find(harmony) == KEP_NONE)
            continue;
        AddOnce(ids, harmony);
        GetLinkedParts(followers, harmony, RYN_LINK_HARMONY, false);
        for (const uint16_t id : followers)
            AddOnce(ids, id);
    }
    for (const auto& record : m_parts)
        AddOnce(ids, record->trackId);
    return int(ids.size());
}

int CRynSongParts::GetAdjustableParts(std::vector<uint16_t>& ids, int32_t operation) const
{
    CVrxTraceScope trace(kFileId, 32);
    ids.clear();
    uint32_t required = 0;
    uint32_t excluded = 0;
    switch (operation) {
    case RYN_ADJUST_TRANSPOSE:
        required = RYN_TRAIT_TRANSPOSABLE;
        break;
    // Both masks stay 0, so every part passes the trait test.
    case RYN_ADJUST_SWINGIZE:
    case RYN_ADJUST_SHIFT:
    case RYN_ADJUST_STRETCH:
        break;
    case RYN_ADJUST_VELOCITIZE:
    case RYN_ADJUST_QUANTIZE:
    case RYN_ADJUST_HUMANIZE:
    case RYN_ADJUST_NORMALIZE:
        required = RYN_TRAIT_NOTES;
        excluded = RYN_TRAIT_HARMONY;
        break;
    default:
        return 0;
    }
    std::vector<uint16_t> order;
    GetLinkOrder(order);
    // Walks the link order backwards: chord, P, scale becomes scale, P, chord, which puts the
    // chord part after its followers.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const uint32_t traits = TraitsOf(*it);
        // All required bits must be present, and not one of the excluded bits.
        if ((traits & required) == required && (traits & excluded) == 0)
            ids.push_back(*it);
    }
    return int(ids.size());
}

bool CRynSongParts::IsAdjustable(uint16_t id, int32_t operation) const
{
    CVrxTraceScope trace(kFileId, 33);
    std::vector<uint16_t> ids;
    if (GetAdjustableParts(ids, operation) == 0)
        return false;
    // An id of 0 asks whether the operation applies to any part at all; the empty case has already
    // returned.
    return id == 0 || std::find(ids.begin(), ids.end(), id) != ids.end();
}

void CRynSongParts::FormatRecord(int index, std::string& text) const
{
    CVrxTraceScope trace(kFileId, 34);
    text.clear();
    if (!IndexOk(index, 12))
        return;
    const RynPartRecord& record = *m_parts[size_t(index)];
    text += VrxWordToText(record.trackId);
    // Names are written through KepTextToHex, so a comma or bar in a name cannot be taken for a
    // separator. The order of the ten fields must match ParseFields.
    text += ',' + KepTextToHex(record.name);
    text += ',' + KepTextToHex(record.shortName);
    text += ',' + VrxByteToText(record.channel);
    text += ',' + VrxWordToText(record.stateFlags);
    text += ',' + VrxWordToText(record.firstLink);
    text += ',' + VrxWordToText(record.secondLink);
    text += ',' + VrxWordToText(record.linkFlags);
    text += ',' + KepTextToHex(record.styleName);
    text += ',' + VrxByteToText(record.stylePart);
    std::string item;
    record.rangeSetting.ToText(item);
    // This bar is written even when the setting's text is empty, because ParseRecord refuses a
    // text without one.
    text += '|' + item;
    record.controllerState.ToText(item);
    // An empty state is left out together with its bar; ParseRecord reads a missing state as
    // empty.
    if (!item.empty())
        text += '|' + item;
}

bool CRynSongParts::ParseRecord(int index, std::string_view text)
{
    CVrxTraceScope trace(kFileId, 35);
    if (index != GetCount()) {
        AssertFail(13);
        return false;
    }
    // Reports the position, since the track id may not have been read yet; the later problems
    // report the id instead.
    const auto fieldsProblem = [index]() { return RynRecordLoadProblem(kBadFields, 0xFFFF, 0xFFFF, index); };
    const size_t bar = text.find('|');
    if (text.empty() || bar == std::string_view::npos)
        return fieldsProblem();
    const std::vector<std::string> fields = SplitFields(text.substr(0, bar));
    RynPartRecord record;
    // An id of 0 or one already in the list would break the list's invariants; such a text
    // is refused like any other malformed field.
    if (!ParseFields(fields, record) || record.trackId == 0 || Find(record.trackId) != KEP_NONE)
        return fieldsProblem();
    const auto recordProblem
        = [&record](int32_t code) { return RynRecordLoadProblem(code, record.trackId, 0xFFFF, 0xFFFF); };

    // For "F|R|S" the rest is "R|S", which gives range R and state S. For "F|R" there is no second
    // bar, so the range takes the whole rest and the state stays empty.
    const std::string_view rest = text.substr(bar + 1);
    const size_t stateBar = rest.find('|');
    const std::string_view rangeText = rest.substr(0, stateBar);
    const std::string_view stateText = stateBar == std::string_view::npos ? std::string_view {} : rest.substr(stateBar + 1);

    // A range setting that does not read is refused, never kept half filled.
    if (!record.rangeSetting.FromText(rangeText))
        return recordProblem(kBadRangeSetting);
    const uint32_t kind = record.rangeSetting.GetType();
    // A setting of kind 0 is kept as it is; other kinds that are not segment events must be
    // upgraded or the record is refused.
    if (kind != 0 && !IsSegmentEventKind(kind)) {
        CRynSegmentEvent upgraded;
        if (!upgraded.Upgrade(&record.rangeSetting))
            return recordProblem(kBadRangeSetting);
        record.rangeSetting = *upgraded.GetOwnedKernel();
    }
    if (!stateText.empty()) {
        if (!record.controllerState.FromText(stateText))
            return recordProblem(kBadState);
        // A single event of another type refuses the whole record, not just that event.
        for (int i = 0; i < record.controllerState.GetCount(); ++i) {
            if (!RynIsMusicEventType(record.controllerState.GetAt(i)->GetType()))
                return recordProblem(kNotMusicEvent);
        }
    }
    // Reached only after all checks, so a refused text leaves the list as it was. Linked ids are
    // not looked up here; Validate can do that once the whole list has been read.
    Add(record);
    return true;
}
