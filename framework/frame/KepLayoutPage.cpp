/*
 * Edits one layout's settings in a property grid and shows a preview that the same settings object
 * draws. SetUp has to run before the dialog is initialised, because FillGrid and the preview work
 * from the settings, layout id and variant that it stores. A change in the grid comes in through
 * OnCommand, is written to the settings at once, marks the page modified and invalidates the
 * sample, whose repaint then reads the new values. List rows keep pointers into the records of
 * choices_, which ties the lifetime of those records to the rows.
 */
#include "framework/frame/KepLayoutPage.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/frame/KepLayoutSheet.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepLayoutSettings.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepPaintPane.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>

namespace {
constexpr uint16_t kFileId = 1047;
constexpr int kTemplateId = 4363;
constexpr int kGridId = 7278;
constexpr int kPreviewId = 7277;
constexpr int kResetId = 7169;
// Bits of an item's kind. The first hides the item while the variant is 0, the second while it is
// anything else.
constexpr uint32_t kVariantOnly = 0x1;
constexpr uint32_t kPlainOnly = 0x2;
constexpr int kWhite = 15;

// A kind of 0x1 with variant 0 gives false, and so does 0x2 with variant 3; an item with neither
// bit is shown under both.
bool Shown(const KepLayoutItemDef& def, uint32_t variant)
{
    CVrxTraceScope trace(kFileId, 6);
    return ((def.kind & kVariantOnly) == 0 || variant != 0) && ((def.kind & kPlainOnly) == 0 || variant == 0);
}

KepRect Offset(const KepRect& r, int32_t dx, int32_t dy)
{
    CVrxTraceScope trace(kFileId, 7);
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// The next (or previous) control of the page that takes the focus by Tab, outside the grid.
QWidget* NextTabStop(QWidget* from, QWidget* grid, bool backward)
{
    CVrxTraceScope trace(kFileId, 8);
    QWidget* next = backward ? from->previousInFocusChain() : from->nextInFocusChain();
    // The focus chain is a ring, so the walk ends at the latest when it is back at its start.
    // Hidden and disabled widgets, those Tab does not reach, and the grid with its inner editors
    // are passed over.
    while (next != nullptr && next != from &&
           (!next->isVisible() || !next->isEnabled() || !(next->focusPolicy() & Qt::TabFocus) ||
            grid->isAncestorOf(next) || next == grid))
        next = backward ? next->previousInFocusChain() : next->nextInFocusChain();
    // Back at the start means that no other control qualifies, which callers see as null.
    return next == from ? nullptr : next;
}
} // namespace

CKepLayoutPage::CKepLayoutPage()
    : CKepPropertyPage(kTemplateId, 0)
{
    CVrxTraceScope trace(kFileId, 9);
    // The grid exists before the dialog does, so that rows can be added first; OnInitDialog places
    // it later.
    grid_ = new CKepPropGridCtrl;
    grid_->Reset(19, 13, 2);
}

CKepLayoutPage::~CKepLayoutPage()
{
    CVrxTraceScope trace(kFileId, 10);
    // A grid with a Qt parent is deleted by that parent. Only one that has none is deleted here,
    // otherwise it would be freed twice.
    if (grid_ != nullptr && grid_->parent() == nullptr)
        delete grid_;
}

void CKepLayoutPage::SetUp(uint16_t layoutId, CKepLayoutSettings* settings, uint32_t variant)
{
    CVrxTraceScope trace(kFileId, 11);
    layoutId_ = layoutId;
    settings_ = settings;
    variant_ = variant;
    // The template id is the same for all of these pages, so the layout id is what tells their
    // help apart.
    SetHelp(kTemplateId, layoutId);
}

void CKepLayoutPage::FillGrid()
{
    CVrxTraceScope trace(kFileId, 1);
    if (settings_ == nullptr)
        return;
    // Rows follow the positions of the item table; items of another layout and those hidden by the
    // variant are skipped.
    for (int position = 0; position < CKepLayoutSettings::GetItemCount(); ++position) {
        const uint16_t id = CKepLayoutSettings::GetItemIdAt(position);
        const KepLayoutItemDef* def = CKepLayoutSettings::GetItemDef(id);
        if (def == nullptr || def->screenGroup != layoutId_ || !Shown(*def, variant_))
            continue;
        CKepPropRow row;
        row.Clear();
        row.id = id;
        row.name = CKepLayoutSettings::GetItemName(id);
        // For a number, maskOrRange packs the limits: minimum in the low 16 bits, maximum in the
        // high 16. 0x00640000 therefore allows 0 to 100. For other kinds the same field is the key
        // of a choice list.
        if ((def->kind & kKepLayoutNumber) != 0) {
            row.type = KEP_ROW_INTEGER;
            row.suffix = "%";
            row.minimum = static_cast<int32_t>(def->maskOrRange & 0xFFFF);
            row.maximum = static_cast<int32_t>(def->maskOrRange >> 16);
        } else {
            const KepLayoutChoiceRecord* choices = GetChoices(def->maskOrRange);
            row.type = KEP_ROW_LIST;
            row.values = choices != nullptr ? &choices->values : nullptr;
            row.texts = choices != nullptr ? &choices->texts : nullptr;
        }
        grid_->AddRow(row, static_cast<int32_t>(settings_->GetItem(id)), false);
    }
}

// Searches the records made so far and adds one when the key is new. A key without choices gets an
// empty record, so the result is not null and the settings are not asked again.
const KepLayoutChoiceRecord* CKepLayoutPage::GetChoices(uint32_t key)
{
    CVrxTraceScope trace(kFileId, 12);
    for (const auto& record : choices_) {
        if (record->key == key)
            return record.get();
    }
    auto record = std::make_unique<KepLayoutChoiceRecord>();
    record->key = key;
    KepLayoutChoices choices;
    if (settings_ != nullptr && settings_->GetChoices(choices, key)) {
        // Stops at the shorter list, so that each value stored has its text.
        for (size_t i = 0; i < choices.values.size() && i < choices.texts.size(); ++i) {
            record->values.push_back(static_cast<int32_t>(choices.values[i]));
            record->texts.push_back(choices.texts[i]);
        }
    }
    // The vector holds pointers to the records, so its growth does not move them and addresses
    // already given to rows stay valid.
    choices_.push_back(std::move(record));
    return choices_.back().get();
}

void CKepLayoutPage::FreeChoices()
{
    CVrxTraceScope trace(kFileId, 13);
    // The rows go first, because they point into the records cleared next.
    if (grid_ != nullptr)
        grid_->RemoveAllRows();
    choices_.clear();
}

bool CKepLayoutPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 2);
    CKepPropertyPage::OnInitDialog();
    FillGrid();
    grid_->CreateFromItem(this, kGridId);
    grid_->SetColors(KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_BTNFACE), true,
                     KepGetSysColor(COLOR_WINDOWTEXT), KepGetSysColor(COLOR_WINDOW), KepGetSysColor(COLOR_HIGHLIGHTTEXT),
                     KepGetSysColor(COLOR_BTNSHADOW), false, true, KepGetSysColor(COLOR_BTNFACE),
                     KepGetSysColor(COLOR_BTNFACE));
    // The preview is laid out only if the template has its box. A box 300 wide and 260 high gives
    // d = 20: the frame stays 20 from the left, right and bottom edges and 40 from the top, where
    // the box has its caption.
    if (QWidget* preview = GetDlgItem(kPreviewId)) {
        const QRect box(preview->mapTo(this, QPoint(0, 0)), preview->size());
        const int32_t d = MulDiv(box.width(), 1, 15);
        frame_ = {box.left() + d, box.top() + 2 * d, box.left() + box.width() - d, box.top() + box.height() - d};
        // A tenth of the frame's height is the margin on all four sides: a frame 200 high leaves
        // 20 around the sample.
        const int32_t inset = frame_.Height() / 10;
        sample_ = {frame_.left + inset, frame_.top + inset, frame_.right - inset, frame_.bottom - inset};
        // Above the group box, so that the box's frame shades none of the colours shown.
        new KepPaintPane(this, QRect(frame_.left, frame_.top, frame_.Width(), frame_.Height()),
                         [this](QPainter& painter, const QPoint& origin) { PaintPreview(painter, origin); });
    }
    // Children are laid out by the form and do not overlap; the grid takes the focus.
    grid_->setFocus(Qt::OtherFocusReason);
    return true;
}

