#pragma once
#include <cstdint>
#include <memory>

class CRynSegmentArray;

// The run-time class of a kind's array: its name and its creation function.
struct RynArrayClass {
    const char* name;
    std::unique_ptr<CRynSegmentArray> (*create)();
};

// True for kinds 0 to 6; only the low byte counts.
bool RynKindIsValid(int32_t kind);
// The array class of a kind; null for kinds past the lyric kind.
const RynArrayClass* RynGetKindArrayClass(int32_t kind);
// A new empty array of the kind, or null.
std::unique_ptr<CRynSegmentArray> RynCreateKindArray(int32_t kind);
