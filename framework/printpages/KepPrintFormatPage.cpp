/*
 * Edits the print formatting of one element at a time, directly in the settings object it was
 * given. Picking a list row stores the controls into the element shown before and loads the new
 * one; a change in a control marks the page modified, stores the shown element at once and
 * repaints the sample. shown_ names the element the controls stand for and is 0 until the first
 * one is shown. loading_ is set while code fills the controls, so that commands raised by this are
 * not taken for the user's. OnOK posts the apply command.
 */
#include "framework/printpages/KepPrintFormatPage.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/controls/KepColourEntries.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/drawing/KepWindowHelpers.h"
#include "framework/settings/KepFormatSettings.h"
#include "framework/windows/KepColorDialog.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepPaintPane.h"
#include "platform/ui/UiDefs.h"

#include <QAbstractButton>
#include <QStringList>
#include <QComboBox>
#include <QListWidget>
#include <QPainter>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 1128;
constexpr int kAnsiCharset = 0;
constexpr int kSymbolCharset = 2;
// Bits of a definition's fields mask, each telling that the element has this property of its own.
// A mask of 19 (1 + 2 + 16) gives the element its own face, bold and size, while italic, alignment
// and colours stay locked. Bold and italic count only together with the face bit.
constexpr uint32_t kOwnFace = 1;
constexpr uint32_t kBoldBit = 2;
constexpr uint32_t kItalicBit = 4;
constexpr uint32_t kAlignBit = 8;
constexpr uint32_t kSizeBit = 16;
constexpr uint32_t kTextColorBit = 32;
constexpr uint32_t kBackColorBit = 64;

QString Text(const std::string& cp1252)
{
    CVrxTraceScope trace(kFileId, 2);
    return QString::fromStdString(Cp1252ToUtf8(cp1252));
}

