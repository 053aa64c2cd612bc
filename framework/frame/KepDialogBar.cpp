/*
 * Sizes, colours and paints a bar of child controls, and offers the ones that do not fit through
 * an arrow button with a menu. OnSize settles the bar's direction, then builds the gradient,
 * nudges the children and hands them a matching background; OnDraw paints the same gradient behind
 * them. The look is static and shared between bars, and UpdateColors applies it anew to one bar.
 * The arrow is created when a control first passes the bar's end, and its menu is rebuilt whenever
 * it is about to open.
 */
#include "framework/frame/KepDialogBar.h"

#include "framework/controls/KepButton.h"
#include "framework/controls/KepToolBoxCtrl.h"
#include "framework/drawing/KepDrawing.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/windows/KepWindowServices.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepScreens.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepTipFont.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QComboBox>
#include <QPointer>
#include <QMenu>
#include <QResizeEvent>
#include <QToolButton>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1015;
}  // namespace

KepBarLook CKepDialogBar::look_;

CKepDialogBar::CKepDialogBar(QWidget* parent)
    : CKepCtrl(parent)
{
    CVrxTraceScope trace(kFileId, 1);
    // The controls of a bar take the small interface font, unless a bar gives one its own.
    setFont(VrxGetAppFont(false, false));
    SetColorScheme(look_.scheme);
}

KepSize CKepDialogBar::CalcFixedLayout(bool stretch, bool horizontal) const
{
    CVrxTraceScope trace(kFileId, 2);
    const KepRect rect = GetDialogRect();
    KepSize size = MapDialogUnits(KepSize{rect.Width(), rect.Height()});
    if (stretch) {
        if (horizontal)
            size.cx = 32767;
        else
            size.cy = 32767;
    }
    return size;
}

KepSize CKepDialogBar::MapDialogUnits(const KepSize& units)
{
    CVrxTraceScope trace(kFileId, 3);
    const KepSize base = KepGetDialogBaseUnits();
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height. With a base of 8 by 16, 100 by 14 units become 200 by 28 pixels.
    return {MulDiv(units.cx, base.cx, 4), MulDiv(units.cy, base.cy, 8)};
}

QSize CKepDialogBar::sizeHint() const
{
    CVrxTraceScope trace(kFileId, 4);
    const KepSize size = CalcFixedLayout(false, true);
    return {size.cx, size.cy};
}

void CKepDialogBar::UpdateColors()
{
    CVrxTraceScope trace(kFileId, 5);
    SetColorScheme(look_.scheme);
    BuildGradient();
    CentreChildren();
    ApplyColors();
    update();
}

LRESULT CKepDialogBar::WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 6);
    if (message != WM_COMMANDHELP)
        return CKepCtrl::WindowProc(message, wParam, lParam);
    // Without a template id no topic is looked up. Topic 0 means there is no help to show, and the
    // message is then answered with 0, as it is when no help service is set.
    const uint32_t topic = templateId_ != 0 ? KepGetHelpTopic(templateId_, helpContext_) : 0;
    const auto& services = KepGetWindowServices();
    if (topic == 0 || !services.showHelpTopic)
        return 0;
    services.showHelpTopic(topic);
    return 1;
}

void CKepDialogBar::AddToolTips(const std::vector<int>& ids)
{
    CVrxTraceScope trace(kFileId, 7);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const int id = KepControlId(child);
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            continue;
        // Only framework buttons get a tip here, taken from their text, so that text must be set
        // before this call.
        if (const auto* button = dynamic_cast<CKepButton*>(child)) {
            child->setToolTip(QString::fromLatin1(button->GetText().c_str()));
            KepTipFont::Apply(child, font());
        }
    }
}

void CKepDialogBar::BuildGradient()
{
    CVrxTraceScope trace(kFileId, 8);
    // An empty gradient_ is the sign for a solid background that the other methods test, so it is
    // cleared before either way out. The gradient runs across the bar's thickness, not along its
    // length.
    gradient_.clear();
    if (!look_.gradients)
        return;
    const CKepThemeXP theme;
    const int length = horizontal_ ? height() : width();
    if (length > 0)
        MakeGradient(gradient_, length, theme.GetSchemeColor(1, look_.scheme), 0xFFFFFFFF, theme.GetSchemeColor(2, look_.scheme));
}

