#include "music/network/KepBrowserCtrl.h"
#include "music/network/KepBrowserEngine.h"
#include "music/network/KepWebView.h"

#include <QOpenGLContext>

#include <gtest/gtest.h>

#include <dlfcn.h>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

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

// The engine draws through a context shared with every window. Making one loads the graphics
// driver, so it is made when the engine is first asked for, not with the application.
TEST(BrowserModule, TheSharedDrawingContextIsMadeWhenTheEngineIsFirstAskedFor)
{
    EXPECT_EQ(qt_gl_global_share_context(), nullptr);
    CKepBrowserCtrl control(0, nullptr);
    KepBrowserEngine::Make(control);  // the module is not beside the test program: no engine
    EXPECT_NE(qt_gl_global_share_context(), nullptr);
}