// The red part is in the lowest byte, so 0x00804020 gives red 32, green 64 and blue 128.
QColor ToQColor(uint32_t color)
{
    CVrxTraceScope trace(kFileId, 3);
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// A missing item, or one that is no button, reads as not ticked.
bool IsChecked(QWidget* item)
{
    CVrxTraceScope trace(kFileId, 4);
    auto* box = qobject_cast<QAbstractButton*>(item);
    return box != nullptr && box->isChecked();
}

void Check(QWidget* item, bool on)
{
    CVrxTraceScope trace(kFileId, 5);
    if (auto* box = qobject_cast<QAbstractButton*>(item))
        box->setChecked(on);
}

void Enable(QWidget* item, bool on)
{
    CVrxTraceScope trace(kFileId, 6);
    if (item != nullptr)
        item->setEnabled(on);
}

// One sorted list of the faces, the symbol faces among the others, each face once.
void SortFaces(QComboBox* combo)
{
    CVrxTraceScope trace(kFileId, 16);
    QStringList faces;
    for (int i = 0; i < combo->count(); ++i)
        faces << combo->itemText(i);
    // Ignores case first and uses it only to break ties, so that equal names end up side by side,
    // as unique needs. Names that differ in case alone both stay in the list.
    std::sort(faces.begin(), faces.end(), [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    combo->clear();
    combo->addItems(faces);
}

void Show(QWidget* item, bool on)
{
    CVrxTraceScope trace(kFileId, 7);
    if (item != nullptr)
        item->setVisible(on);
}
} // namespace

CKepPrintFormatPage::CKepPrintFormatPage(CKepFormatSettings* settings, uint16_t reportType, uint16_t helpId)
    : CKepPropertyPage(kDialogId, helpId), settings_(settings), reportType_(reportType)
{
}

bool CKepPrintFormatPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepPropertyPage::OnInitDialog();
    // Adding the first entry to an empty combo box already selects it. With loading_ set,
    // OnCommand does not store such a selection into an element.
    loading_ = true;
    if (GetDlgItem(kPreview) != nullptr) {
        // Above the group box, so that the box's frame shades none of the colours shown.
        const KepRect rect = PreviewRect();
        new KepPaintPane(this, QRect(rect.left, rect.top, rect.Width(), rect.Height()),
                         [this](QPainter& painter, const QPoint& origin) { PaintPreview(painter, origin); });
    }
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(kElements))) {
        // Rows are ordered by their text, so a row number says nothing about the element. The id
        // travels with the item as user data, and SelectElement reads it from there.
        list->setSortingEnabled(true);
        const CKepApp* app = KepGetApp();
        for (const auto& [id, element] : settings_->Elements()) {
            if (!CKepFormatSettings::IsElementInKind(id, reportType_))
                continue;
            const std::string name = CKepFormatSettings::GetElementName(id);
            auto* item = new QListWidgetItem(Text(" " + (app != nullptr ? app->ExpandPlaceholders(name) : name)));
            item->setData(Qt::UserRole, int(id));
            list->addItem(item);
        }
        QObject::connect(list, &QListWidget::currentRowChanged, list, [this] {
            if (!loading_)
                SelectElement();
        });
    }
    if (auto* font = qobject_cast<QComboBox*>(GetDlgItem(kFont))) {
        FillFontCombo(font, true, kAnsiCharset);
        FillFontCombo(font, false, kSymbolCharset);
        SortFaces(font);
    }
    // The order of these entries is part of the stored value: size steps -2 to 2 are rows 0 to 4,
    // with step 0 as Normal, and alignments -1, 0 and 1 are rows 0 to 2. ShowElement and
    // StoreElement convert with the same offsets.
    if (auto* size = qobject_cast<QComboBox*>(GetDlgItem(kSize)))
        for (const char* text : {" Smallest", " Smaller", " Normal", " Larger", " Largest"})
            size->addItem(QString::fromLatin1(text));
    if (auto* align = qobject_cast<QComboBox*>(GetDlgItem(kAlign)))
        for (const char* text : {" Left", " Centre", " Right"})
            align->addItem(QString::fromLatin1(text));
    // The colour lists draw their entries as swatches and stand as high as the font list.
    const QWidget* fontList = GetDlgItem(kFont);
    for (const int id : {kColor, kBack}) {
        if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id))) {
            KepDrawColourEntries(combo);
            // The standard colours must fill rows 0 to 15, each with its value as data: ShowColor
            // searches these rows and keeps row 16 for any other colour.
            for (int i = 0; i < kStandardColors; ++i)
                combo->addItem(QStringLiteral(" "), QVariant::fromValue(uint(GetStandardColor(i))));
            if (fontList != nullptr)
                combo->setFixedHeight(fontList->height());
        }
    }
    // The heading of the element list in the theme's group text colour.
    if (QWidget* heading = GetDlgItem(kElementsLabel)) {
        const KepColor color = CKepThemeXP().GetGroupTextColor();
        QPalette palette = heading->palette();
        palette.setColor(QPalette::WindowText, ToQColor(color));
        heading->setPalette(palette);
    }
    Check(GetDlgItem(kColorPrinting), settings_->IsColorPrinting());
    loading_ = false;
    // Done only after loading_ is cleared, because the row handler ignores changes while it is
    // set. Selecting row 0 runs SelectElement, which shows the first element.
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(kElements)); list != nullptr && list->count() > 0) {
        list->setCurrentRow(0);
        list->setFocus();
    }
    return false;
}

void CKepPrintFormatPage::SelectElement()
{
    CVrxTraceScope trace(kFileId, 8);
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(kElements));
    if (list == nullptr || list->currentItem() == nullptr)
        return;
    // The controls still hold the previous element's values here, so they are stored under its id
    // before ShowElement overwrites them.
    if (shown_ != 0)
        StoreElement(shown_);
    ShowElement(uint16_t(list->currentItem()->data(Qt::UserRole).toInt()));
    update();
}

