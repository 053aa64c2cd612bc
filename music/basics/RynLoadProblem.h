#pragma once
#include <cstdint>

// The one load-problem record of the process: every reader of a song, a style or a settings
// part records the first problem it meets here. Code -1 clears the record to
// (-1, 0xFFFF, 0xFFFF, 0xFFFF) and answers true; any other code is kept, with its values,
// only while the record is clear, and the answer is false, so a reader records and fails
// in one step.
bool RynRecordLoadProblem(int32_t code, int32_t value1, int32_t value2, int32_t value3);

struct RynLoadProblem {
    int32_t code;
    uint16_t value1;
    uint16_t value2;
    uint32_t value3;
};
RynLoadProblem RynGetLoadProblem();
