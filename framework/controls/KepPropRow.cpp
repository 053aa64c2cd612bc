/*
 * Resets a property grid row to blank; the values and texts lists belong to their owner, so only
 * pointers are dropped.
 */
#include "framework/controls/KepPropRow.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 1069;
}  // namespace

void CKepPropRow::Clear() {
    CVrxTraceScope trace(kFileId, 1);
    id = 0;
    type = 0;
    minimum = 0;
    maximum = 0;
    flags = 0;
    parameter = 0;
    name.clear();
    prefix.clear();
    suffix.clear();
    values = nullptr;
    texts = nullptr;
    enabled = true;
}