// Selects the row whose data is the colour, or no row when the element cannot have one. Row 16 is
// shared by all other colours: the first one adds it, a later one replaces its data, and going
// back to a standard colour removes it.
void CKepPrintFormatPage::ShowColor(QComboBox* combo, bool capable, uint32_t color)
{
    CVrxTraceScope trace(kFileId, 9);
    if (combo == nullptr)
        return;
    if (!capable) {
        combo->setCurrentIndex(-1);
        return;
    }
    int found = -1;
    for (int i = 0; i < kStandardColors && i < combo->count(); ++i)
        if (combo->itemData(i).toUInt() == color)
            found = i;
    // At most one extra entry, for a colour that is no standard colour.
    if (found >= 0) {
        if (combo->count() > kStandardColors)
            combo->removeItem(kStandardColors);
        combo->setCurrentIndex(found);
        return;
    }
    if (combo->count() <= kStandardColors)
        combo->addItem(QStringLiteral(" "));
    combo->setItemData(kStandardColors, QVariant::fromValue(uint(color)));
    combo->setCurrentIndex(kStandardColors);
}

// Loads the controls from the element and enables those its definition allows. An unknown id
// leaves both the controls and shown_ as they were, so the two still belong together.
void CKepPrintFormatPage::ShowElement(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 10);
    const CKepPrintElement* element = settings_->GetElement(id);
    const KepPrintElementDef* def = CKepFormatSettings::GetElementDef(id);
    if (element == nullptr || def == nullptr)
        return;
    shown_ = id;
    loading_ = true;
    const uint32_t bits = def->fields;
    for (const int item : {kBack, kBackLabel, kBackMore})
        Show(GetDlgItem(item), (bits & kBackColorBit) != 0);
    auto* font = qobject_cast<QComboBox*>(GetDlgItem(kFont));
    int sizeFallback = -1;
    const CKepPrintElement* source = element;
    // An element without its own face shows the face, style and size of the element it takes its
    // font from; 0 and 0xFFFF stand for no such element. A source with size step 1 selects row 3,
    // Larger, unless the element has a size of its own.
    if ((bits & kOwnFace) == 0) {
        const bool hasSource = def->fontSource != 0 && def->fontSource != 0xFFFF;
        source = hasSource ? settings_->GetElement(def->fontSource) : nullptr;
        if (source != nullptr)
            sizeFallback = source->GetSizeStep() + 2;
    }
    // A face the system lacks (the stock element faces on most systems) is listed so that it
    // shows and is not stored empty when another property changes.
    SelectFontComboFace(font, source != nullptr ? Text(source->GetFace()) : QString());
    Check(GetDlgItem(kBold), source != nullptr && source->IsBold());
    Check(GetDlgItem(kItalic), source != nullptr && source->IsItalic());
    Enable(font, (bits & kOwnFace) != 0);
    Enable(GetDlgItem(kFontLabel), (bits & kOwnFace) != 0);
    Enable(GetDlgItem(kBold), (bits & kOwnFace) != 0 && (bits & kBoldBit) != 0);
    Enable(GetDlgItem(kItalic), (bits & kOwnFace) != 0 && (bits & kItalicBit) != 0);
    if (auto* size = qobject_cast<QComboBox*>(GetDlgItem(kSize)))
        size->setCurrentIndex((bits & kSizeBit) != 0 ? element->GetSizeStep() + 2 : sizeFallback);
    Enable(GetDlgItem(kSize), (bits & kSizeBit) != 0);
    Enable(GetDlgItem(kSizeLabel), (bits & kSizeBit) != 0);
    if (auto* align = qobject_cast<QComboBox*>(GetDlgItem(kAlign)))
        align->setCurrentIndex((bits & kAlignBit) != 0 ? element->GetAlignment() + 1 : -1);
    Enable(GetDlgItem(kAlign), (bits & kAlignBit) != 0);
    Enable(GetDlgItem(kAlignLabel), (bits & kAlignBit) != 0);
    ShowColor(qobject_cast<QComboBox*>(GetDlgItem(kColor)), (bits & kTextColorBit) != 0, element->GetTextColor());
    ShowColor(qobject_cast<QComboBox*>(GetDlgItem(kBack)), (bits & kBackColorBit) != 0, element->GetBackColor());
    for (const int item : {kColor, kColorLabel, kColorMore})
        Enable(GetDlgItem(item), (bits & kTextColorBit) != 0);
    for (const int item : {kBack, kBackLabel, kBackMore})
        Enable(GetDlgItem(item), (bits & kBackColorBit) != 0);
    loading_ = false;
}

