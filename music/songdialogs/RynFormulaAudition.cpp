/*
 * Sounds a note mask as a chord or scale through four replaceable hooks: whether sound is on,
 * whether there is an output, the root, and the playing itself. The hooks sit in one static object
 * shared by the whole program, so replacing them affects every later Play. The standard set reads
 * the application, its sound settings and the document host at the moment of each call, and copes
 * with any of them being absent.
 */
#include "music/songdialogs/RynFormulaAudition.h"

#include "framework/document/KepDocHost.h"
#include "music/app/RynApp.h"
#include "music/app/RynUiText.h"
#include "music/compiler/RynSampleCompiler.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynSoundSettings.h"
#include "music/theory/RynMusicTrack.h"
#include "music/theory/RynPattern.h"

#include "framework/foundation/KepEventState.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2270;
}  // namespace

namespace {
constexpr int kMsgPending = 10324;
constexpr int kItemRoot = 201;

// Null when there is no application or no music configuration, so callers must check the result.
const CRynSoundSettings* SoundSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    const CRynApp* app = GetRynApp();
    const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    return store != nullptr ? store->GetSoundSettings() : nullptr;
}

RynAuditionHooks StandardHooks()
{
    CVrxTraceScope trace(kFileId, 2);
    RynAuditionHooks hooks;
    hooks.soundAction = [] {
        const CRynSoundSettings* sound = SoundSettings();
        // Missing settings count as sound switched off.
        return sound != nullptr && sound->action;
    };
    hooks.hasOutput = [](bool report) {
        CRynApp* app = GetRynApp();
        return app != nullptr && app->HasMidiOut(report);
    };
    hooks.root = [] {
        CKepDocHost* host = KepGetDocHost();
        // Without a document host the root falls back to 1.
        return host != nullptr ? host->GetGeneralItem(kItemRoot, 1) : 1;
    };
    hooks.play = [](const CRynPattern& pattern, bool scale, bool song, uint16_t partId, uint8_t octave) {
        CRynApp* app = GetRynApp();
        const CRynSoundSettings* sound = SoundSettings();
        if (app == nullptr || sound == nullptr)
            return;
        // Outside a song the part and octave play no role; the scale flag matters only on this
        // path.
        if (!song) {
            app->PlayChordSample(pattern, scale);
            return;
        }
        CKepEventState state;
        // The part's channel state has to be fetched before compiling, because the compiler is
        // given this same state.
        app->GetPartChannel(partId, &state);
        CRynMusicTrack track;
        CRynSampleCompiler compiler(&track);
        compiler.CompilePatternChord(&state, pattern, octave, *sound);
        const CRynMusicTrack* tracks[] = {&track};
        app->PlayEvents(1, tracks, nullptr, true, 0xFFFF);
    };
    return hooks;
}

RynAuditionHooks& Hooks()
{
    CVrxTraceScope trace(kFileId, 3);
    // Built on the first call and kept from then on, so references handed out stay valid when
    // hooks are replaced.
    static RynAuditionHooks hooks = StandardHooks();
    return hooks;
}
} // namespace

const RynAuditionHooks& RynGetAuditionHooks()
{
    CVrxTraceScope trace(kFileId, 4);
    return Hooks();
}

// An empty member gets the standard hook, so passing a default RynAuditionHooks restores all four.
// Play relies on this, as it calls the hooks without testing them.
void RynSetAuditionHooks(RynAuditionHooks hooks)
{
    CVrxTraceScope trace(kFileId, 5);
    RynAuditionHooks standard = StandardHooks();
    Hooks().soundAction = hooks.soundAction ? std::move(hooks.soundAction) : std::move(standard.soundAction);
    Hooks().hasOutput = hooks.hasOutput ? std::move(hooks.hasOutput) : std::move(standard.hasOutput);
    Hooks().root = hooks.root ? std::move(hooks.root) : std::move(standard.root);
    Hooks().play = hooks.play ? std::move(hooks.play) : std::move(standard.play);
}

void RynFormulaAudition::Play(uint32_t mask, bool forced) const
{
    CVrxTraceScope trace(kFileId, 6);
    const RynAuditionHooks& hooks = Hooks();
    // Forcing skips only this setting; the pending, output and mask checks below still apply.
    if (!forced && !hooks.soundAction())
        return;
    // Tested before the output, so the message appears even when nothing could be played.
    if (pending) {
        RynUiMessage(kMsgPending, {}, kKepMbOk | kKepMbIconExclamation);
        return;
    }
    if (!hooks.hasOutput(false) || mask == 0)
        return;
    CRynPattern pattern;
    pattern.Set(static_cast<uint8_t>(hooks.root()), mask);
    // The hook expects a scale flag, the inverse of chord: a chord passes false.
    hooks.play(pattern, !chord, song, partId, octave);
}
