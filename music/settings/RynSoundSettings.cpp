/*
 * Manages a set of sound elements, such as the chord, scale and metronome clicks, plus three
 * global options, and writes previews of them. Two shared tables feed it: definitions, registered
 * by the first CRynSoundSettings constructed, and the list of ids in use, set through
 * RynDefineSoundElements. Init joins the two into m_elements, so both must be in place before it
 * runs. The getters then turn the step numbers held by an element into milliseconds, and
 * PlayElement combines elements, options and caller values into one call on a CRynSamplePreview.
 */
#include "music/settings/RynSoundSettings.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/foundation/KepEventState.h"
#include "music/basics/MusicValueTypes.h"
#include "music/basics/NoteArithmetic.h"
#include "music/settings/RynSamplePreview.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynPattern.h"
#include "music/theory/RynPitchArray.h"
#include "platform/core/MulDiv.h"

#include <iterator>
#include <unordered_map>

namespace {
constexpr uint16_t kFileId = 2210;

using Def = RynSoundElementDefinition;

// defs holds the starting values by element id. ids and names list the elements in use and run in
// parallel, so they must grow and shrink together.
struct Tables {
    std::unordered_map<uint16_t, Def> defs;
    std::vector<uint16_t> ids;
    std::vector<std::string> names;
};

Tables& GetTables()
{
    CVrxTraceScope trace(kFileId, 27);
    static Tables tables;
    return tables;
}

void RegisterDefs()
{
    CVrxTraceScope trace(kFileId, 28);
    // Level 83 is 100 x 5 / 6, rounded.
    const uint8_t soft = uint8_t(MulDiv(100, 5, 6));
    const Def defs[] = {
        { 101, 0x2B, 100, 0, 0, 4, 0, 4, 0 },
        { 102, 0x04, 0, 0, 10, 0, 0, 0, 101 },
        { 103, 0x04, 100, 0, 5, 0, 0, 0, 101 },
        { 104, 0x2F, 100, 0, 5, 4, 0, 4, 0 },
        { 105, 0x13, soft, 115, 0, 0, 72, 0, 0 },
        { 106, 0x11, 100, 0, 0, 0, 84, 0, 105 },
        { 107, 0x11, soft, 0, 0, 0, 79, 0, 105 },
        { 108, 0x01, 100, 0, 0, 0, 0, 0, 0 },
    };
    for (const Def& def : defs)
        GetTables().defs[def.id] = def;
}
} // namespace

// Accepts one list; a further call asserts and changes nothing. names is a single string with bars
// between the names. Ids beyond the last piece get an empty name, so three ids with "A|B" leave
// the third unnamed, and null is read as an empty string. A call with count 0 adds nothing, so a
// later call still gets through.
void RynDefineSoundElements(int count, const uint16_t* ids, const char* names)
{
    CVrxTraceScope trace(kFileId, 21);
    Tables& tables = GetTables();
    if (!tables.ids.empty()) {
        AssertFail(294);
        return;
    }
    std::vector<std::string> pieces;
    VrxSplitText(pieces, names != nullptr ? names : "", "|");
    for (int index = 0; index < count; ++index) {
        tables.ids.push_back(ids[index]);
        tables.names.push_back(size_t(index) < pieces.size() ? pieces[size_t(index)] : std::string());
    }
}

// The definitions stay, because the static in the constructor registers them once per process and
// they would not come back.
void RynResetSoundElementsForTest()
{
    CVrxTraceScope trace(kFileId, 29);
    GetTables().ids.clear();
    GetTables().names.clear();
}

int RynSoundElementCount()
{
    CVrxTraceScope trace(kFileId, 30);
    return int(GetTables().ids.size());
}

// An index out of range gives 0, the id that GetElement and ReadFromMap treat as no element.
uint16_t RynSoundElementId(int index)
{
    CVrxTraceScope trace(kFileId, 31);
    const auto& ids = GetTables().ids;
    return index >= 0 && index < int(ids.size()) ? ids[size_t(index)] : 0;
}

std::string RynSoundElementName(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 32);
    const auto& ids = GetTables().ids;
    for (size_t index = 0; index < ids.size(); ++index) {
        if (ids[index] == id)
            return GetTables().names[index];
    }
    return {};
}

