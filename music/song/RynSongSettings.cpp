/*
 * Loads, stores, copies and resets the song-wide settings, and gives typed access to the song
 * events behind tempo, volume, meter and key. The object owns a plan, a section list, a part list
 * and an event state, each of which formats its own text; this code joins those texts under named
 * keys of a string map. Loading reads the pieces first and then checks them against each other,
 * since the plan refers to sections and the parts must suit the product. Default events, ranges
 * and layout come from virtual methods, so a load mixes stored data with what the derived class
 * supplies.
 */
#include "music/song/RynSongSettings.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/foundation/KepValueMap.h"
#include "music/basics/MusicTime.h"
#include "music/basics/NoteSpelling.h"
#include "music/basics/RynLoadProblem.h"
#include "music/theory/RynMusicEvent.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/tracks/RynKindArrays.h"
#include "platform/core/MulDiv.h"
#include "platform/resources/KepResources.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2158;

// The index order is not the bit order: 0x1000 and 0x2000 stand before 0x0100. The name list is
// read with the same index, so a change of order here needs the same change in that resource.
constexpr uint32_t kProtectionBits[RynProtectionFlagCount] = {
    RYN_PROTECT_LOCK_CREDITS,    RYN_PROTECT_LOCK_STRUCTURE, RYN_PROTECT_PREVENT_EDITING,
    RYN_PROTECT_PREVENT_RESAVE,  RYN_PROTECT_PREVENT_REPACKAGE, RYN_PROTECT_PREVENT_COPY,
    RYN_PROTECT_PREVENT_EXPORT,  RYN_PROTECT_PREVENT_PRINTING};
// The names of the protection bits, in the table's order ("Lock Credits|Lock Structure|...").
constexpr uint32_t kProtectionNames = 10507;

constexpr int32_t kMaxMasterVolume = 0x3FFF;

// The result points into the map and is good only while that map entry exists.
const std::string* FindKey(const KepStringMap& map, const std::string& key)
{
    CVrxTraceScope trace(kFileId, 17);
    const auto found = map.find(key);
    return found == map.end() ? nullptr : &found->second;
}

bool Problem(int32_t code)
{
    CVrxTraceScope trace(kFileId, 18);
    return RynRecordLoadProblem(code, -1, -1, 0xFFFF);
}

void SetSongEvent(CKepEventState& events, const CKepEventKernel* record)
{
    CVrxTraceScope trace(kFileId, 19);
    events.SetEvent(record);
}
} // namespace

uint32_t RynProtectionFlag(int index)
{
    CVrxTraceScope trace(kFileId, 1);
    if (index < 0 || index >= RynProtectionFlagCount) {
        AssertFail(129);
        return 0;
    }
    return kProtectionBits[index];
}

std::string RynProtectionFlagName(uint32_t bit)
{
    CVrxTraceScope trace(kFileId, 2);
    for (int i = 0; i < RynProtectionFlagCount; ++i) {
        // The match is exact, so a mask of several bits finds no name.
        if (kProtectionBits[i] == bit)
            return VrxListField(KepLoadString(kProtectionNames), i);
    }
    return {};
}

int32_t RynDefaultLineLength(uint16_t meter)
{
    CVrxTraceScope trace(kFileId, 3);
    // The length is picked so that whole bars fill a line: 18 quarter notes hold six bars of 3/4
    // or 6/8, 15 hold three of 5/4, 14 hold two of 7/4 and 16 hold four of 4/4. Only the numerator
    // is looked at.
    switch (TimeSigNumerator(meter)) {
    case 3:
    case 6:
    case 9:
    case 12:
        return 18;
    case 5:
    case 10:
    case 15:
        return 15;
    case 7:
    case 14:
        return 14;
    default:
        return 16;
    }
}

CRynSongSettings::CRynSongSettings()
    : m_plan(std::make_unique<CRynSongPlan>()), m_sections(std::make_unique<CRynSongSections>()),
      m_parts(std::make_unique<CRynSongParts>()), m_songEvents(std::make_unique<CKepEventState>())
{
    // The song events stay empty here, because their defaults come from a pure virtual method that
    // can't be reached from this constructor. Until ResetDefaults or ReadFromMap has run, tempo,
    // volume, meter and key read as 0.
    CVrxTraceScope trace(kFileId, 20);
    streamPrefix = MakeFraction(1, 12);
    controlTiming = MakeFraction(1, 24);
}

CRynSongSettings::~CRynSongSettings() = default;

