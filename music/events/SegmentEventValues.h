#pragma once
#include "framework/foundation/KepEventKernel.h"
#include "music/events/SegmentEventKinds.h"
#include "platform/core/MulDiv.h"

#include <cstdint>

// Reading and writing the generic attributes of a segment event record in place,
// through the kind's attribute slots, without binding a facade.

inline bool RynKindHas(uint32_t kind, uint32_t bit) { return GetAttributeSlot(kind, bit) != KEP_NONE; }

// The attribute's value, 0 when the kind lacks it.
inline int32_t RynGetValue(const CKepEventKernel& record, uint32_t bit) { return GetKernelAttribute(&record, bit); }

// Stores an attribute at its slot with the width the builders use; nothing when absent.
inline void RynSetValue(CKepEventKernel& record, uint32_t bit, int32_t value) {
    const int32_t slot = GetAttributeSlot(record.GetType(), bit);
    if (slot == KEP_NONE)
        return;
    if (slot < KepEventIntCount(record.GetType()))
        record.SetInt(slot, value);
    else if (bit == RYN_ATTR_VELOCITY || bit == RYN_ATTR_EQ_DEPTH || bit == RYN_ATTR_PITCH ||
             bit == RYN_ATTR_DYN_DEPTH)
        record.SetByte(slot, uint8_t(value));
    else if (bit == RYN_ATTR_EQUALIZE || bit == RYN_ATTR_DYNAMIC || bit == RYN_ATTR_ROLL_DYNAMIC ||
             bit == RYN_ATTR_SUSTAIN || bit == RYN_ATTR_BEND_LIMIT || bit == RYN_ATTR_SLIDE_RATE)
        record.SetWord(slot, uint16_t(value));
    else
        record.SetDword(slot, uint32_t(value));
}

inline int32_t RynGetDuration(const CKepEventKernel& record) { return RynGetValue(record, RYN_ATTR_DURATION); }
inline bool RynHasDuration(uint32_t kind) { return RynKindHas(kind, RYN_ATTR_DURATION); }
inline bool RynHasVelocity(uint32_t kind) { return RynKindHas(kind, RYN_ATTR_VELOCITY); }
