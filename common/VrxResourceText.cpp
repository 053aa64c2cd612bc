/*
 * Loads string resources with their placeholders filled in and tests for installed fonts, each as
 * a traced call into the platform layer.
 */
#include "common/VrxResourceText.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "platform/gdi/KepDC.h"
#include "platform/resources/KepResources.h"

namespace {
constexpr uint16_t kFileId = 5;  // the common utilities
}

std::string VrxLoadExpandedString(uint32_t stringId, uint32_t productCode, uint16_t buildWord) {
    // File id 5 is shared with VrxUtility.cpp, which uses numbers 1 to 32; 60 and 61 keep the
    // trace codes distinct.
    CVrxTraceScope trace(kFileId, 60);
    return VrxExpandPlaceholders(KepLoadString(stringId), productCode, buildWord);
}

bool VrxIsFaceInstalled(std::string_view face) {
    CVrxTraceScope trace(kFileId, 61);
    return KepIsFaceInstalled(face);
}
