#include "framework/frame/KepDialogBar.h"
#include "framework/windows/KepWindowServices.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/UiDefs.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <vector>

namespace {

// Help services as the application installs them: a table of topics by template and variant.
struct HelpServices {
    KepWindowServices saved = KepGetWindowServices();
    std::vector<uint32_t> shown;

    HelpServices()
    {
        auto& services = KepGetWindowServices();
        services.getHelpTopic = [](uint32_t id, uint16_t variant) -> uint32_t {
            if (id == 8464)
                return 2091;
            if (id == 8477)
                return variant == 0 ? 2043 : 2042;
            return 0;
        };
        services.showHelpTopic = [this](uint32_t topic) { shown.push_back(topic); };
    }
    ~HelpServices() { KepGetWindowServices() = saved; }
};

} // namespace

// F1 asks the focus window and its parents in turn; a bar answers with its template's topic,
// or lets the search go on when it has none.
TEST(KepDialogBar, HelpRequestShowsTheTopicOfTheBarsTemplateAndVariant)
{
    struct Case {
        uint32_t templateId;
        uint16_t variant;
        LRESULT answer;
        std::vector<uint32_t> shown;
    };
    const Case cases[] = {
        {8464, 0, 1, {2091}},
        {8477, 0, 1, {2043}},
        {8477, 1, 1, {2042}},
        {8524, 0, 0, {}}, // a bar whose template has no topic
        {0, 0, 0, {}},    // a bar made without a template
    };
    for (const Case& c : cases) {
        HelpServices help;
        CKepDialogBar bar;
        auto* list = new QComboBox(&bar);
        bar.SetHelp(c.templateId, c.variant);
        EXPECT_EQ(KepSendMessage(list, WM_COMMANDHELP), 0) << "a plain control has no topic";
        EXPECT_EQ(KepSendMessage(list->parentWidget(), WM_COMMANDHELP), c.answer) << c.templateId;
        EXPECT_EQ(help.shown, c.shown) << c.templateId;
    }
}