// The definitions exist once a CRynSoundSettings has been constructed. A lookup before that
// asserts and gives null, as an unknown id does.
const RynSoundElementDefinition* RynGetSoundElementDef(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 22);
    const auto found = GetTables().defs.find(id);
    if (found == GetTables().defs.end()) {
        AssertFail(323);
        return nullptr;
    }
    return &found->second;
}

int RynDurationStepMs(int step)
{
    CVrxTraceScope trace(kFileId, 33);
    static constexpr int kLengths[] = { 100, 200, 400, 800, 1500, 3000, 6000 };
    return step >= 0 && step <= 6 ? kLengths[step] : 0;
}

int RynTimingStepRate(int step)
{
    CVrxTraceScope trace(kFileId, 34);
    static constexpr int kRates[] = { 60, 90, 120, 180, 240, 360, 480, 720, 1000, 1500, 2250, 3000, 4500, 6000 };
    return step >= 0 && step <= 13 ? kRates[step] : 0;
}

// The rate counts notes per minute: step 2 is 120, so 500 ms, and step 7 is 720, so 83 ms with the
// fraction dropped. An invalid step has rate 0, which must not reach the division.
int RynTimingStepMs(int step)
{
    CVrxTraceScope trace(kFileId, 35);
    const int rate = RynTimingStepRate(step);
    return rate == 0 ? 0 : 60000 / rate;
}

// Returns the id of the element whose timing spaces the notes, 102 or 103, or 0 for no spacing.
// With style 2 the pitches 60 64 67 71 become 60 64 67 71 67 64 60; a source of one pitch or none
// comes back unchanged. An unknown style asserts but still leaves target a plain copy.
int RynArrangeChordPitches(std::vector<int>& target, int chordStyle, const std::vector<int>& source)
{
    CVrxTraceScope trace(kFileId, 23);
    target = source;
    switch (chordStyle) {
    case 0:
        return 0;
    case 1:
        return 102;
    case 2:
        // Up and back down: the chord backwards without its top pitch.
        for (size_t index = source.size(); index-- > 1;)
            target.push_back(source[index - 1]);
        return 103;
    default:
        AssertFail(220);
        return 0;
    }
}

CRynSoundSettings::CRynSoundSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    // A local static is initialised once, so RegisterDefs runs for the first object and not again;
    // the comma expression supplies the value. It must happen before Init, which looks the
    // definitions up.
    static const bool registered = (RegisterDefs(), true);
    (void)registered;
}

void CRynSoundSettings::Init(uint16_t variant, uint16_t qualifier)
{
    CVrxTraceScope trace(kFileId, 2);
    CKepSettings::Init(variant, qualifier);
    // Rebuilt from the list given to RynDefineSoundElements; while that list is empty, the object
    // ends up with no elements.
    m_elements.clear();
    for (uint16_t id : GetTables().ids) {
        const auto found = GetTables().defs.find(id);
        if (found == GetTables().defs.end()) {
            AssertFail(425);
            // An id without a definition is left out rather than added half set up, so the
            // elements created here can be reset from their definition later.
            continue;
        }
        const Def* def = &found->second;
        if (def->id != id) {
            AssertFail(426);
            continue;
        }
        CRynSoundElement element;
        element.SetFromDefinition(def);
        m_elements.emplace(id, element);
    }
}

void CRynSoundSettings::ResetDefaults()
{
    CVrxTraceScope trace(kFileId, 3);
    // Resets the elements already present and adds none; creating them is the work of Init.
    for (auto& [id, element] : m_elements)
        element.SetFromDefinition(RynGetSoundElementDef(id));
    action = true;
    chordStyle = 0;
    globalReverb = 40;
}

void CRynSoundSettings::WriteToMap(KepStringMap& map) const
{
    CVrxTraceScope trace(kFileId, 4);
    map.clear();
    for (const auto& [id, element] : m_elements) {
        std::string text;
        element.WriteText(text);
        map[SoundElementKey(id)] = text;
    }
    map["Action"] = VrxBoolToText(action);
    map["ChordStyle"] = VrxWordToText(chordStyle);
    map["GlobalReverb"] = VrxWordToText(globalReverb);
}