// Returns 0 for no item, which DrawPreview passes on to the settings as nothing to mark. The range
// check keeps a row number left from a longer grid from being used.
uint16_t CKepLayoutPage::GetMarkedItem() const
{
    CVrxTraceScope trace(kFileId, 14);
    const int row = grid_->GetCurrentRow();
    if (!grid_->IsFocusInside() || row == KEP_NONE || row < 0 || row >= grid_->GetRowCount())
        return 0;
    return static_cast<uint16_t>(grid_->GetRowId(row));
}

// Notifications of the grid count as handled whatever their code. The reset button is handled only
// for a click, and the rest goes to the base class.
bool CKepLayoutPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 15);
    if (id == kGridId) {
        switch (code) {
        case KEP_GN_CHANGED:
            OnValueChanged();
            break;
        // No value has changed here, but the item marked in the sample may have.
        case KEP_GN_EDITMOVED:
            InvalidateSample();
            break;
        case KEP_GN_TABOUT:
        case KEP_GN_UPOUT:
        case KEP_GN_DOWNOUT:
            LeaveGrid(code);
            break;
        default:
            break;
        }
        return true;
    }
    if (id == kResetId && code == BN_CLICKED) {
        OnReset();
        return true;
    }
    return CKepPropertyPage::OnCommand(id, code, lParam);
}

