/*
 * Defines the parts a song or style can have and their default settings. Most answers come from
 * kPartTypes, read either by row index or, through FindType, by track id. ResetDefaults and
 * ResetAsStyle start from the base class's reset and then create the parts that PartsFor selects.
 * GetLayoutEntry fills a complete part record, calling SetDefaultRange and SetDefaultPartEvents
 * for the values that depend on the track. The default events and IsEventAllowed follow the same
 * rules and must change together.
 */
#include "app/product/SongSettings.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegmentEvent.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicEventTypes.h"
#include "platform/resources/KepResources.h"

#include <array>
#include <iterator>
#include <vector>

namespace {
constexpr uint16_t kFileId = 9210;

// The part names and short names are the fields of strings 26643 and 26644 at the type's
// index.
constexpr uint32_t kPartNames = 26643;
constexpr uint32_t kPartShortNames = 26644;

struct PartType {
    uint16_t trackId;
    uint8_t channel;
    uint8_t stylePart;
    bool newSong;
    bool newStyle;
    uint16_t dataElement;
    uint16_t backElement;
    uint16_t icon;
};

// The row number is also the index of the part's name in both name strings, so rows cannot be
// moved without reordering those. The element ids of the 0x04xx, 0x0500 and 0x0600 rows are the
// pairs defined in DisplaySettings.cpp.
constexpr PartType kPartTypes[] = {
    { 0x0600, kRynNoChannel, kRynNoStylePart, false, false, 402, 401, 9706 },
    { 0x0400, 0, 14, true, false, 404, 403, 9707 },
    { 0x0401, 1, 15, true, true, 406, 405, 9708 },
    { 0x0300, kRynNoChannel, kRynNoStylePart, false, false, 207, 206, 9702 },
    { 0x0100, kRynNoChannel, kRynNoStylePart, true, true, 203, 202, 9704 },
    { 0x0200, 2, 11, true, true, 203, 202, 9709 },
    { 0x0402, 3, 10, true, true, 408, 407, 9703 },
    { 0x0500, 9, 9, true, true, 410, 409, 9705 },
};

constexpr RynLinkEntry kLinks[] = {
    { 1, 0x0100, 3, 0x0300, 0x0808 },
    { 3, 0x0300, 4, 0x0400, 0x0008 },
    { 1, 0x0100, 2, 0x0200, 0x8008 },
    { 4, 0x0400, 6, 0x0600, 0x0088 },
};

const PartType* FindType(uint16_t trackId)
{
    CVrxTraceScope trace(kFileId, 11);
    for (const PartType& type : kPartTypes) {
        if (type.trackId == trackId)
            return &type;
    }
    return nullptr;
}

// Keeps the table order. A song gets 0x0400, 0x0401, 0x0100, 0x0200, 0x0402 and 0x0500; a style
// gets the same without 0x0400.
std::vector<uint16_t> PartsFor(bool style)
{
    CVrxTraceScope trace(kFileId, 12);
    std::vector<uint16_t> ids;
    for (const PartType& type : kPartTypes) {
        if (style ? type.newStyle : type.newSong)
            ids.push_back(type.trackId);
    }
    return ids;
}

// Decides whether a part has default events, and whether IsEventAllowed accepts any event for it.
bool ProducesNotes(int32_t kind)
{
    CVrxTraceScope trace(kFileId, 13);
    return kind == 2 || kind == 4 || kind == 5;
}
} // namespace

CSongSettings::CSongSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    // Inside a constructor this call reaches this class's version, even when a derived class
    // overrides it.
    ResetDefaults();
}

void CSongSettings::ResetDefaults()
{
    CVrxTraceScope trace(kFileId, 2);
    CRynSongSettings::ResetDefaults();
    CreateLayoutParts(PartsFor(false));
}

void CSongSettings::ResetAsStyle()
{
    CVrxTraceScope trace(kFileId, 3);
    // Calls the base version directly, because this class's own ResetDefaults would create the
    // parts of a song.
    CRynSongSettings::ResetDefaults();
    CreateLayoutParts(PartsFor(true));
    // Set last, so nothing done by the reset or the part creation can undo it.
    isStyle = true;
}

int CSongSettings::GetLayoutCount() const
{
    CVrxTraceScope trace(kFileId, 14);
    return int(std::size(kPartTypes));
}