bool CRynSoundSettings::ReadFromMap(const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 5);
    // Elements and options missing from the map keep the defaults set here.
    ResetDefaults();
    for (const auto& [key, value] : map) {
        const uint16_t id = ParseSoundElementKey(key);
        // Id 0 and ids this object does not hold are passed over without failing the read, so a
        // map written with a different element list can still load. A held element with bad text
        // does fail it.
        const auto found = id == 0 ? m_elements.end() : m_elements.find(id);
        if (found != m_elements.end() && !found->second.ReadText(value, RynGetSoundElementDef(id)))
            return false;
    }
    if (const auto found = map.find("Action"); found != map.end() && !VrxTextToBool(action, found->second))
        return false;
    if (const auto found = map.find("ChordStyle"); found != map.end() && !VrxTextToWord(chordStyle, found->second, 0, 2))
        return false;
    if (const auto found = map.find("GlobalReverb");
        found != map.end() && !VrxTextToWord(globalReverb, found->second, 0, 100))
        return false;
    return true;
}

void CRynSoundSettings::CopyFrom(const CKepSettings& other, bool copyVariant)
{
    CVrxTraceScope trace(kFileId, 6);
    const auto* source = dynamic_cast<const CRynSoundSettings*>(&other);
    // Tested before m_elements is cleared, so settings of another class leave this object
    // unchanged.
    if (source == nullptr) {
        AssertFail(584);
        return;
    }
    CKepSettings::CopyFrom(other, copyVariant);
    m_elements.clear();
    for (const auto& [id, element] : source->m_elements)
        m_elements[id].CopyFrom(element);
    action = source->action;
    globalReverb = source->globalReverb;
    chordStyle = source->chordStyle;
}

const CRynSoundElement* CRynSoundSettings::GetElement(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 24);
    // Id 0 is answered without an assertion, unlike an id that is not held.
    if (id == 0)
        return nullptr;
    const auto found = m_elements.find(id);
    if (found == m_elements.end()) {
        AssertFail(626);
        return nullptr;
    }
    if (found->second.id != id) {
        AssertFail(631);
        return nullptr;
    }
    return &found->second;
}

CRynSoundElement* CRynSoundSettings::GetElement(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 36);
    // Shares the checks of the const overload. Casting const away is valid because this overload
    // runs on a non-const object.
    return const_cast<CRynSoundElement*>(static_cast<const CRynSoundSettings*>(this)->GetElement(id));
}

void CRynSoundSettings::ResetElement(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 37);
    // Looks the element up directly because GetElement would assert on an id that is not held;
    // here such an id is ignored.
    const auto found = m_elements.find(id);
    if (found != m_elements.end())
        found->second.SetFromDefinition(RynGetSoundElementDef(id));
}

int CRynSoundSettings::GetElementLength(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 25);
    const Def* def = RynGetSoundElementDef(id);
    const CRynSoundElement* element = GetElement(id);
    // Asking for the length of an element whose definition lacks the duration bit is a caller's
    // mistake and gives 0. The null tests must come first, since the mask is read through def.
    if (def == nullptr || element == nullptr || (def->mask & CRynSoundElement::kDuration) == 0) {
        AssertFail(666);
        return 0;
    }
    return RynDurationStepMs(element->duration);
}

int CRynSoundSettings::GetElementSpacing(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 26);
    const Def* def = RynGetSoundElementDef(id);
    const CRynSoundElement* element = GetElement(id);
    if (def == nullptr || element == nullptr || (def->mask & CRynSoundElement::kTiming) == 0) {
        AssertFail(678);
        return 0;
    }
    return RynTimingStepMs(element->timing);
}

// Packs the pitch above the low eight bits and the level into them: pitch 84 and level 100 give
// 0x5464. Without the element the result is 0.
uint32_t CRynSoundSettings::GetElementClick(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 38);
    const CRynSoundElement* element = GetElement(id);
    return element == nullptr ? 0 : uint32_t(element->pitch) << 8 | element->level;
}

