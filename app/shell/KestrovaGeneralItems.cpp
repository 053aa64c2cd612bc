// The questions of the on/off general items, asked with their "Check each time in future" box.
#include "app/product/ConfigManager.h"
#include "app/shell/KestrovaApp.h"
#include "framework/app/KepFrame.h"
#include "framework/settings/KepGeneralSettings.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/VrxMessageBox.h"

#include <array>
#include <utility>

namespace {

constexpr int kCheckEachTime = 6295;
// The on/off general items that guard a question, and the question each asks.
constexpr std::array<std::pair<int, int>, 6> kItemQuestions{
    {{232, 10561}, {233, 10575}, {234, 10582}, {235, 10583}, {236, 10585}, {237, 10601}}};

int QuestionOf(int itemId)
{
    for (const auto& [item, message] : kItemQuestions) {
        if (item == itemId)
            return message;
    }
    return 0;
}

} // namespace

int CKestrovaApp::ConfirmOption(int itemId, unsigned style, int defaultAnswer)
{
    const int message = QuestionOf(itemId);
    if (message == 0 || GetGeneralItem(itemId, 1) == 0)
        return defaultAnswer;
    bool keep = true;
    const int answer = AskWithCheck(message, style, keep);
    // Clearing the box switches the question off for good (until the options switch it on).
    if (!keep) {
        if (CConfigManager* store = GetConfigManager())
            store->SetGeneralItem(uint16_t(itemId), 0);
    }
    return answer;
}

int CKestrovaApp::AskWithCheck(int messageId, unsigned style, bool& keep)
{
    VrxMessageBoxRequest request;
    request.owner = GetFrame();
    request.text = KepLoadString(uint32_t(messageId));
    request.style = style;
    request.caption = GetAppName();
    request.checkText = KepLoadString(kCheckEachTime);
    request.checkState = &keep;
    const int answer = VrxMessageBox(request);
    // A box that could not be shown answers as the item switched off would.
    return answer == 0 ? VrxUnshownAnswer(style) : answer;
}