void CKepLayoutPage::OnValueChanged()
{
    CVrxTraceScope trace(kFileId, 3);
    const int row = grid_->GetCurrentRow();
    if (settings_ == nullptr || row == KEP_NONE || row < 0 || row >= grid_->GetRowCount())
        return;
    // The row's id is the item's id, so the value needs no further lookup.
    settings_->SetItem(static_cast<uint16_t>(grid_->GetRowId(row)), static_cast<uint32_t>(grid_->GetValue(row)));
    SetModified(true);
    InvalidateSample();
}

void CKepLayoutPage::OnReset()
{
    CVrxTraceScope trace(kFileId, 4);
    if (settings_ == nullptr)
        return;
    // The settings are reset first and the rows then read back from them by id, so the grid shows
    // just what the settings now hold.
    settings_->ResetGroup(layoutId_);
    for (int row = 0; row < grid_->GetRowCount(); ++row)
        grid_->SetValue(row, static_cast<int32_t>(settings_->GetItem(static_cast<uint16_t>(grid_->GetRowId(row)))));
    SetModified(true);
    InvalidateSample();
}

// Moves the focus out of the grid. The Tab code does not tell the direction, so Shift is read from
// the keyboard; leaving upwards goes backward and leaving downwards goes forward, with or without
// Shift.
void CKepLayoutPage::LeaveGrid(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 16);
    const bool shift = (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0;
    const bool backward = code == KEP_GN_UPOUT || (code == KEP_GN_TABOUT && shift);
    QWidget* target = nullptr;
    if (!backward) {
        target = GetDlgItem(kResetId);
    } else {
        // The sheet's Help button when it shows one, else the control before the grid.
        KepSheetWnd* sheet = GetSheetWnd();
        QPushButton* help = sheet != nullptr ? sheet->GetButton(IDHELP) : nullptr;
        target = help != nullptr && help->isVisible() && help->isEnabled() ? help : NextTabStop(grid_, grid_, true);
    }
    if (target == nullptr)
        return;
    // Editing ends before the focus moves on. With no target the method has already returned, and
    // the edit stays open.
    grid_->BeginEdit(KEP_NONE);
    target->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    // The mark depends on the focus being in the grid, so the sample is drawn again without it.
    InvalidateSample();
}

void CKepLayoutPage::InvalidateSample()
{
    CVrxTraceScope trace(kFileId, 17);
    update(QRect(sample_.left, sample_.top, sample_.Width(), sample_.Height()));
}

void CKepLayoutPage::DrawPreview(KepDC& dc, const KepRect& frame, const KepRect& sample,
                                 const CKepDisplaySettings* display, uint16_t scheme) const
{
    CVrxTraceScope trace(kFileId, 5);
    const KepColor white = GetStandardColor(kWhite);
    // The background colour is put back after the fills, so that DrawSample starts with the one
    // the caller had set.
    const KepColor back = dc.GetBkColor();
    // Four bands surround the sample without overlapping: left and right take the full height, top
    // and bottom only the width between them.
    dc.FillSolidRect({frame.left, frame.top, sample.left, frame.bottom}, white);
    dc.FillSolidRect({sample.left, frame.top, sample.right, sample.top}, white);
    dc.FillSolidRect({sample.right, frame.top, frame.right, frame.bottom}, white);
    dc.FillSolidRect({sample.left, sample.bottom, sample.right, frame.bottom}, white);
    dc.SetBkColor(back);
    bool drawn = false;
    if (settings_ != nullptr && display != nullptr)
        drawn = settings_->DrawSample(dc, sample, layoutId_, variant_, GetMarkedItem(), scheme, *display);
    // A layout the settings cannot picture leaves a blank sample, not stale pixels.
    if (!drawn) {
        dc.FillSolidRect(sample, white);
        dc.SetBkColor(back);
    }
}

void CKepLayoutPage::PaintPreview(QPainter& painter, const QPoint& origin)
{
    CVrxTraceScope trace(kFileId, 18);
    if (frame_.Width() <= 0 || frame_.Height() <= 0)
        return;
    // Under another kind of sheet the cast gives null; the preview then has no display settings
    // and comes out blank.
    auto* sheet = dynamic_cast<CKepLayoutSheet*>(GetSheetWnd());
    QImage image(frame_.Width(), frame_.Height(), QImage::Format_RGB32);
    {
        // The picture is built in an image whose corner is the frame's corner, hence the shifted
        // rectangles. The block ends the device context before the image is painted.
        KepPainterDC dc(image);
        DrawPreview(dc, Offset(frame_, -frame_.left, -frame_.top), Offset(sample_, -frame_.left, -frame_.top),
                    sheet != nullptr ? sheet->GetDisplay() : nullptr, sheet != nullptr ? sheet->GetScheme() : 0);
    }
    // The frame is in page coordinates and the painter in the pane's, so the pane's origin is
    // subtracted.
    painter.drawImage(QPoint(frame_.left, frame_.top) - origin, image);
}
