#pragma once
#include <cstdint>

// One printable report of a view zone, as its report query lists them: the report type, the
// string id of its name and its icon.
struct KepZoneReport {
    uint16_t kind;
    uint16_t nameId;
    uint16_t iconId;
};