// Goes with the default layout count of 0: a product that has a layout overrides both.
uint16_t CRynSongSettings::GetLayoutEntry(int, RynPartRecord*) const
{
    CVrxTraceScope trace(kFileId, 21);
    return 0;
}

const RynLinkEntry* CRynSongSettings::GetLinkTable(int& count) const
{
    CVrxTraceScope trace(kFileId, 22);
    // A count of 0 goes with the null table, so a caller that loops by the count never touches the
    // pointer.
    count = 0;
    return nullptr;
}

void CRynSongSettings::WriteToMap(KepStringMap& map) const
{
    CVrxTraceScope trace(kFileId, 4);
    // Whatever the caller had in the map is lost.
    map.clear();
    std::string text;
    m_plan->WriteText(text);
    map["Plan"] = text;
    for (int i = 0; i < m_sections->GetCount(); ++i) {
        m_sections->FormatLine(i, text);
        // Sections and parts are numbered from 0 without gaps, which the reader depends on to find
        // the end of each list.
        map["Section" + std::to_string(i)] = text;
    }
    for (int i = 0; i < m_parts->GetCount(); ++i) {
        m_parts->FormatRecord(i, text);
        map["Part" + std::to_string(i)] = text;
    }
    m_songEvents->ToText(text);
    map["SongEv"] = text;
    map["Style"] = VrxBoolToText(isStyle);
    map["ProtFlags"] = VrxDwordToText(protectionFlags);
    map["ProtPwd"] = protectionPassword;
    map["Publish"] = VrxDwordToText(publisher);
    map["Tpq"] = VrxIntToHexText(resolution);
    map["CountOff"] = VrxWordToText(countOff);
    map["Metro"] = VrxBoolToText(metronome);
    map["Prefix"] = VrxIntToHexText(streamPrefix);
    map["Timing"] = VrxIntToHexText(controlTiming);
    map["StyleFlags"] = VrxWordToText(styleFlags);
    map["LineQtn"] = VrxIntToText(lineLength);
    map["LineHeight"] = VrxIntToText(cellHeight);
    map["SplitNote"] = VrxWordToText(partialNotes);
    map["PickupLoop"] = VrxBoolToText(pickupLoop);
    map["SongReverb"] = VrxIntToText(songReverb);
}

bool CRynSongSettings::ReadFromMap(const KepStringMap& map)
{
    // Values go straight into the members, so a failed read leaves a mixture of old and new
    // settings behind.
    CVrxTraceScope trace(kFileId, 5);
    const std::string* plan = FindKey(map, "Plan");
    // The plan is the one key whose absence is a problem in itself.
    if (plan == nullptr)
        return Problem(201);
    if (!m_plan->ReadText(*plan))
        return Problem(202);

    m_sections->RemoveAll();
    for (int i = 0;; ++i) {
        const std::string* line = FindKey(map, "Section" + std::to_string(i));
        // The first missing number ends the list: with Section0, Section1 and Section3 in the map,
        // two sections are read.
        if (line == nullptr)
            break;
        if (!m_sections->ParseLine(i, *line))
            return false;
    }

    m_parts->RemoveAll();
    for (int i = 0;; ++i) {
        const std::string* line = FindKey(map, "Part" + std::to_string(i));
        if (line == nullptr)
            break;
        if (!m_parts->ParseRecord(i, *line))
            return false;
        RynPartRecord record = *m_parts->GetAt(i);
        // The product's default events go in first and the stored ones are laid over them, so an
        // event that the song text lacks still has its default. The record is a copy, and the
        // merged state takes effect only through SetAt below.
        CKepEventState events(record.controllerState.IsOrdered());
        SetDefaultPartEvents(events, record.trackId);
        for (int e = 0; e < record.controllerState.GetCount(); ++e)
            events.SetEvent(record.controllerState.GetAt(e));
        record.controllerState = events;
        m_parts->SetAt(i, record);
    }

    // Same scheme as for the parts: defaults first, then the stored events on top.
    m_songEvents->RemoveAll();
    SetDefaultSongEvents(*m_songEvents);
    if (const std::string* songEvents = FindKey(map, "SongEv")) {
        // A bad item ends the list there; what came before stays.
        CKepEventState stored(m_songEvents->IsOrdered());
        stored.FromText(*songEvents);
        for (int e = 0; e < stored.GetCount(); ++e)
            SetSongEvent(*m_songEvents, stored.GetAt(e));
    }
    // Runs after the merge, so it judges the values that will really be in force, whether they
    // came from the defaults or the map.
    if (!SongEventsInRange())
        return Problem(203);

    if (!ReadValues(map))
        return Problem(203);

    // From here on the pieces are checked against each other, which needs the complete lists.
    // Parts and sections must pass on their own before the plan is compared with the section ids.
    if (!m_parts->Validate())
        return Problem(204);
    if (!m_sections->IsValid())
        return Problem(205);
    std::vector<uint32_t> ids;
    m_sections->CollectIds(ids);
    if (!m_plan->Validate(ids))
        return Problem(206);
    for (int i = 0; i < m_parts->GetCount(); ++i) {
        const RynPartRecord& part = *m_parts->GetAt(i);
        // The application decides which kinds it plays (a product may leave some out).
        const int32_t kind = RynTrackKind(part.trackId);
        // The kind has to be valid before the product is asked which range event belongs to it.
        if (!RynKindIsValid(kind))
            return Problem(207);
        if (part.rangeSetting.GetType() != GetRangeEventKind(kind))
            return Problem(208);
    }
    if (HasTrackLayout() && !PartsAreInLayout())
        return Problem(209);
    return true;
}