namespace {

// Masks of semitones above the root, read from the top bit down. 0x891 is 1000 1001 0001, which
// sets semitones 0, 4, 7 and 11.
constexpr uint32_t kMajorSeventh = 0x89100000;
// 0xAD5 is 1010 1101 0101, which sets semitones 0, 2, 4, 5, 7, 9 and 11.
constexpr uint32_t kMajorScale = 0xAD500000;

// Spells the mask with C, note 1, as its root and copies the result into the plain vector that
// CRynSamplePreview takes.
std::vector<int> SpellFromC(uint32_t mask, int octave, bool octaveRoot)
{
    CVrxTraceScope trace(kFileId, 39);
    CRynPitchArray spelled;
    CRynPattern(RynMakePattern(1, mask)).Spell(spelled, MakePitch(1, octave), octaveRoot);
    std::vector<int> pitches;
    pitches.reserve(size_t(spelled.GetCount()));
    for (int i = 0; i < spelled.GetCount(); ++i)
        pitches.push_back(spelled.GetAt(i));
    return pitches;
}

} // namespace

// Returns 1 once a preview has been handed to the compiler, and 0 when the id is not held or has
// no preview.
int CRynSoundSettings::PlayElement(CRynSamplePreview& compiler, uint16_t id, int voice, int octave) const
{
    CVrxTraceScope trace(kFileId, 20);
    // Asks without the assertion GetElement would raise, since an element left out of the list is
    // a normal case here.
    const auto held = [this](uint16_t element) { return m_elements.find(element) != m_elements.end(); };
    if (!held(id))
        return 0;
    // pick tests the fields of the element asked for, even where the value comes from another one:
    // a preview of 102 takes the octave of 101 only if 102 has an octave field itself.
    const RynSoundElementDefinition* asked = RynGetSoundElementDef(id);
    const uint16_t mask = asked != nullptr ? asked->mask : 0;
    const int reverb = PercentToVelocity(globalReverb);
    // The element's own octave and voice where it has those fields, else the caller's.
    const auto pick = [mask](uint16_t field, int own, int given) { return (mask & field) != 0 ? own : given; };
    switch (id) {
    case 101:
    case 102:
    case 103: {
        const CRynSoundElement* chord = GetElement(101);
        if (chord == nullptr)
            return 0;
        // 101 plays in the style set in chordStyle, while 102 and 103 force styles 1 and 2 so that
        // each can be heard whatever the setting. Octave, voice, level and length are still looked
        // up on 101.
        const int style = id == 101 ? chordStyle : id == 102 ? 1 : 2;
        // Stays 0 for style 0 and when the element that would supply the spacing is not held; held
        // comes first because GetElementSpacing asserts on a missing element.
        const int spacing = style == 1 && held(102) ? GetElementSpacing(102) : style == 2 && held(103) ? GetElementSpacing(103) : 0;
        const std::vector<int> pitches =
            SpellFromC(kMajorSeventh, pick(CRynSoundElement::kOctave, chord->octave, octave), false);
        // The pitches go over as spelled, and the last argument leaves the way back down to the
        // compiler.
        compiler.CompileChordNotes(pitches, GetElementLength(101), spacing,
            pick(CRynSoundElement::kVoice, chord->voice, voice), reverb, chord->level, style == 2);
        return 1;
    }
    case 104: {
        const CRynSoundElement* scale = GetElement(104);
        const std::vector<int> pitches =
            SpellFromC(kMajorScale, pick(CRynSoundElement::kOctave, scale->octave, octave), true);
        compiler.CompileScaleNotes(pitches, GetElementLength(104), GetElementSpacing(104),
            pick(CRynSoundElement::kVoice, scale->voice, voice), reverb, scale->level);
        return 1;
    }
    case 105:
    case 106:
    case 107: {
        // The voice comes from 105 for all three ids, so 106 and 107 have no preview without it.
        if (!held(105))
            return 0;
        // Voice and reverb for the click are set through one kernel, whose type and first value
        // are changed between the two SetEvent calls.
        CKepEventState state(false);
        CKepEventKernel event;
        event.SetType(RYN_MUSIC_VOICE);
        event.SetLong(0, GetElement(105)->voice);
        state.SetEvent(&event);
        event.SetType(RYN_MUSIC_REVERB);
        event.SetLong(0, reverb);
        state.SetEvent(&event);
        // 105 and 106 lead to the same call; 107 alone asks for the subaccent.
        compiler.CompileMetronome(&state, *this, id == 107);
        return 1;
    }
    // Reached by held ids without a preview, such as 108.
    default:
        return 0;
    }
}
