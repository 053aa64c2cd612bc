/*
 * Offers a list of member accounts and refuses the wizard's finish until one of them is chosen.
 * Setup stores the ids and the network pointer, and has to run before OnInitDialog, which reads
 * them to fill the list from Accounts and preselect a row. From then on OnCommand copies the
 * selected row's id into m_chosen, which OnWizardFinish checks. Id 0 means "no account" in
 * m_member, in m_chosen and in the list's extra row.
 */
#include "music/songdialogs/RynPackagePublishPage.h"

#include "common/VrxProduct.h"
#include "common/VrxUtility.h"
#include "music/app/RynApp.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynNetworkSettings.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <QListWidget>

namespace {
constexpr uint16_t kFileId = 2134;
}  // namespace

namespace {
constexpr int kNone = 6144;
constexpr int kMsgNoPublisher = 10554;
constexpr int kMsgOtherAccount = 10556;
} // namespace

CRynPackagePublishPage::CRynPackagePublishPage()
    : CKepPropertyPage(kDialogId, 0)
{
}

// The network pointer is kept, not copied, so the settings must outlive the page's use of them.
// Null makes Accounts fall back to the program's settings.
void CRynPackagePublishPage::Setup(uint32_t publisher, uint32_t member, const CRynNetworkSettings* network)
{
    CVrxTraceScope trace(kFileId, 1);
    m_publisher = publisher;
    m_member = member;
    m_network = network;
}

const std::map<uint32_t, std::string>* CRynPackagePublishPage::Accounts() const
{
    CVrxTraceScope trace(kFileId, 2);
    const CRynNetworkSettings* network = m_network;
    if (network == nullptr) {
        const CRynApp* app = GetRynApp();
        const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
        network = store != nullptr ? store->GetNetworkSettings() : nullptr;
    }
    // Null when neither source has settings, so callers test for null as well as for an empty map.
    // The map still belongs to the settings.
    return network != nullptr ? &network->UserNames() : nullptr;
}

bool CRynPackagePublishPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 3);
    CKepPropertyPage::OnInitDialog();
    if (QWidget* label = GetDlgItem(kLabel)) {
        const std::string text = RynCpText(label->property("text").toString());
        RynSetWidgetText(label, VrxExpandPlaceholders(text, VrxGetProductCode(), VrxGetBuildWord()));
    }
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(kAccounts));
    // Silences the list's signals until the function returns; m_chosen is therefore set by the
    // select lambda below and not through a selection notice.
    const QSignalBlocker quiet(list);
    list->clear();
    list->setSortingEnabled(true);
    const auto add = [list](const std::string& text, uint32_t id) {
        auto* item = new QListWidgetItem(RynQText(" " + text));
        // The id travels with the item because sorting decides the row, so a row number says
        // nothing about the account.
        item->setData(Qt::UserRole, id);
        list->addItem(item);
    };
    add(RynDialogText(kNone), 0);
    const std::map<uint32_t, std::string>* accounts = Accounts();
    if (accounts != nullptr)
        for (const auto& [id, name] : *accounts)
            add(name, id);
    m_chosen = 0;
    // Changes m_chosen only when the id is in the list. With m_member 42 and no account 42,
    // m_chosen stays 0 and the "none" row is selected further down.
    const auto select = [&](uint32_t id) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->data(Qt::UserRole).toUInt() == id) {
                list->setCurrentRow(i);
                m_chosen = id;
                return true;
            }
        return false;
    };
    if (accounts != nullptr && !accounts->empty()) {
        if (m_member != 0)
            select(m_member);
        else if (accounts->size() == 1)
            select(accounts->begin()->first);
    }
    if (m_chosen == 0)
        select(0);
    return true;
}

bool CRynPackagePublishPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 4);
    if (id == kAccounts && code == LBN_SELCHANGE) {
        const auto* list = qobject_cast<QListWidget*>(GetDlgItem(kAccounts));
        const QListWidgetItem* item = list->currentItem();
        m_chosen = item != nullptr ? item->data(Qt::UserRole).toUInt() : 0;
        return true;
    }
    return CKepPropertyPage::OnCommand(id, code, lParam);
}

bool CRynPackagePublishPage::OnWizardFinish()
{
    CVrxTraceScope trace(kFileId, 5);
    if (m_chosen == 0) {
        RynAsk(kMsgNoPublisher, {}, kKepMbOk | kKepMbIconExclamation);
        return false;
    }
    // With m_member 7 and account 9 chosen the user must confirm; any answer but Yes refuses the
    // finish and puts the focus back on the list.
    if (m_member != 0 && m_member != m_chosen
        && RynAsk(kMsgOtherAccount, {}, kKepMbYesNo | kKepMbIconQuestion) != kKepIdYes) {
        GetDlgItem(kAccounts)->setFocus();
        return false;
    }
    return CKepPropertyPage::OnWizardFinish();
}