bool CRynSongSettings::ReadValues(const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 6);
    // In the tests below an absent key gives null and skips the conversion, so the member keeps
    // its value. A text that is present but can't be converted, or is out of the given limits,
    // ends the reading; values set before it remain.
    const auto present = [&map](const char* key) { return FindKey(map, key); };
    if (const std::string* text = present("Style"); text && !VrxTextToBool(isStyle, *text))
        return false;
    // This text is hexadecimal while the limits are decimal: the default 144 is stored as hex 90.
    if (const std::string* text = present("Tpq"); text && !VrxHexTextToInt(resolution, *text, 24, 960))
        return false;
    if (const std::string* text = present("CountOff"); text && !VrxTextToWord(countOff, *text, 0, 2))
        return false;
    if (const std::string* text = present("Metro"); text && !VrxTextToBool(metronome, *text))
        return false;
    if (const std::string* text = present("Prefix"); text && !VrxHexTextToInt(streamPrefix, *text))
        return false;
    if (const std::string* text = present("Timing"); text && !VrxHexTextToInt(controlTiming, *text))
        return false;
    if (const std::string* text = present("StyleFlags"); text && !VrxTextToWord(styleFlags, *text))
        return false;
    if (const std::string* text = present("LineQtn"); text && !VrxTextToInt(lineLength, *text, 8, 24))
        return false;
    if (const std::string* text = present("LineHeight"); text && !VrxTextToInt(cellHeight, *text, 50, 200))
        return false;
    if (const std::string* text = present("SplitNote"); text && !VrxTextToWord(partialNotes, *text, 0, 2))
        return false;
    if (const std::string* text = present("ProtFlags"); text && !VrxTextToDword(protectionFlags, *text))
        return false;
    if (const std::string* text = present("PickupLoop"); text && !VrxTextToBool(pickupLoop, *text))
        return false;
    if (const std::string* text = present("SongReverb"); text && !VrxTextToInt(songReverb, *text, 0, 100))
        return false;
    if (const std::string* text = present("ProtPwd"))
        protectionPassword = *text;
    if (const std::string* text = present("Publish"); text && !VrxTextToDword(publisher, *text))
        return false;
    return true;
}

// An event that is absent passes its test; the getters then answer 0 for it.
bool CRynSongSettings::SongEventsInRange() const
{
    CVrxTraceScope trace(kFileId, 7);
    // Sections divide by the tempo, build bars from the meter and send the volume as a
    // 14-bit MIDI value: a file must not bring values that break them.
    if (const CKepEventKernel* tempo = m_songEvents->Find(RYN_MUSIC_TEMPO)) {
        if (tempo->GetWord(0) == 0 || tempo->GetWord(1) == 0)
            return false;
    }
    if (const CKepEventKernel* volume = m_songEvents->Find(RYN_MUSIC_MASTER_VOLUME)) {
        if (volume->GetWord(0) > kMaxMasterVolume || volume->GetWord(1) > kMaxMasterVolume)
            return false;
    }
    if (const CKepEventKernel* meter = m_songEvents->Find(RYN_MUSIC_TIME_SIG)) {
        if (FindTimeSig(meter->GetWord(0)) == KEP_NONE)
            return false;
    }
    // The staff spells every note in the song's key: it must be one of the major keys.
    if (const CKepEventKernel* key = m_songEvents->Find(RYN_MUSIC_KEY_SIG)) {
        // This is the key signature lookup with one argument, not the map search of the same name
        // above.
        if (FindKey(key->GetWord(0)) == KEP_NONE)
            return false;
    }
    return true;
}

