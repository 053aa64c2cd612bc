#include "music/network/KepWebView.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

// The program links no web engine: the browser control loads it from this module when first
// made. The module must load with every symbol resolved and offer its entry.
TEST(BrowserModule, LoadsWithEverythingResolvedAndOffersItsEntry)
{
    void* module = ::dlopen(KES_BROWSER_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    const auto make = reinterpret_cast<KepMakeWebViewFn>(::dlsym(module, kKepMakeWebViewSymbol));
    ASSERT_NE(make, nullptr);
    // Without a parent or events there is nothing to show in: no view, and no crash.
    EXPECT_EQ(make(nullptr, nullptr, "kestrova-about"), nullptr);
}
