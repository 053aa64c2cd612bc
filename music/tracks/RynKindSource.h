#pragma once
#include <cstdint>

struct RynArrayClass;

// Whether a kind is valid and the class of its array, as the application gives them: while
// installed, every layer that asks reaches the application's own tables.
struct RynKindClassSource {
    bool (*isValid)(const void* context, int32_t kind);
    const RynArrayClass* (*arrayClass)(const void* context, int32_t kind);
    const void* context;
};
// Installs the source, or with null goes back to the standard tables.
void RynSetKindClassSource(const RynKindClassSource* source);
// The standard tables: kinds 0 to 6, only the low byte counting.
bool RynStandardKindIsValid(int32_t kind);
const RynArrayClass* RynStandardKindArrayClass(int32_t kind);