// Returns the track id of the row, or 0 for an index outside the table, in which case the record
// is not touched. A null record asks for the id alone. Index 2 gives 0x0401 with channel 1 and
// style part 15.
uint16_t CSongSettings::GetLayoutEntry(int index, RynPartRecord* record) const
{
    CVrxTraceScope trace(kFileId, 4);
    if (index < 0 || index >= GetLayoutCount())
        return 0;
    const PartType& type = kPartTypes[index];
    if (record != nullptr) {
        *record = RynPartRecord();
        record->trackId = type.trackId;
        record->name = VrxListField(KepLoadString(kPartNames), index);
        record->shortName = VrxListField(KepLoadString(kPartShortNames), index);
        record->channel = type.channel;
        record->stylePart = type.stylePart;
        SetDefaultRange(record->rangeSetting, type.trackId);
        SetDefaultPartEvents(record->controllerState, type.trackId);
    }
    return type.trackId;
}

const RynLinkEntry* CSongSettings::GetLinkTable(int& count) const
{
    CVrxTraceScope trace(kFileId, 15);
    count = int(std::size(kLinks));
    return kLinks;
}

// An unknown track is reported through AssertFail and answered with 0. GetPartShadeId does the
// same for the background element.
uint16_t CSongSettings::GetPartColourId(uint16_t trackId) const
{
    CVrxTraceScope trace(kFileId, 8);
    const PartType* type = FindType(trackId);
    if (type == nullptr) {
        AssertFail(404);
        return 0;
    }
    return type->dataElement;
}

uint16_t CSongSettings::GetPartShadeId(uint16_t trackId) const
{
    CVrxTraceScope trace(kFileId, 9);
    const PartType* type = FindType(trackId);
    if (type == nullptr) {
        AssertFail(427);
        return 0;
    }
    return type->backElement;
}

uint16_t CSongSettings::GetPartIconId(uint16_t trackId) const
{
    CVrxTraceScope trace(kFileId, 10);
    const PartType* type = FindType(trackId);
    if (type == nullptr) {
        AssertFail(450);
        // Unlike the colour lookups, this one falls back to a nonzero icon id.
        return 5391;
    }
    return type->icon;
}

uint32_t CSongSettings::GetRangeEventKind(int32_t kind) const
{
    CVrxTraceScope trace(kFileId, 16);
    switch (kind) {
    case 1:
        return 0x31050000;
    case 4:
        return 0x34020000;
    case 5:
        return 0x35800000;
    case 6:
        return 0x36080000;
    default:
        return 0;
    }
}

// The range is reset first, so tracks without a case, such as 0x0200 and 0x0300, end with an empty
// default. What the event builds is copied before the event goes out of scope.
void CSongSettings::SetDefaultRange(CKepEventKernel& range, uint16_t trackId) const
{
    CVrxTraceScope trace(kFileId, 5);
    range.Reset();
    CRynSegmentEvent event;
    const CKepEventKernel* made = nullptr;
    switch (trackId) {
    case 0x0100:
        made = event.MakeChordRange(6, 48, 4, 0, 0);
        break;
    case 0x0400:
    case 0x0401:
        // Covers 24 notes, two octaves. The range for 0x0402 is the same size and ends just below,
        // at 59.
        made = event.MakeNoteRange(60, 83);
        break;
    case 0x0402:
        made = event.MakeNoteRange(36, 59);
        break;
    case 0x0500: {
        static constexpr uint8_t kDrums[] = { 35, 37, 38, 46, 42, 44, 43, 48, 51, 49 };
        made = event.MakeDrumKit(int32_t(std::size(kDrums)), kDrums);
        break;
    }
    case 0x0600:
        // The second argument is 0x10004, the same packed value as Fraction(1, 4) in
        // SegmentSettings.cpp.
        made = event.MakeLyricLayout(4, 1 << 16 | 4, 1, 15);
        break;
    default:
        break;
    }
    if (made != nullptr)
        range.Copy(*made);
}