// Writes all controls back into the element, the reverse of ShowElement. It does nothing on an
// unmodified page, so callers that want a change kept must call SetModified(true) first. Just
// looking through the list therefore alters no element.
void CKepPrintFormatPage::StoreElement(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 11);
    CKepPrintElement* element = settings_->GetElement(id);
    const KepPrintElementDef* def = CKepFormatSettings::GetElementDef(id);
    if (!IsModified() || element == nullptr || def == nullptr)
        return;
    const uint32_t bits = def->fields;
    auto* font = qobject_cast<QComboBox*>(GetDlgItem(kFont));
    if ((bits & kOwnFace) != 0 && font != nullptr) {
        // A face this machine lacks shows no selection and is kept as it is.
        if (font->currentIndex() >= 0) {
            std::string face = Utf8ToCp1252(font->currentText().toStdString());
            if (!face.empty() && face.front() == ' ')
                face.erase(0, 1);
            element->SetFace(face);
        }
        element->SetBold((bits & kBoldBit) != 0 && IsChecked(GetDlgItem(kBold)));
        element->SetItalic((bits & kItalicBit) != 0 && IsChecked(GetDlgItem(kItalic)));
    } else {
        // The controls show the font source's values in this case. Clearing the element's own
        // fields keeps these borrowed values from being copied into it.
        element->SetFace("");
        element->SetBold(false);
        element->SetItalic(false);
    }
    auto index = [this](int item) {
        auto* combo = qobject_cast<QComboBox*>(GetDlgItem(item));
        return combo != nullptr ? combo->currentIndex() : -1;
    };
    auto color = [this](int item) {
        auto* combo = qobject_cast<QComboBox*>(GetDlgItem(item));
        return combo != nullptr && combo->currentIndex() >= 0 ? combo->currentData().toUInt() : 0u;
    };
    // Row numbers turn back into signed values: Largest, row 4, is step 2, and Left, row 0, is
    // alignment -1. A property the definition lacks is stored as 0.
    element->SetSizeStep(int16_t((bits & kSizeBit) != 0 ? index(kSize) - 2 : 0));
    element->SetAlignment(int16_t((bits & kAlignBit) != 0 ? index(kAlign) - 1 : 0));
    element->SetTextColor((bits & kTextColorBit) != 0 ? color(kColor) : 0);
    element->SetBackColor((bits & kBackColorBit) != 0 ? color(kBack) : 0);
}

void CKepPrintFormatPage::ChooseColor(bool text)
{
    CVrxTraceScope trace(kFileId, 12);
    CKepPrintElement* element = settings_->GetElement(shown_);
    if (element == nullptr)
        return;
    // The dialog belongs to the sheet, like the sheet's other boxes.
    CKepColorDialog dialog(nullptr, text ? element->GetTextColor() : element->GetBackColor(), 0, window());
    if (dialog.DoModal() != 1)
        return;
    // The order matters: StoreElement needs the modified mark, and it writes the colour still
    // selected in the combo box. The colour from the dialog must come after it or it would be
    // overwritten. ShowElement then brings that colour into the list, in the extra row if it is no
    // standard one.
    SetModified(true);
    StoreElement(shown_);
    if (text)
        element->SetTextColor(dialog.GetColor());
    else
        element->SetBackColor(dialog.GetColor());
    ShowElement(shown_);
    update();
}

