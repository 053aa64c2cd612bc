/*
 * Swaps in a fault handler that appends each error text to a list, and restores the former handler
 * on destruction. List and former handler are shared by the whole file, so captures must not
 * overlap.
 */
#include "AssertCapture.h"

#include "common/VrxTrace.h"

namespace {

std::vector<std::string> g_faults;
VrxFaultHandler g_previous = nullptr;

void Record(const char* text)
{
    g_faults.emplace_back(text);
}

} // namespace

AssertCapture::AssertCapture()
{
    g_faults.clear();
    g_previous = VrxGetFaultHandler();
    VrxSetFaultHandler(&Record);
}

AssertCapture::~AssertCapture()
{
    VrxSetFaultHandler(g_previous);
    g_faults.clear();
}

const std::vector<std::string>& AssertCapture::Faults() const
{
    return g_faults;
}

void AssertCapture::Clear()
{
    g_faults.clear();
}