// Old events are removed before the kind is tested, so a part that produces no notes ends up with
// none. The others get the common rows first and then their own.
void CSongSettings::SetDefaultPartEvents(CKepEventState& events, uint16_t trackId) const
{
    CVrxTraceScope trace(kFileId, 6);
    events.RemoveAll();
    const int32_t kind = RynTrackKind(trackId);
    if (!ProducesNotes(kind))
        return;
    // 13158 is the 7-bit value 102 widened to 14 bits; 8192 the centre.
    static constexpr uint32_t kCommon[][3] = {
        { RYN_MUSIC_CHAN_VOLUME, 13158, 0 },
        { RYN_MUSIC_PAN, 8192, 0 },
        { RYN_MUSIC_VOICE, 0, 0 },
        { RYN_MUSIC_REVERB, 0, 0 },
        { RYN_MUSIC_CHORUS, 0, 0 },
        { RYN_MUSIC_VOICE_BANK, 0, 0 },
    };
    // The volume is 102 * 128 + 102 = 13158. Voice and reverb are set here to 0 and again below
    // with the track's own values.
    events.SetValues(int(std::size(kCommon)), kCommon, true);
    uint32_t voice = 0;
    uint32_t sustainMode = 0;
    uint32_t changeMode = 0;
    switch (trackId) {
    case 0x0200:
        voice = 24;
        sustainMode = 1;
        changeMode = 2;
        break;
    case 0x0400:
        voice = 71;
        break;
    case 0x0401:
        changeMode = 2;
        break;
    case 0x0402:
        voice = 32;
        changeMode = 2;
        break;
    default:
        break;
    }
    // Track 0x0200 ends with voice 24, reverb 32, sustain mode 1 and change mode 2. A track
    // without a case above keeps 0 for voice and both modes.
    std::vector<std::array<uint32_t, 3>> own = { { RYN_MUSIC_VOICE, voice, 0 }, { RYN_MUSIC_REVERB, 32, 0 } };
    // Kind 5 gets neither mode, and just kind 4 gets the repeat mode, matching what IsEventAllowed
    // accepts.
    if (kind != 5) {
        own.push_back({ RYN_MUSIC_SUSTAIN_MODE, sustainMode, 0 });
        own.push_back({ RYN_MUSIC_CHANGE_MODE, changeMode, 0 });
    }
    if (kind == 4)
        own.push_back({ RYN_MUSIC_REPEAT_MODE, 2, 0 });
    for (const auto& row : own) {
        const uint32_t triple[1][3] = { { row[0], row[1], row[2] } };
        events.SetValues(1, triple, false);
    }
}

void CSongSettings::GetDefaultSection(uint16_t& id, std::string& name, int32_t& pickup) const
{
    CVrxTraceScope trace(kFileId, 17);
    id = 1;
    name = "Section";
    pickup = 0;
}

// One event object is refilled for each call, so each event is handed over before the next is
// built. The four kinds are those that IsEventAllowed accepts for track id 0.
void CSongSettings::SetDefaultSongEvents(CKepEventState& events) const
{
    CVrxTraceScope trace(kFileId, 7);
    CRynMusicEvent event;
    events.SetEvent(event.SetMasterVolume(12384, 12384));
    events.SetEvent(event.SetTempo(1200, 1200));
    events.SetEvent(event.SetTimeSig(0x0404));
    events.SetEvent(event.SetKeySig(1));
}

// Track id 0 accepts just the four song-wide kinds, and no other track accepts those. Parts that
// produce no notes refuse everything.
bool CSongSettings::IsEventAllowed(uint16_t trackId, uint32_t kind) const
{
    CVrxTraceScope trace(kFileId, 18);
    if (trackId == 0)
        return kind == RYN_MUSIC_TIME_SIG || kind == RYN_MUSIC_KEY_SIG || kind == RYN_MUSIC_MASTER_VOLUME
            || kind == RYN_MUSIC_TEMPO;
    const int32_t partKind = RynTrackKind(trackId);
    if (!ProducesNotes(partKind))
        return false;
    switch (kind) {
    case RYN_MUSIC_SUSTAIN_MODE:
    case RYN_MUSIC_CHANGE_MODE:
        return partKind != 5;
    case RYN_MUSIC_REPEAT_MODE:
        return partKind == 4;
    case RYN_MUSIC_VOICE_BANK:
    case RYN_MUSIC_CHAN_VOLUME:
    case RYN_MUSIC_PAN:
    case RYN_MUSIC_REVERB:
    case RYN_MUSIC_CHORUS:
    case RYN_MUSIC_VOICE:
        return true;
    default:
        return false;
    }
}
