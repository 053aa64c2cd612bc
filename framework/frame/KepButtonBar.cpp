/*
 * Builds a row of buttons from a table in which command 0 marks a gap, and widens them to fill the
 * bar. SetUp stores and counts the table, Create then makes one button per command, and
 * LayoutButtons places them from Create and again from OnSize. buttons_ holds no gaps, so loops
 * over the table advance a separate button index. The gap widths that LayoutButtons leaves in the
 * members are read again by GetSeparatorPositions when the base class draws.
 */
#include "framework/frame/KepButtonBar.h"

#include "common/VrxTrace.h"
#include "framework/controls/KepButton.h"
#include "framework/drawing/KepDrawing.h"
#include "framework/drawing/KepIcon.h"
#include "framework/frame/KepCmdTarget.h"
#include "framework/frame/KepCmdUI.h"
#include "platform/core/MulDiv.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepDispatch.h"
#include "common/VrxTraceScope.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1005;
}  // namespace

CKepButtonBar::IconSource CKepButtonBar::iconSource_ = &KepLoadIconResource;

bool KepLoadIconResource(uint32_t imageId, QIcon& normal, QIcon& disabled)
{
    CVrxTraceScope trace(kFileId, 1);
    const KepBitmap bitmap = LoadIconImage(imageId, 16, 16, true);
    if (bitmap.IsEmpty())
        return false;
    const QImage image(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                       bitmap.Width() * 4, QImage::Format_ARGB32);
    // The QImage above only wraps the bitmap's memory, four bytes to a pixel, so copy() gives the
    // picture pixels of its own that do not depend on the local bitmap.
    normal = QIcon(QPixmap::fromImage(image.copy()));
    disabled = QIcon(normal.pixmap(QSize(bitmap.Width(), bitmap.Height()), QIcon::Disabled));
    return true;
}

CKepButtonBar::CKepButtonBar(QWidget* parent)
    : CKepDialogBar(parent)
{
}

CKepButtonBar::~CKepButtonBar() = default;

void CKepButtonBar::SetUp(bool centre, const std::vector<KepButtonEntry>& table, int barWidth, int barHeight,
                          const KepRect& buttonArea)
{
    CVrxTraceScope trace(kFileId, 2);
    // A filled table_ marks the bar as set up, so a second call is refused before anything has
    // changed.
    if (table.empty() || !table_.empty()) {
        AssertFail(113);
        return;
    }
    if (barWidth < barHeight) {
        AssertFail(114);
        return;
    }
    centre_ = centre;
    table_ = table;
    barWidth_ = barWidth;
    barHeight_ = barHeight;
    area_ = buttonArea;
    buttonCount_ = gapCount_ = pairCount_ = 0;
    for (size_t i = 0; i < table_.size(); ++i) {
        if (table_[i].command == 0) {
            ++gapCount_;
            continue;
        }
        ++buttonCount_;
        // Counts neighbouring buttons with no gap between them. Commands 10, 11, 0, 12 give three
        // buttons, one gap and one pair.
        if (i > 0 && table_[i - 1].command != 0)
            ++pairCount_;
    }
}

bool CKepButtonBar::Create(int barId)
{
    CVrxTraceScope trace(kFileId, 3);
    KepSetControlId(this, barId);
    std::vector<int> ids;
    for (const KepButtonEntry& entry : table_) {
        if (entry.command == 0)
            continue;
        std::string tip = KepLoadString(static_cast<uint32_t>(entry.command));
        const size_t first = tip.find('\n');
        // Takes the text between the first and second line breaks: "A\nB\nC" gives "B". Without a
        // second break the length runs past the end and substr stops at the end of the string;
        // without a first one the tip is empty.
        tip = first == std::string::npos ? std::string() : tip.substr(first + 1, tip.find('\n', first + 1) - first - 1);
        auto* button = new CKepButton(this);
        button->Create(tip, entry.style & 0xF, entry.command);
        // Like tool buttons, they leave the keyboard focus where it is.
        button->setFocusPolicy(Qt::NoFocus);
        QIcon normal;
        QIcon disabled;
        if (iconSource_ != nullptr && iconSource_(entry.icon, normal, disabled)) {
            button->SetIcons(normal, disabled);
        } else {
            button->SetImage(entry.icon, INT32_MIN, INT32_MIN);
        }
        button->show();
        buttons_.push_back(button);
        ids.push_back(entry.command);
    }
    // Has to follow the loop, since it looks for the buttons among the bar's children and takes
    // each tip from the button's own text.
    AddToolTips(ids);
    const KepSize size = CalcFixedLayout(false, true);
    resize(size.cx, size.cy);
    // Called directly because Qt holds back the resize event of a widget that is still hidden, and
    // sends none when the size stays the same.
    LayoutButtons();
    return true;
}

void CKepButtonBar::RefreshIcons()
{
    CVrxTraceScope trace(kFileId, 12);
    size_t next = 0;
    for (const KepButtonEntry& entry : table_) {
        if (entry.command == 0)
            continue;
        // Before Create the table can already be filled while there are no buttons to refresh.
        if (next >= buttons_.size())
            break;
        CKepButton* button = buttons_[next++];
        QIcon normal;
        QIcon disabled;
        if (iconSource_ != nullptr && iconSource_(entry.icon, normal, disabled))
            button->SetIcons(normal, disabled);
        else
            button->update();
    }
}

void CKepButtonBar::SetToolTipText(int command, const std::string& text)
{
    CVrxTraceScope trace(kFileId, 4);
    if (CKepButton* button = GetButton(command)) {
        button->SetText(text);
        button->setToolTip(QString::fromLatin1(text.c_str()));
    }
}

