#pragma once
#include <cstdint>
#include <string>

// The process-wide call trace: a fixed stack of 128 trace codes (file id * 1000 +
// function number) that every own function pushes on entry and pops on exit, so that
// an internal fault can be reported with the chain of calls that led to it.

inline constexpr int VRX_TRACE_DEPTH = 128;

void TracePush(uint16_t fileId, uint16_t function) noexcept;
void TracePop() noexcept;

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
