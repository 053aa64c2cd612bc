#include "framework/app/KepViewZone.h"

#include "common/VrxTrace.h"
#include "framework/app/KepView.h"

#include <QAction>
#include <QMenu>

namespace {
constexpr uint16_t kCheckNoView = 41;
} // namespace

CKepViewZone::CKepViewZone(CKepView* view)
    : view_(view)
{
    if (view_ == nullptr)
        AssertFail(kCheckNoView);
}

CKepViewZone::~CKepViewZone() = default;

bool CKepViewZone::OnSpaceKey()
{
    return false;
}

void CKepViewZone::FillDynamicMenu(QMenu* menu, int position)
{
    if (menu == nullptr)
        return;
    const QList<QAction*> actions = menu->actions();
    if (position >= 0 && position < actions.size()) {
        QAction* placeholder = actions[position];
        menu->removeAction(placeholder);
        if (placeholder->parent() == menu)
            delete placeholder;
    }
}

void CKepViewZone::GetStatusPanes(std::vector<std::string>&, std::vector<uint32_t>&) {}

void CKepViewZone::OnViewFocus(QWidget*) {}

bool CKepViewZone::CanActivate(int, int)
{
    return true;
}

void CKepViewZone::OnActivate(int, int)
{
    if (view_ != nullptr)
        view_->Relayout();
}

bool CKepViewZone::GetDividerLimits(uint32_t&, uint16_t, int)
{
    return true;
}

void CKepViewZone::OnDividerMoved(uint16_t, int, int) {}

bool CKepViewZone::OnControlCommand(int, uint16_t)
{
    return false;
}

bool CKepViewZone::OnControlNotify(int, const void*, LRESULT* result)
{
    if (result != nullptr)
        *result = 0;
    return false;
}

const void* CKepViewZone::GetReportInfo(int& count, uint16_t& flags)
{
    count = 0;
    flags = 0;
    return nullptr;
}

void CKepViewZone::PrintPreview(int) {}
void CKepViewZone::Print() {}
void CKepViewZone::PageSetup() {}

bool CKepViewZone::OnCmdMsg(int)
{
    return false;
}

bool CKepViewZone::OnUpdateCmdUI(CKepCmdUI&)
{
    return false;
}

bool CKepViewZone::HasCommandHandler(int)
{
    return false;
}