CKepButton* CKepButtonBar::GetButton(int command) const
{
    CVrxTraceScope trace(kFileId, 5);
    for (CKepButton* button : buttons_)
        if (KepControlId(button) == command)
            return button;
    return nullptr;
}

void CKepButtonBar::OnUpdateCmdUI(CKepCmdTarget& target)
{
    CVrxTraceScope trace(kFileId, 6);
    for (CKepButton* button : buttons_) {
        // With true, a handler that answers without calling Enable leaves the command enabled
        // exactly when the target can run it. That fallback does not count when no update handler
        // answers, as the branch below disables the button regardless.
        CKepCmdUI ui(KepControlId(button), button);
        // A command that no update handler answers stays disabled and unchecked.
        if (!ui.DoUpdate(target, true)) {
            button->setEnabled(false);
            button->SetCheck(false);
            continue;
        }
        button->setEnabled(ui.GetEnabled());
        button->SetCheck(ui.GetCheck() != 0);
    }
}

bool CKepButtonBar::OnCommand(int id, uint16_t, LPARAM)
{
    CVrxTraceScope trace(kFileId, 7);
    const bool known = std::any_of(table_.begin(), table_.end(), [id](const KepButtonEntry& e) { return e.command == id; });
    if (!known)
        return false;
    KepSendCommand(window(), id);
    return true;
}

int CKepButtonBar::GetRowLength(int n) const
{
    CVrxTraceScope trace(kFileId, 8);
    // Buttons in a group stand 5% of their width apart, but at least one pixel; groups stand 20%
    // apart. For n = 20 with three buttons, one pair and one gap the row is 60 + 1 + 4 = 65 long.
    const int buttonGap = std::max(1, MulDiv(n, 5, 100));
    const int groupGap = MulDiv(n, 20, 100);
    return n * buttonCount_ + buttonGap * pairCount_ + groupGap * gapCount_;
}

void CKepButtonBar::LayoutButtons()
{
    CVrxTraceScope trace(kFileId, 9);
    if (table_.empty())
        return;
    const KepSize topLeft = MapDialogUnits(KepSize{area_.left, area_.top});
    const KepSize bottomRight = MapDialogUnits(KepSize{area_.right, area_.bottom});
    KepRect area{topLeft.cx, topLeft.cy, bottomRight.cx, bottomRight.cy};
    if (centre_ && area.Width() < width()) {
        // Moves the area's middle onto the bar's middle. In a bar 300 wide, an area from 20 to 220
        // shifts by 150 - 120 = 30, to 50 to 250.
        const int shift = (width() / 2) - (area.left + area.Width() / 2);
        area.left += shift;
        area.right += shift;
    }
    // Only the width of the buttons varies; their height stays that of the area. The search starts
    // from square buttons and widens them while one more pixel still fits. If square ones are
    // already too long, the width becomes one pixel less than the height, and leftOver may still
    // be negative.
    int n = std::max(1, area.Height());
    if (GetRowLength(n) <= area.Width()) {
        while (GetRowLength(n + 1) <= area.Width())
            ++n;
    } else {
        n = area.Height() - 1;
    }
    buttonSize_ = n;
    const int leftOver = area.Width() - GetRowLength(n);
    groupGap_ = MulDiv(n, 20, 100);
    buttonGap_ = std::max(1, MulDiv(n, 5, 100));
    extraGaps_ = 0;
    if (gapCount_ > 0 && leftOver >= 0) {
        // Spreads the pixels that are too few to widen every button over the group gaps. With 7
        // left and 3 gaps each gets 2, and the first gap takes the odd one. A negative rest leaves
        // the gaps at their base width.
        groupGap_ += leftOver / gapCount_;
        extraGaps_ = leftOver % gapCount_;
    }
    int x = area.left;
    int gapIndex = 0;
    size_t button = 0;
    bool previousButton = false;
    for (const KepButtonEntry& entry : table_) {
        if (entry.command == 0) {
            x += groupGap_ + (gapIndex < extraGaps_ ? 1 : 0);
            ++gapIndex;
            previousButton = false;
            continue;
        }
        if (previousButton)
            x += buttonGap_;
        buttons_[button++]->setGeometry(x, area.top, n, area.Height());
        x += n;
        previousButton = true;
    }
}

void CKepButtonBar::GetSeparatorPositions(std::vector<int>& positions) const
{
    CVrxTraceScope trace(kFileId, 10);
    positions.clear();
    const CKepButton* before = nullptr;
    size_t button = 0;
    int gapIndex = 0;
    for (const KepButtonEntry& entry : table_) {
        if (entry.command != 0) {
            before = button < buttons_.size() ? buttons_[button++] : nullptr;
            continue;
        }
        // Must match the gap arithmetic in LayoutButtons, and gapIndex has to advance for gaps
        // without a separator too, or the odd pixels would be counted at the wrong gaps.
        const int gap = groupGap_ + (gapIndex < extraGaps_ ? 1 : 0);
        ++gapIndex;
        if (before != nullptr && !before->geometry().isEmpty()) {
            const QRect g = before->geometry();
            // Qt's right() is the last pixel inside, hence the + 1. A button whose last pixel is
            // 39, followed by a gap of 6, puts the separator at 43.
            positions.push_back((IsHorizontal() ? g.right() + 1 : g.bottom() + 1) + gap / 2);
            // Cleared so that a second gap in a row adds no separator; a gap at the start of the
            // table has no button before it and adds none either.
            before = nullptr;
        }
    }
}

void CKepButtonBar::OnSize()
{
    CVrxTraceScope trace(kFileId, 11);
    // The buttons must be in place first, because the base class then centres the children and
    // picks their background by their positions.
    LayoutButtons();
    CKepDialogBar::OnSize();
}