bool CKepPrintFormatPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 13);
    // Commands raised while the controls are being filled go to the base class only. Otherwise a
    // half-loaded set of controls would be stored into the shown element.
    if (loading_ || settings_ == nullptr)
        return CKepPropertyPage::OnCommand(id, code, lParam);
    const bool combo = code == CBN_SELCHANGE && (id == kFont || id == kSize || id == kAlign || id == kColor || id == kBack);
    const bool style = code == BN_CLICKED && (id == kBold || id == kItalic);
    if (combo || style) {
        SetModified(true);
        StoreElement(shown_);
        update();
        return true;
    }
    if (code != BN_CLICKED)
        return CKepPropertyPage::OnCommand(id, code, lParam);
    switch (id) {
    case kColorPrinting:
        SetModified(true);
        settings_->SetColorPrinting(IsChecked(GetDlgItem(kColorPrinting)));
        update();
        return true;
    case kColorMore:
    case kBackMore:
        ChooseColor(id == kColorMore);
        return true;
    case kReset:
        // The defaults go into the element first and the controls are loaded from it. A
        // StoreElement in between would write the old control values back over them.
        if (CKepPrintElement* element = settings_->GetElement(shown_))
            if (const KepPrintElementDef* def = CKepFormatSettings::GetElementDef(shown_))
                element->SetFromDef(*def);
        ShowElement(shown_);
        SetModified(true);
        update();
        return true;
    case kResetAll:
        settings_->ResetDefaults();
        ShowElement(shown_);
        // ShowElement has cleared loading_ at its end, so it is set again for the tick. Without
        // it, a command raised by the tick could be handled as a click by the user.
        loading_ = true;
        Check(GetDlgItem(kColorPrinting), settings_->IsColorPrinting());
        loading_ = false;
        SetModified(true);
        update();
        return true;
    default:
        return CKepPropertyPage::OnCommand(id, code, lParam);
    }
}

// Insets the sample within the group box: a sixteenth of the width at each side, a quarter of the
// height above and an eighth below. A box of 320 by 160 gives x from 20 to 300 and y from 40 to
// 140, counted from its corner. Without the box the rectangle is empty.
KepRect CKepPrintFormatPage::PreviewRect() const
{
    CVrxTraceScope trace(kFileId, 25);
    const QWidget* group = GetDlgItem(kPreview);
    if (group == nullptr)
        return {};
    const QRect area = group->geometry();
    const int d = area.width() / 16;
    return {area.left() + d, area.top() + area.height() / 4, area.left() + area.width() - d,
            area.top() + area.height() - area.height() / 8};
}

void CKepPrintFormatPage::PaintPreview(QPainter& painter, const QPoint& origin)
{
    CVrxTraceScope trace(kFileId, 14);
    if (GetDlgItem(kPreview) == nullptr || shown_ == 0)
        return;
    const KepRect rect = PreviewRect();
    KepPainterDC dc(painter);
    // The rectangle is in the page's coordinates while the painter works in the pane's. Shifting
    // by the origin turns page x 120 into 20 for an origin of 100. The fill below, which bypasses
    // the DC, subtracts the origin itself.
    dc.SetViewportOrg(-origin.x(), -origin.y());
    // An element for which DrawSample answers false gets a plain button-face area instead of a
    // sample.
    if (!settings_->DrawSample(dc, rect, shown_))
        painter.fillRect(QRect(rect.left - origin.x(), rect.top - origin.y(), rect.Width(), rect.Height()),
                         ToQColor(KepGetSysColor(COLOR_BTNFACE)));
}

// The element values are already in the settings, since each change was stored when it was made.
// Only the colour printing tick is read once more before the command is posted. An unmodified page
// posts nothing.
void CKepPrintFormatPage::OnOK()
{
    CVrxTraceScope trace(kFileId, 15);
    if (!IsModified())
        return;
    settings_->SetColorPrinting(IsChecked(GetDlgItem(kColorPrinting)));
    if (CKepApp* app = KepGetApp())
        app->PostAppCommand(kApplyCommand, false);
}
