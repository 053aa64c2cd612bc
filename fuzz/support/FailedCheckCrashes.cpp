// A failed internal check ends the shipped program with its fault report; under the fuzzer it
// is a crash like any other, so that the input that reached it is kept and the run stops.
#include "common/VrxTrace.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void CrashOnFailedCheck(const char* errorText)
{
    std::string calls;
    FormatTraceStack(calls);
    std::fprintf(stderr, "Failed internal check %s (calls: %s)\n", errorText, calls.c_str());
    std::abort();
}

class FailedCheckHandler {
public:
    FailedCheckHandler() { VrxSetFaultHandler(&CrashOnFailedCheck); }
};

const FailedCheckHandler g_failedCheckHandler;

} // namespace
