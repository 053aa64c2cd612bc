#pragma once

// What a range edit asks of the cells' fill modes. The numbers are the segment's own fill
// mode values; kClear asks for every repeat or autostyle cell to become a plain cell that
// keeps what it played (the Render command).
enum class RynFillMode : int {
    kClear = -1,
    kEvents = 0,
    kRepeat = 1,
    kAutostyle = 2,
    kTransient = 3,
};
