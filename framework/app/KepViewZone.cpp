/*
 * Gives the answers a view gets from a zone that overrides nothing. Key, command and notification
 * handlers return false, so the event counts as not handled, while selection changes and divider
 * drags are allowed with true. Two defaults do real work: the menu hook takes a placeholder out,
 * and activation asks the view to lay itself out again through the pointer stored by the
 * constructor.
 */
#include "framework/app/KepViewZone.h"

#include "common/VrxTrace.h"
#include "framework/app/KepView.h"
#include "common/VrxTraceScope.h"

#include <QAction>
#include <QMenu>

namespace {
constexpr uint16_t kFileId = 1114;
}  // namespace

namespace {
constexpr uint16_t kCheckNoView = 41;
} // namespace

CKepViewZone::CKepViewZone(CKepView* view)
    : view_(view)
{
    CVrxTraceScope trace(kFileId, 1);
    if (view_ == nullptr)
        AssertFail(kCheckNoView);
}

CKepViewZone::~CKepViewZone() = default;

bool CKepViewZone::OnSpaceKey()
{
    CVrxTraceScope trace(kFileId, 2);
    return false;
}

void CKepViewZone::FillDynamicMenu(QMenu* menu, int position)
{
    CVrxTraceScope trace(kFileId, 3);
    if (menu == nullptr)
        return;
    const QList<QAction*> actions = menu->actions();
    // A position outside the list changes nothing: with three actions, 0 to 2 are valid and 3 is
    // ignored.
    if (position >= 0 && position < actions.size()) {
        QAction* placeholder = actions[position];
        menu->removeAction(placeholder);
        // QWidget::removeAction only detaches the action, so one that the menu owns is deleted
        // here. An action with another parent is left to that owner.
        if (placeholder->parent() == menu)
            delete placeholder;
    }
}

void CKepViewZone::GetStatusPanes(std::vector<std::string>&, std::vector<uint32_t>&) {}

void CKepViewZone::OnViewFocus(QWidget*) {}

bool CKepViewZone::CanActivate(int, int)
{
    CVrxTraceScope trace(kFileId, 4);
    return true;
}

void CKepViewZone::OnActivate(int, int)
{
    CVrxTraceScope trace(kFileId, 5);
    if (view_ != nullptr)
        view_->Relayout();
}

// Allows the drag without writing the limits, so the caller's own value stands.
bool CKepViewZone::GetDividerLimits(uint32_t&, uint16_t, int)
{
    CVrxTraceScope trace(kFileId, 6);
    return true;
}

void CKepViewZone::OnDividerMoved(uint16_t, int, int) {}

bool CKepViewZone::OnControlCommand(int, uint16_t)
{
    CVrxTraceScope trace(kFileId, 7);
    return false;
}

bool CKepViewZone::OnControlNotify(int, const void*, LRESULT* result)
{
    CVrxTraceScope trace(kFileId, 8);
    if (result != nullptr)
        *result = 0;
    return false;
}

const void* CKepViewZone::GetReportInfo(int& count, uint16_t& flags)
{
    CVrxTraceScope trace(kFileId, 9);
    count = 0;
    flags = 0;
    return nullptr;
}

void CKepViewZone::PrintPreview(int) {}
void CKepViewZone::Print() {}
void CKepViewZone::PageSetup() {}

bool CKepViewZone::OnCmdMsg(int)
{
    CVrxTraceScope trace(kFileId, 10);
    return false;
}

bool CKepViewZone::OnUpdateCmdUI(CKepCmdUI&)
{
    CVrxTraceScope trace(kFileId, 11);
    return false;
}

bool CKepViewZone::HasCommandHandler(int)
{
    CVrxTraceScope trace(kFileId, 12);
    return false;
}
