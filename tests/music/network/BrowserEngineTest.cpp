#include "music/network/KepBrowserCtrl.h"
#include "music/network/KepBrowserEngine.h"
#include "music/network/KepWebView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A web view that does what the test says the engine does, when it says so.
class ScriptedWebView : public KepWebView {
public:
    explicit ScriptedWebView(KepWebViewEvents* events) : events_(events) {}

    void Load(const QUrl& url) override
    {
        if (events_->AcceptNavigation(url, true, false)) {
            url_ = url;
            events_->OnLoadStarted();
        }
    }
    void Post(const QUrl& url, const QByteArray&, const Headers&) override { Load(url); }
    void SetHtml(const QString&, const QUrl& base) override
    {
        url_ = base;
        events_->OnLoadStarted();
    }
    QUrl Url() const override { return url_; }
    void SetErrorPages(bool on) override { errorPages_ = on; }
    void Trigger(Action) override {}
    void PrintTo(QPrinter*) override {}
    void SetGeometry(const QRect&) override {}
    void Hide() override {}

    // The site answered the load with a redirect to this page, which then finished loading.
    void Finish(const QUrl& landed)
    {
        if (!events_->AcceptNavigation(landed, true, false))
            return;
        url_ = landed;
        events_->OnLoadFinished(true);
    }
    // The page could not be reached: the engine shows its error page under the address.
    void Fail() { events_->OnLoadFinished(false); }
    bool ErrorPages() const { return errorPages_; }

private:
    KepWebViewEvents* events_;
    QUrl url_;
    bool errorPages_ = true;
};

ScriptedWebView* g_view = nullptr;

KepWebView* MakeScriptedView(QWidget*, KepWebViewEvents* events, const char*)
{
    g_view = new ScriptedWebView(events);
    return g_view;
}

} // namespace

// The login page the program writes may still be loading when the zone sends the browser to
// the site (the settings changed by the login dialog rebuild it just before). That load is
// abandoned without an end of its own: the site's pages must still be offered to the owner
// before they open, and the page the site lands on must still be reported complete, or the
// login never completes.
TEST(BrowserEngine, ANavigationWhileItsOwnPageIsWrittenIsReportedInFull)
{
    CKepBrowserCtrl control(0, nullptr);
    std::vector<std::string> asked;
    std::vector<std::string> completed;
    control.SetNotifySink([&](const KepBrowserNotify& notify) -> intptr_t {
        if (notify.code == 1)
            asked.push_back(notify.address);
        if (notify.code == 2)
            completed.push_back(notify.address);
        return 0;
    });
    const std::unique_ptr<KepBrowserEngine> engine = KepBrowserEngine::Make(control, &MakeScriptedView);
    ASSERT_NE(engine, nullptr);

    engine->WriteHtml("<p>Network Login</p>");
    engine->Navigate("http://127.0.0.1:8745/Welcome/Login?lem=a%40b%2Ec&pwd=x&iid=1", {}, {}, {});
    g_view->Finish(QUrl("http://127.0.0.1:8745/Member/Home"));

    EXPECT_EQ(asked, (std::vector<std::string>{"http://127.0.0.1:8745/Welcome/Login?lem=a%40b.c&pwd=x&iid=1",
                                               "http://127.0.0.1:8745/Member/Home"}));
    EXPECT_EQ(completed, (std::vector<std::string>{"http://127.0.0.1:8745/Member/Home"}));
}

// The page the program writes is its own: its load is not reported as the site's.
TEST(BrowserEngine, ItsOwnPageIsNotReportedAsANavigation)
{
    CKepBrowserCtrl control(0, nullptr);
    std::vector<int> codes;
    control.SetNotifySink([&](const KepBrowserNotify& notify) -> intptr_t {
        codes.push_back(notify.code);
        return 0;
    });
    const std::unique_ptr<KepBrowserEngine> engine = KepBrowserEngine::Make(control, &MakeScriptedView);
    ASSERT_NE(engine, nullptr);

    engine->WriteHtml("<p>Network Login</p>");
    engine->OnLoadFinished(true);

    EXPECT_TRUE(codes.empty());
}

// Silent keeps the engine's own dialogs away, not its pages: a site that cannot be reached gets
// the engine's error page, so the user sees why nothing came. That page is not the page asked
// for: its end is reported without the address, and no login completes on it.
TEST(BrowserEngine, AnUnreachablePageShowsTheEnginesErrorPageAndIsNotReportedAsLoaded)
{
    CKepBrowserCtrl control(0, nullptr);
    std::vector<std::string> completed;
    control.SetNotifySink([&](const KepBrowserNotify& notify) -> intptr_t {
        if (notify.code == 2)
            completed.push_back(notify.address);
        return 0;
    });
    const std::unique_ptr<KepBrowserEngine> engine = KepBrowserEngine::Make(control, &MakeScriptedView);
    ASSERT_NE(engine, nullptr);

    engine->SetSilent(true);
    EXPECT_TRUE(g_view->ErrorPages());

    engine->Navigate("http://127.0.0.1:8745/Member/Home", {}, {}, {});
    g_view->Fail();
    EXPECT_EQ(completed, (std::vector<std::string>{""}));
}

// A load that failed (a navigation the owner cancelled after its page had begun to load ends
// so) completes no document: the page text waiting for the blank page is still written there.
TEST(BrowserEngine, AFailedLoadLeavesThePageTextForTheBlankPage)
{
    CKepBrowserCtrl control(0, nullptr);
    control.ShowHtml("<p>Network Login</p>");
    control.OnDocumentComplete("");
    EXPECT_EQ(control.GetPendingHtml(), "<p>Network Login</p>");
    control.OnDocumentComplete("about:blank");
    EXPECT_EQ(control.GetPendingHtml(), "");
}
