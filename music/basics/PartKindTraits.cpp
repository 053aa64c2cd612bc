/*
 * Answers what a part kind can do, as bits in a trait word, and supplies its display name. A
 * caller fetches the word with GetKindTraits, which asks the installed source or else the built-in
 * table, and passes that word to the yes-or-no questions. The installed source is shared by the
 * whole process, so replacing it changes later answers everywhere.
 */
#include "music/basics/PartKindTraits.h"
#include "music/basics/PartKindSource.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "platform/resources/KepResources.h"

namespace {
constexpr uint16_t kFileId = 2011;

// Indexed by kind number, so the rows must keep this order.
constexpr uint32_t kKindTraits[kRynPartKindCount] = {
    0x00C00000, // control
    0x64440000, // chord
    0xC4E00000, // rhythm
    0x64440000, // scale
    0xC2EC0000, // melody
    0xC4E80000, // drum
    0x02800000, // lyric
};

constexpr uint32_t kMsgPartKindNames = 10285;

int HasTrait(uint32_t traits, uint32_t bit)
{
    CVrxTraceScope trace(kFileId, 12);
    // Answers exactly 1 or 0 instead of the masked bit, so results can be compared or counted
    // whichever bit was asked for.
    return (traits & bit) != 0 ? 1 : 0;
}
} // namespace

namespace {
RynKindTraitsSource g_traitsSource{nullptr, nullptr};
} // namespace

void RynSetKindTraitsSource(const RynKindTraitsSource* source)
{
    CVrxTraceScope trace(kFileId, 90);
    // The two pointers are copied, so the caller's struct may go away, but whatever context points
    // to must last as long as the callback needs it.
    g_traitsSource = source != nullptr ? *source : RynKindTraitsSource{nullptr, nullptr};
}

uint32_t GetKindTraits(int32_t partKind)
{
    CVrxTraceScope trace(kFileId, 91);
    // The source receives partKind unmasked; cutting a track id down to its low byte happens only
    // in the standard table.
    return g_traitsSource.traits != nullptr ? g_traitsSource.traits(g_traitsSource.context, partKind)
                                            : RynStandardKindTraits(partKind);
}

uint32_t RynStandardKindTraits(int32_t partKind)
{
    CVrxTraceScope trace(kFileId, 1);
    // Only the low byte names the kind, so a whole track id may be passed.
    partKind &= 0xFF;
    // After the mask the kind cannot be negative, so the upper bound is the only check needed.
    if (partKind >= kRynPartKindCount)
        return 0;
    return kKindTraits[partKind];
}

int KindHasAutostyle(uint32_t traits)
{
    // Like the questions after it, this takes a trait word, not a kind number; passing a kind
    // compiles but tests the wrong bits.
    CVrxTraceScope trace(kFileId, 2);
    return HasTrait(traits, RYN_TRAIT_AUTOSTYLE);
}

int KindHasRepeat(uint32_t traits)
{
    CVrxTraceScope trace(kFileId, 3);
    return HasTrait(traits, RYN_TRAIT_REPEAT);
}

int KindIsHarmony(uint32_t traits)
{
    CVrxTraceScope trace(kFileId, 4);
    return HasTrait(traits, RYN_TRAIT_HARMONY);
}

int KindRepeatsNewCells(uint32_t traits)
{
    CVrxTraceScope trace(kFileId, 5);
    return HasTrait(traits, RYN_TRAIT_REPEATS_NEW_CELLS);
}

int KindStartsAsOneCell(uint32_t traits)
{
    CVrxTraceScope trace(kFileId, 6);
    return HasTrait(traits, RYN_TRAIT_STARTS_AS_ONE_CELL);
}

int KindHasEvents(uint32_t traits)
{
    CVrxTraceScope trace(kFileId, 7);
    return HasTrait(traits, RYN_TRAIT_EVENTS);
}

int KindHasSound(uint32_t traits)
{
    CVrxTraceScope trace(kFileId, 8);
    return HasTrait(traits, RYN_TRAIT_SOUND);
}

int KindHasNotes(uint32_t traits)
{
    CVrxTraceScope trace(kFileId, 9);
    return HasTrait(traits, RYN_TRAIT_NOTES);
}

int KindHasVerticalZoom(uint32_t traits)
{
    CVrxTraceScope trace(kFileId, 10);
    return HasTrait(traits, RYN_TRAIT_VERTICAL_ZOOM);
}

std::string GetPartKindName(int32_t partKind)
{
    CVrxTraceScope trace(kFileId, 11);
    // Negative kinds get an empty name. Others go on whole, without the low-byte mask, so pass a
    // plain kind rather than a track id.
    if (partKind < 0)
        return {};
    return VrxListField(KepLoadString(kMsgPartKindNames), partKind);
}
