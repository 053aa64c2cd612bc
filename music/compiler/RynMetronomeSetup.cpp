/*
 * Builds what a metronome channel needs before it plays: the controller state it starts from and
 * the packed values of its three clicks. Both draw on the sound settings, with the built-in
 * element definitions standing in for an element the settings lack. RynPrepareMetronome fills the
 * state through RynPrepareMetronomeState, which can also be called alone, and then the clicks.
 */
#include "music/compiler/RynMetronomeSetup.h"

#include "music/basics/MusicValueTypes.h"
#include "music/settings/RynSoundSettings.h"
#include "music/theory/RynMusicEventTypes.h"
#include "music/theory/RynMusicTrack.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2318;
}  // namespace

namespace {

constexpr uint16_t kClickElement = 105;
constexpr uint16_t kAccentElement = 106;
constexpr uint16_t kSubaccentElement = 107;

void SetLong(CKepEventState& state, uint32_t kind, int32_t value)
{
    CVrxTraceScope trace(kFileId, 1);
    CKepEventKernel e;
    e.SetType(kind);
    e.SetLong(0, value);
    state.SetEvent(&e);
}

// The settings' element, or its defaults while the product has not defined the elements.
uint16_t Click(const CRynSoundSettings& sound, uint16_t id)
{
    CVrxTraceScope trace(kFileId, 2);
    if (sound.GetElement(id) != nullptr)
        return uint16_t(sound.GetElementClick(id));
    const RynSoundElementDefinition* def = RynGetSoundElementDef(id);
    // A click packs the pitch in the high byte and the level in the low one, so pitch 76 at level
    // 100 gives 0x4C64; an id with no definition gives 0.
    return def == nullptr ? 0 : uint16_t(def->pitch << 8 | def->level);
}

uint8_t Voice(const CRynSoundSettings& sound, uint16_t id)
{
    CVrxTraceScope trace(kFileId, 3);
    if (const CRynSoundElement* element = sound.GetElement(id))
        return element->voice;
    const RynSoundElementDefinition* def = RynGetSoundElementDef(id);
    return def == nullptr ? 0 : def->voice;
}

} // namespace

void RynPrepareMetronomeState(CKepEventState& state, const CRynSoundSettings& sound)
{
    CVrxTraceScope trace(kFileId, 4);
    // The defaults go first so that the events set below are applied over them.
    RynSetDefaultControllerState(state);
    SetLong(state, RYN_MUSIC_CHAN_VOLUME, 0x3FFF);
    SetLong(state, RYN_MUSIC_EXPRESSION, 0x3FFF);
    // The channel has one voice, the click element's; the three clicks differ only in pitch and
    // level.
    SetLong(state, RYN_MUSIC_VOICE, Voice(sound, kClickElement));
    SetLong(state, RYN_MUSIC_REVERB, PercentToVelocity(sound.globalReverb));
}

void RynPrepareMetronome(RynMetronomeSetup& setup, const CRynSoundSettings& sound)
{
    CVrxTraceScope trace(kFileId, 5);
    RynPrepareMetronomeState(setup.state, sound);
    // The bar's first beat takes the accent, the first beats of its other groups the subaccent.
    setup.clicks.normal = Click(sound, kClickElement);
    setup.clicks.downbeat = Click(sound, kAccentElement);
    setup.clicks.accent = Click(sound, kSubaccentElement);
}