bool CRynSongSettings::PartsAreInLayout() const
{
    CVrxTraceScope trace(kFileId, 23);
    // Any order: songs saved with their parts out of the layout's order open in it (the
    // song document sorts them, SortPartsByLayout).
    for (int i = 0; i < m_parts->GetCount(); ++i) {
        if (FindLayoutTrack(m_parts->GetAt(i)->trackId) == KEP_NONE)
            return false;
    }
    return true;
}

void CRynSongSettings::CopyFrom(const CKepSettings& other, bool copyVariant)
{
    CVrxTraceScope trace(kFileId, 8);
    // Settings of another class are refused before anything has been changed.
    const auto* source = dynamic_cast<const CRynSongSettings*>(&other);
    if (source == nullptr) {
        AssertFail(1045);
        return;
    }
    if (source == this)
        return;
    CKepSettings::CopyFrom(other, copyVariant);
    // The owned objects are filled in place, not replaced, so references handed out by GetParts,
    // GetPlan and the others stay valid.
    m_parts->Copy(*source->m_parts);
    m_sections->Copy(*source->m_sections);
    m_plan->Copy(*source->m_plan);
    m_songEvents->Copy(*source->m_songEvents);
    // The plain values are copied one by one. A new one has to be added here as well as in
    // ResetDefaults, WriteToMap and ReadValues, or it will be lost on a copy or a save.
    isStyle = source->isStyle;
    protectionFlags = source->protectionFlags;
    protectionPassword = source->protectionPassword;
    publisher = source->publisher;
    resolution = source->resolution;
    metronome = source->metronome;
    styleFlags = source->styleFlags;
    countOff = source->countOff;
    streamPrefix = source->streamPrefix;
    controlTiming = source->controlTiming;
    lineLength = source->lineLength;
    cellHeight = source->cellHeight;
    partialNotes = source->partialNotes;
    pickupLoop = source->pickupLoop;
    songReverb = source->songReverb;
}

void CRynSongSettings::ResetDefaults()
{
    CVrxTraceScope trace(kFileId, 9);
    isStyle = false;
    protectionFlags = 0;
    protectionPassword.clear();
    publisher = 0;
    // These values repeat the member initialisers and the constructor, and must be kept in step
    // with them.
    resolution = 144;
    metronome = false;
    styleFlags = 0x4E00;
    countOff = 1;
    streamPrefix = MakeFraction(1, 12);
    controlTiming = MakeFraction(1, 24);
    lineLength = 16;
    cellHeight = 100;
    partialNotes = 2;
    pickupLoop = true;
    songReverb = 40;
    m_songEvents->RemoveAll();
    SetDefaultSongEvents(*m_songEvents);
    m_parts->RemoveAll();
    m_sections->RemoveAll();
    uint16_t id = 0;
    std::string name;
    int32_t pickup = 0;
    GetDefaultSection(id, name, pickup);
    // The plan below names the section made here, so a reset song has one section, without a link,
    // that plays once.
    m_sections->AddNew(id, name, pickup, 0);
    m_plan->RemoveAll();
    m_plan->Add(id, 1);
}

int32_t CRynSongSettings::GetTempo() const
{
    CVrxTraceScope trace(kFileId, 24);
    const CKepEventKernel* tempo = m_songEvents->Find(RYN_MUSIC_TEMPO);
    return tempo ? tempo->GetWord(0) : 0;
}

uint16_t CRynSongSettings::GetVolume() const
{
    CVrxTraceScope trace(kFileId, 25);
    const CKepEventKernel* volume = m_songEvents->Find(RYN_MUSIC_MASTER_VOLUME);
    return volume ? volume->GetWord(0) : 0;
}

uint16_t CRynSongSettings::GetMeter() const
{
    CVrxTraceScope trace(kFileId, 26);
    const CKepEventKernel* meter = m_songEvents->Find(RYN_MUSIC_TIME_SIG);
    return meter ? meter->GetWord(0) : 0;
}

uint16_t CRynSongSettings::GetKeySignature() const
{
    CVrxTraceScope trace(kFileId, 27);
    const CKepEventKernel* key = m_songEvents->Find(RYN_MUSIC_KEY_SIG);
    return key ? key->GetWord(0) : 0;
}

void CRynSongSettings::SetTempo(uint16_t value)
{
    CVrxTraceScope trace(kFileId, 10);
    CRynMusicEvent event;
    // Both words of the event get the same value. It isn't checked here and must not be 0, which
    // SongEventsInRange refuses at the next load.
    SetSongEvent(*m_songEvents, event.SetTempo(value, value));
}