void CKepDialogBar::CentreChildren()
{
    CVrxTraceScope trace(kFileId, 9);
    const KepRect rect = GetDialogRect();
    const KepSize own = MapDialogUnits(KepSize{rect.Width(), rect.Height()});
    const int thickness = horizontal_ ? height() : width();
    // Children are nudged only while the bar has the thickness its dialog rectangle asks for; at
    // any other thickness they stay where they are.
    if (thickness != (horizontal_ ? own.cy : own.cx))
        return;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect g = child->geometry();
        const int a = horizontal_ ? g.top() : g.left();
        // a and b are the free pixels before and after the child. At thickness 30, a child at 4
        // that is 21 high has a = 4 and b = 5. Without a gradient it moves down by one, to 5 and
        // 4, and then rests; with one it stays, as there the spare pixel belongs after the child.
        // Each call moves a child by one pixel at most.
        const int b = thickness - (horizontal_ ? g.bottom() + 1 : g.right() + 1);
        int step = 0;
        if (!gradient_.empty() && b < a)
            step = -1;
        else if (gradient_.empty() && a < b)
            step = 1;
        if (step != 0)
            child->move(g.topLeft() + (horizontal_ ? QPoint(0, step) : QPoint(step, 0)));
    }
}

void CKepDialogBar::ApplyColors()
{
    CVrxTraceScope trace(kFileId, 10);
    const bool flat = look_.flat && !alwaysRaised_;
    const CKepThemeXP theme;
    // Raised controls without an active system theme get the solid colour even when the bar itself
    // shows a gradient.
    const bool useGradient = !gradient_.empty() && (flat || theme.IsAppThemed());
    const KepColor solid = theme.GetSchemeColor(3, look_.scheme);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* ctrl = dynamic_cast<CKepCtrl*>(child))
            ctrl->SetColorScheme(look_.scheme);
        // The child's position across the bar tells it where in the gradient its own part begins,
        // so that its background continues the bar's.
        const int offset = useGradient ? (horizontal_ ? child->y() : child->x()) : 0;
        if (auto* button = dynamic_cast<CKepButton*>(child)) {
            button->SetBackground(useGradient ? 0xFFFFFFFF : solid, useGradient ? &gradient_ : nullptr, offset, horizontal_);
            button->SetFlat(flat);
        } else if (auto* box = dynamic_cast<CKepToolBoxCtrl*>(child)) {
            box->SetBackground(useGradient ? 0xFFFFFFFF : solid, useGradient ? &gradient_ : nullptr, offset);
            box->SetFlat(flat);
        }
    }
}

void CKepDialogBar::OnSize()
{
    CVrxTraceScope trace(kFileId, 11);
    // Comes first because the three calls below read it; a square bar counts as horizontal. The
    // gradient must in turn precede the other two, which test whether it is empty.
    horizontal_ = width() >= height();
    BuildGradient();
    CentreChildren();
    ApplyColors();
}

void CKepDialogBar::OnDraw(KepDC& dc)
{
    CVrxTraceScope trace(kFileId, 12);
    const KepRect client{0, 0, width(), height()};
    const CKepThemeXP theme;
    if (!gradient_.empty())
        DrawGradient(dc, client, &gradient_, 0, horizontal_);
    else
        dc.FillSolidRect(client, theme.GetSchemeColor(3, look_.scheme));
    // Separators belong to the flat look only.
    if (!look_.flat)
        return;
    std::vector<int> positions;
    GetSeparatorPositions(positions);
    const KepColor light = theme.GetSchemeColor(4, look_.scheme);
    const KepColor dark = theme.GetSchemeColor(5, look_.scheme);
    for (const int p : positions) {
        if (horizontal_) {
            // Keeps the line clear of the bar's edges by a sixth of the thickness, but at least 2
            // pixels: a height of 30 gives 5, a height of 10 gives 2.
            const int cut = client.Height() / 6 > 1 ? client.Height() / 6 : 2;
            dc.Draw3dRect(KepRect{p, cut, p + 2, client.bottom - cut}, light, dark);
        } else {
            const int cut = client.Width() / 6 > 1 ? client.Width() / 6 : 2;
            dc.Draw3dRect(KepRect{cut, p, client.right - cut, p + 2}, light, dark);
        }
    }
}

void CKepDialogBar::resizeEvent(QResizeEvent* event)
{
    CVrxTraceScope trace(kFileId, 13);
    CKepCtrl::resizeEvent(event);
    // Judges by where the children are, so it runs after the base class has handled the new size.
    UpdateOverflow();
}

