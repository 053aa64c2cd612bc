#pragma once
#include <pulse/error.h>
#include <pulse/simple.h>

// The desktop sound server's simple client library, opened on first use rather than linked,
// like the synthesizer's. Each member points at the library function of the same name.
struct PulseLibrary {
#define KES_PULSE_FUNCTIONS(X)                                                                    \
    X(pa_simple_new)                                                                              \
    X(pa_simple_free)                                                                             \
    X(pa_simple_write)                                                                            \
    X(pa_simple_flush)
#define KES_PULSE_MEMBER(name) decltype(&::name) name = nullptr;
    KES_PULSE_FUNCTIONS(KES_PULSE_MEMBER)
#undef KES_PULSE_MEMBER

    // Null when the library is not installed or lacks a function.
    static const PulseLibrary* Get();
};
