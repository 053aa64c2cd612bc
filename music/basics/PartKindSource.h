#pragma once
#include <cstdint>

// The trait words as the application gives them: while installed, every kind question of the
// music layer reaches the application's own table, which a product may change.
struct RynKindTraitsSource {
    uint32_t (*traits)(const void* context, int32_t partKind);
    const void* context;
};
// Installs the source, or with null goes back to the standard table.
void RynSetKindTraitsSource(const RynKindTraitsSource* source);
// The standard table: only the low byte names the kind, kinds past the lyric kind have none.
uint32_t RynStandardKindTraits(int32_t partKind);
