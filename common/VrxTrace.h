#pragma once
#include <cstdint>
#include <string>

// The process-wide call trace: a fixed stack of 128 trace codes (file id * 1000 +
// function number) that every own function pushes on entry and pops on exit, so that
// an internal fault can be reported with the chain of calls that led to it.

inline constexpr int VRX_TRACE_DEPTH = 128;

// The stack itself. Push and pop run on entry to and exit from every own function, so
// they are inline here; everything else goes through the functions below.
struct VrxTraceStack {
    uint32_t codes[VRX_TRACE_DEPTH];
    int depth;
    uint32_t overflow;
};
extern VrxTraceStack g_vrxTrace;

// The rare full-stack push: drops the outermost code and counts the overflow.
void TracePushFull(uint32_t code) noexcept;

inline void TracePush(uint16_t fileId, uint16_t function) noexcept
{
    const uint32_t code = uint32_t(fileId) * 1000u + function;
    if (g_vrxTrace.depth < VRX_TRACE_DEPTH) [[likely]]
        g_vrxTrace.codes[g_vrxTrace.depth++] = code;
    else
        TracePushFull(code);
}

inline void TracePop() noexcept
{
    if (g_vrxTrace.depth > 0)
        --g_vrxTrace.depth;
}

// The innermost code, 0 when the stack is empty.
uint32_t TraceInnermost() noexcept;
int TraceDepth() noexcept;
uint32_t TraceOverflowCount() noexcept;
uint32_t TraceCodeAt(int index) noexcept;

// The trace text of a fault report: "[overflow.]code,code,..." without the innermost code.
void FormatTraceStack(std::string& text);

// An internal consistency check failed. Returns at once while fault reporting is off;
// otherwise hands "A<check>@<innermost>" to the fault handler, which ends the process.
void AssertFail(uint16_t check);

// Receives the error text of a failed check or an unhandled exception. The program's
// handler shows the fault report and does not return; a test's handler may record and return.
using VrxFaultHandler = void (*)(const char* errorText);
void VrxSetFaultHandler(VrxFaultHandler handler) noexcept;
VrxFaultHandler VrxGetFaultHandler() noexcept;

// For tests only: empties the stack and clears the overflow count.
void TraceResetForTest() noexcept;
