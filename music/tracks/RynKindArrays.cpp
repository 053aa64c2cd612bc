/*
 * Maps a track kind to the class of segment array that holds its data and creates such arrays.
 * RynCreateKindArray asks RynGetKindArrayClass, which goes to the installed source if there is one
 * and otherwise to the fixed table here. The installed source is shared by all callers, so
 * changing it affects every later lookup.
 */
#include "music/tracks/RynKindArrays.h"
#include "music/tracks/RynKindSource.h"

#include "music/tracks/RynChordArray.h"
#include "music/tracks/RynControlArray.h"
#include "music/tracks/RynDrumArray.h"
#include "music/tracks/RynLyricArray.h"
#include "music/tracks/RynMelodyArray.h"
#include "music/tracks/RynRhythmArray.h"
#include "music/tracks/RynScaleArray.h"
#include "common/VrxTraceScope.h"

#include <array>

namespace {
constexpr uint16_t kFileId = 2261;
}  // namespace

namespace {
template <class Array>
std::unique_ptr<CRynSegmentArray> Create() {
    CVrxTraceScope trace(kFileId, 1);
    return std::make_unique<Array>();
}

// The position in this table is the kind number, so reordering entries would change what existing
// kinds create.
const std::array<RynArrayClass, 7> kClasses{{
    {"CRynControlArray", &Create<CRynControlArray>},
    {"CRynChordArray", &Create<CRynChordArray>},
    {"CRynRhythmArray", &Create<CRynRhythmArray>},
    {"CRynScaleArray", &Create<CRynScaleArray>},
    {"CRynMelodyArray", &Create<CRynMelodyArray>},
    {"CRynDrumArray", &Create<CRynDrumArray>},
    {"CRynLyricArray", &Create<CRynLyricArray>},
}};
}  // namespace

namespace {
RynKindClassSource g_classSource{nullptr, nullptr, nullptr};
}  // namespace

void RynSetKindClassSource(const RynKindClassSource* source) {
    CVrxTraceScope trace(kFileId, 5);
    // The struct is copied and need not outlive the call, but what its context points to must last
    // while the source is installed.
    g_classSource = source != nullptr ? *source : RynKindClassSource{nullptr, nullptr, nullptr};
}

bool RynStandardKindIsValid(int32_t kind) {
    CVrxTraceScope trace(kFileId, 2);
    // 0x0103 is looked up as 3, while -1 masks to 255 and is refused.
    return (kind & 0xFF) < int32_t(kClasses.size());
}

const RynArrayClass* RynStandardKindArrayClass(int32_t kind) {
    CVrxTraceScope trace(kFileId, 3);
    return RynStandardKindIsValid(kind) ? &kClasses[size_t(kind & 0xFF)] : nullptr;
}

bool RynKindIsValid(int32_t kind) {
    CVrxTraceScope trace(kFileId, 6);
    // Each function pointer is tested on its own, so a source that supplies only one of them
    // leaves the other question to the standard table.
    return g_classSource.isValid != nullptr ? g_classSource.isValid(g_classSource.context, kind)
                                            : RynStandardKindIsValid(kind);
}

const RynArrayClass* RynGetKindArrayClass(int32_t kind) {
    CVrxTraceScope trace(kFileId, 7);
    return g_classSource.arrayClass != nullptr ? g_classSource.arrayClass(g_classSource.context, kind)
                                               : RynStandardKindArrayClass(kind);
}

std::unique_ptr<CRynSegmentArray> RynCreateKindArray(int32_t kind) {
    CVrxTraceScope trace(kFileId, 4);
    const RynArrayClass* arrayClass = RynGetKindArrayClass(kind);
    return arrayClass != nullptr ? arrayClass->create() : nullptr;
}