void CKepDialogBar::showEvent(QShowEvent* event)
{
    CVrxTraceScope trace(kFileId, 14);
    CKepCtrl::showEvent(event);
    EnsureLayout();
    UpdateOverflow();
}

std::vector<QWidget*> CKepDialogBar::CutControls(int room) const
{
    CVrxTraceScope trace(kFileId, 15);
    const bool across = width() >= height();
    std::vector<QWidget*> cut;
    // isHidden() is used rather than isVisible(), which is also false for children of a bar not
    // yet on screen. The arrow itself is left out, or it would count as a control that does not
    // fit. With room 200 a control covering 180 to 199 fits, and one pixel more cuts it.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != overflow_ && !child->isHidden() &&
            (across ? child->geometry().right() + 1 : child->geometry().bottom() + 1) > room)
            cut.push_back(child);
    std::sort(cut.begin(), cut.end(), [](const QWidget* a, const QWidget* b) {
        // The order of the children need not be their order on the bar, so the menu's order is
        // taken from their positions.
        return a->x() != b->x() ? a->x() < b->x() : a->y() < b->y();
    });
    return cut;
}

void CKepDialogBar::UpdateOverflow()
{
    CVrxTraceScope trace(kFileId, 16);
    const bool across = width() >= height();
    const int length = across ? width() : height();
    // Tested against the full length, so the arrow appears only when a control passes the end of
    // the bar itself.
    if (length <= 0 || CutControls(length).empty()) {
        if (overflow_ != nullptr)
            overflow_->hide();
        return;
    }
    if (overflow_ == nullptr) {
        overflow_ = new QToolButton(this);
        overflow_->setAutoRaise(true);
        overflow_->setPopupMode(QToolButton::InstantPopup);
        overflow_->setToolTip(QStringLiteral("More"));
        auto* menu = new QMenu(overflow_);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            // Filling the menu only as it opens makes it show the controls' current states and
            // texts.
            menu->clear();
            BuildOverflowMenu(*menu);
        });
        overflow_->setMenu(menu);
    }
    // The arrow covers the end of the bar; what it covers or what lies past it is in its menu.
    overflow_->setArrowType(across ? Qt::RightArrow : Qt::DownArrow);
    const int thickness = across ? height() : width();
    const int size = std::max(12, thickness * 2 / 3);
    if (across)
        overflow_->setGeometry(width() - size, 0, size, height());
    else
        overflow_->setGeometry(0, height() - size, width(), size);
    // The arrow takes room of its own, so more controls may count as cut than those that called
    // for it. A bar 300 long and 30 thick gets an arrow of 20, and a control ending at 290 is then
    // listed too.
    overflowRoom_ = length - size;
    overflow_->show();
    overflow_->raise();
}

void CKepDialogBar::BuildOverflowMenu(QMenu& menu) const
{
    CVrxTraceScope trace(kFileId, 17);
    if (overflow_ == nullptr || overflow_->isHidden())
        return;
    for (QWidget* widget : CutControls(overflowRoom_)) {
        if (auto* button = dynamic_cast<CKepButton*>(widget)) {
            QAction* action = menu.addAction(QString::fromStdString(Cp1252ToUtf8(button->GetText())));
            action->setEnabled(button->isEnabled());
            // Only a checked button gets a checkable action, so the others show as plain commands.
            action->setCheckable(button->GetCheck());
            action->setChecked(button->GetCheck());
            // The guarded pointer turns null if the button is destroyed while the menu still holds
            // its action.
            QPointer<CKepButton> target(button);
            connect(action, &QAction::triggered, button, [target] {
                if (target)
                    KepNotifyParent(target, BN_CLICKED);
            });
        } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
            QMenu* choices = menu.addMenu(list->currentText());
            choices->setEnabled(list->isEnabled());
            for (int i = 0; i < list->count(); ++i) {
                QAction* action = choices->addAction(list->itemText(i));
                action->setCheckable(true);
                action->setChecked(i == list->currentIndex());
                QPointer<QComboBox> target(list);
                connect(action, &QAction::triggered, list, [target, i] {
                    if (target) {
                        target->setCurrentIndex(i);
                        // setCurrentIndex() does not emit activated(), which Qt keeps for a choice
                        // by the user, so it is sent here for whoever listens for such a choice.
                        emit target->activated(i);
                    }
                });
            }
        }
    }
}