void CRynSongSettings::SetMasterVolume(uint16_t value)
{
    CVrxTraceScope trace(kFileId, 11);
    CRynMusicEvent event;
    // The value must not exceed 0x3FFF, or the stored song will fail its range check when it is
    // read back.
    SetSongEvent(*m_songEvents, event.SetMasterVolume(value, value));
}

void CRynSongSettings::SetKeySignature(uint16_t value)
{
    CVrxTraceScope trace(kFileId, 12);
    CRynMusicEvent event;
    SetSongEvent(*m_songEvents, event.SetKeySig(value));
}

void CRynSongSettings::SetMeter(uint16_t meter, bool setLineLength)
{
    CVrxTraceScope trace(kFileId, 13);
    CRynMusicEvent event;
    SetSongEvent(*m_songEvents, event.SetTimeSig(meter));
    // Passing false keeps the present line length; with true, a change to 3/4 sets it to 18.
    if (setLineLength)
        lineLength = RynDefaultLineLength(meter);
}

int32_t CRynSongSettings::GetTimingTicks(bool prefix) const
{
    CVrxTraceScope trace(kFileId, 14);
    // With 144 ticks, the default prefix of 1/12 gives 12 and the default timing of 1/24 gives 6.
    // The result is capped at the resolution; the prefix may be 0, but the control timing is at
    // least 1.
    const int32_t ticks = std::min(ScaleByFraction(prefix ? streamPrefix : controlTiming, resolution), resolution);
    return std::max(ticks, prefix ? 0 : 1);
}

bool CRynSongSettings::HasProtection(uint32_t mask, bool any) const
{
    CVrxTraceScope trace(kFileId, 28);
    // With only 0x0100 set, the mask 0x0300 is true for any and false for all. An empty mask gives
    // false for any and true for all.
    return any ? (protectionFlags & mask) != 0 : (protectionFlags & mask) == mask;
}

void CRynSongSettings::SetStyleFlag(uint16_t bits, bool on)
{
    CVrxTraceScope trace(kFileId, 29);
    // Clearing 0x0200 in the default 0x4E00 leaves 0x4C00; the other bits are untouched.
    styleFlags = on ? uint16_t(styleFlags | bits) : uint16_t(styleFlags & ~bits);
}

bool CRynSongSettings::TestStyleFlag(uint16_t bits) const
{
    CVrxTraceScope trace(kFileId, 30);
    return (styleFlags & bits) != 0;
}

void CRynSongSettings::SetPickupBars(int32_t bars)
{
    CVrxTraceScope trace(kFileId, 15);
    for (int i = 0; i < m_sections->GetCount(); ++i) {
        // GetAt gives read-only access, so the change is made on a copy and put back with SetAt,
        // which accepts it because the id is unchanged. The bars should be 0 to 2, the range
        // IsValid allows.
        RynSectionDescriptor descriptor = *m_sections->GetAt(i);
        if (descriptor.pickupBars != bars) {
            descriptor.pickupBars = bars;
            m_sections->SetAt(i, descriptor);
        }
    }
}

bool CRynSongSettings::DropUnknownEvents(CKepValueMap& tally)
{
    CVrxTraceScope trace(kFileId, 16);
    bool clean = true;
    for (int i = 0; i < m_songEvents->GetCount();) {
        if (IsEventAllowed(0, m_songEvents->GetAt(i)->GetType())) {
            ++i;
            continue;
        }
        // The index stays put after a removal, because the next event has moved into this place.
        m_songEvents->RemoveAt(i);
        tally.Add(0, 1);
        clean = false;
    }
    for (int p = 0; p < m_parts->GetCount(); ++p) {
        const RynPartRecord& part = *m_parts->GetAt(p);
        bool anyDropped = false;
        // Events are removed from a copy while the stored part remains as it was, so its track id
        // can still be read. The copy is written back only if something was dropped.
        RynPartRecord copy = part;
        for (int i = 0; i < copy.controllerState.GetCount();) {
            if (IsEventAllowed(part.trackId, copy.controllerState.GetAt(i)->GetType())) {
                ++i;
                continue;
            }
            copy.controllerState.RemoveAt(i);
            tally.Add(part.trackId, 1);
            anyDropped = true;
        }
        if (anyDropped) {
            m_parts->SetAt(p, copy);
            clean = false;
        }
    }
    return clean;
}
