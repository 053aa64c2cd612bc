// A failed internal check ends the shipped program with its fault report. In a test program it
// fails the running test instead, with the check's code and the calls that led to it, unless the
// test captures checks on purpose (AssertCapture), which replaces this handler while it lives.
#include "common/VrxTrace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void FailRunningTest(const char* errorText)
{
    std::string calls;
    FormatTraceStack(calls);
    ADD_FAILURE() << "Failed internal check " << errorText << " (calls: " << calls << ")";
}

class FailedCheckHandler {
public:
    FailedCheckHandler() { VrxSetFaultHandler(&FailRunningTest); }
};

const FailedCheckHandler g_failedCheckHandler;

} // namespace
