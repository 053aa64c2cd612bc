/*
 * Holds one program-wide set of replaceable callbacks, built with standard answers on first use.
 * KepSetSettingsHooks swaps the members in place, so a reference from KepGetSettingsHooks shows
 * later replacements too. Each member ends up filled, which lets KepIsFaceUsable call its hook
 * without testing it.
 */
#include "framework/settings/KepSettingsHooks.h"

#include "common/VrxUtility.h"
#include "platform/fonts/FontFaces.h"
#include "common/VrxTraceScope.h"

#include <strings.h>

namespace {
constexpr uint16_t kFileId = 1078;
}  // namespace

namespace {

bool SameFace(std::string_view a, const std::string& b)
{
    CVrxTraceScope trace(kFileId, 1);
    // The length test comes first because a string_view need not end in a null, and because a
    // prefix must not match: "Arial" (5) differs from "Arial Black" (11).
    return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

KepSettingsHooks StandardHooks()
{
    CVrxTraceScope trace(kFileId, 2);
    KepSettingsHooks hooks;
    hooks.isFaceUsable = [](std::string_view face) {
        // Without this test an empty name would match an element face that is itself empty.
        if (face.empty())
            return false;
        return SameFace(face, VrxGetElementFace(0)) || SameFace(face, VrxGetElementFace(1)) || PlatformIsFaceInstalled(face);
    };
    // No image library is attached: no context names an image and no image id exists.
    hooks.contextImage = [](uint16_t) -> uint16_t { return 0; };
    hooks.imageExists = [](uint16_t) { return false; };
    hooks.imageCount = [](int) { return 0; };
    hooks.imageIdAt = [](int, int) -> uint16_t { return 0; };
    hooks.imageDescription = [](uint16_t) { return std::string(); };
    return hooks;
}

KepSettingsHooks& Hooks()
{
    CVrxTraceScope trace(kFileId, 3);
    static KepSettingsHooks hooks = StandardHooks();
    return hooks;
}

} // namespace

const KepSettingsHooks& KepGetSettingsHooks()
{
    CVrxTraceScope trace(kFileId, 4);
    return Hooks();
}

void KepSetSettingsHooks(KepSettingsHooks hooks)
{
    CVrxTraceScope trace(kFileId, 5);
    // Built afresh on each call, so an empty member goes back to the standard answer instead of
    // keeping an earlier replacement.
    KepSettingsHooks standard = StandardHooks();
    Hooks().isFaceUsable = hooks.isFaceUsable ? std::move(hooks.isFaceUsable) : std::move(standard.isFaceUsable);
    Hooks().contextImage = hooks.contextImage ? std::move(hooks.contextImage) : std::move(standard.contextImage);
    Hooks().imageExists = hooks.imageExists ? std::move(hooks.imageExists) : std::move(standard.imageExists);
    Hooks().imageCount = hooks.imageCount ? std::move(hooks.imageCount) : std::move(standard.imageCount);
    Hooks().imageIdAt = hooks.imageIdAt ? std::move(hooks.imageIdAt) : std::move(standard.imageIdAt);
    Hooks().imageDescription =
        hooks.imageDescription ? std::move(hooks.imageDescription) : std::move(standard.imageDescription);
}

bool KepIsFaceUsable(std::string_view face)
{
    CVrxTraceScope trace(kFileId, 6);
    return Hooks().isFaceUsable(face);
}
