#pragma once
#include "common/VrxTrace.h"

// Opens a trace scope for the lifetime of the object: every own function starts with
//   CVrxTraceScope trace(kFileId, <function number>);
class CVrxTraceScope {
public:
    CVrxTraceScope(uint16_t fileId, uint16_t function) noexcept { TracePush(fileId, function); }
    ~CVrxTraceScope() { TracePop(); }
    CVrxTraceScope(const CVrxTraceScope&) = delete;
    CVrxTraceScope& operator=(const CVrxTraceScope&) = delete;
};
