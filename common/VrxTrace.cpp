/*
 * Keeps the process-wide stack of trace codes and turns it into text for fault reports. Scopes
 * push and pop through the inline functions of the header, and platform code reaches the same
 * stack through hooks installed during static initialization. When the stack is full, the oldest
 * codes give way so that the calls nearest to a fault survive. The stack has no locking of its
 * own.
 */
#include "common/VrxTrace.h"

#include "platform/core/KepTraceHooks.h"

#include <cstdio>
#include <cstring>

namespace {

VrxFaultHandler g_faultHandler = nullptr;

// The common library's functions that live in the platform layer open their scopes on this stack.
[[maybe_unused]] const bool g_platformScopes = (KepSetTraceHooks(&TracePush, &TracePop), true);

// Short names for the shared stack's fields.
auto& g_codes = g_vrxTrace.codes;
int& g_depth = g_vrxTrace.depth;
uint32_t& g_overflow = g_vrxTrace.overflow;

} // namespace

VrxTraceStack g_vrxTrace = {};

void TracePushFull(uint32_t code) noexcept
{
    ++g_overflow;
    // Moves codes 1-127 down to 0-126, which frees the last slot for the new code. Scopes whose
    // codes were dropped still pop later, which is why TracePop must tolerate an empty stack.
    std::memmove(g_codes, g_codes + 1, sizeof(g_codes[0]) * (VRX_TRACE_DEPTH - 1));
    g_codes[VRX_TRACE_DEPTH - 1] = code;
    g_depth = VRX_TRACE_DEPTH;
}

uint32_t TraceInnermost() noexcept
{
    return g_depth > 0 ? g_codes[g_depth - 1] : 0;
}

int TraceDepth() noexcept
{
    return g_depth;
}

uint32_t TraceOverflowCount() noexcept
{
    return g_overflow;
}

uint32_t TraceCodeAt(int index) noexcept
{
    return index >= 0 && index < g_depth ? g_codes[index] : 0;
}

void FormatTraceStack(std::string& text)
{
    text.clear();
    char item[16];
    if (g_overflow != 0) {
        std::snprintf(item, sizeof item, "%u.", g_overflow);
        text += item;
    }
    // Stops one short of the depth to leave out the innermost code. With codes 5017, 5016 and 5021
    // and an overflow of 2, the text is "2.0005017,0005016".
    for (int i = 0; i + 1 < g_depth; ++i) {
        std::snprintf(item, sizeof item, i == 0 ? "%07u" : ",%07u", g_codes[i]);
        text += item;
    }
}

void AssertFail(uint16_t check)
{
    if (g_faultHandler == nullptr)
        return;
    char text[32];
    // Check 1 failing inside function 21 of file 5 gives "A1@5021". The text lives on this frame,
    // so a handler that returns must copy what it wants to keep.
    std::snprintf(text, sizeof text, "A%u@%u", unsigned(check), TraceInnermost());
    g_faultHandler(text);
}

void VrxSetFaultHandler(VrxFaultHandler handler) noexcept
{
    g_faultHandler = handler;
}

VrxFaultHandler VrxGetFaultHandler() noexcept
{
    return g_faultHandler;
}

void TraceResetForTest() noexcept
{
    g_depth = 0;
    g_overflow = 0;
}
