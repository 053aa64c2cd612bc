/*
 * Lets the user edit the fonts, colours and images of display elements, with a live preview. The
 * element list sets current_, ShowElement loads that element into the controls, and StoreElement
 * writes the controls back. Edits go straight into the settings object the page was given, so the
 * preview reads them from there and OnOK only has to announce them. StoreElement does nothing
 * unless the page is marked modified, and it must run while current_ still names the element on
 * show.
 */
#include "framework/controls/KepDisplayPage.h"

#include "framework/controls/KepColourEntries.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/drawing/KepWindowHelpers.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepSettingsHooks.h"
#include "framework/windows/KepColorDialog.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepPaintPane.h"
#include "platform/ui/KepSheetWnd.h"
#include "platform/ui/VrxApp.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSignalBlocker>

namespace {
constexpr uint16_t kFileId = 1017;
constexpr uint32_t kStringNone = 6144;
// A bit of kindAndFields: with it set, ShowColors offers the entry for no colour at the top of the
// list.
constexpr uint32_t kNoColorAllowed = 0x40;
constexpr int kStandardColors = 16;
// These three fontSource values do not lead to another display element; ShowElement then has no
// face to show and leaves bold and italic unchecked.
constexpr uint16_t kNoLink = 0;
constexpr uint16_t kUiFontLink = 0xFFFF;
constexpr uint16_t kFixedFontLink = 0xFFFE;

QString ToQt(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 5);
    return QString::fromStdString(Cp1252ToUtf8(text));
}

// The value is widened to a signed 64-bit number, so 0xFFFFFFFF is kept as 4294967295 and not as
// -1. Searches with findData must build their key here too, so that it has the same form as the
// stored data.
QVariant Data(uint32_t value)
{
    CVrxTraceScope trace(kFileId, 6);
    return QVariant::fromValue<qlonglong>(value);
}

// The reverse of Data. An entry without data reads as 0.
uint32_t ItemColor(const QComboBox* combo, int index)
{
    CVrxTraceScope trace(kFileId, 7);
    return static_cast<uint32_t>(combo->itemData(index).toLongLong());
}
} // namespace

// Only the pointer is kept, so edits change the caller's object. It may be null: the page then
// lists no elements.
CKepDisplayPage::CKepDisplayPage(CKepDisplaySettings* settings)
    : CKepPropertyPage(kDialogId, 0)
    , settings_(settings)
{
}

// Null when the item is absent or is not a combo box, so callers test the result.
QComboBox* CKepDisplayPage::Combo(int id) const
{
    CVrxTraceScope trace(kFileId, 8);
    return qobject_cast<QComboBox*>(GetDlgItem(id));
}

bool CKepDisplayPage::Checked(int id) const
{
    CVrxTraceScope trace(kFileId, 9);
    const auto* box = qobject_cast<QAbstractButton*>(GetDlgItem(id));
    return box != nullptr && box->isChecked();
}

void CKepDisplayPage::SetChecked(int id, bool on)
{
    CVrxTraceScope trace(kFileId, 10);
    if (auto* box = qobject_cast<QAbstractButton*>(GetDlgItem(id)))
        box->setChecked(on);
}

void CKepDisplayPage::Enable(int id, bool on)
{
    CVrxTraceScope trace(kFileId, 11);
    if (QWidget* item = GetDlgItem(id))
        item->setEnabled(on);
}

CKepDisplayElement* CKepDisplayPage::CurrentElement() const
{
    CVrxTraceScope trace(kFileId, 12);
    return settings_ != nullptr ? settings_->GetElement(current_) : nullptr;
}

const KepDisplayElementDef* CKepDisplayPage::CurrentDef() const
{
    CVrxTraceScope trace(kFileId, 13);
    return CKepDisplaySettings::GetElementDef(current_);
}

bool CKepDisplayPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepPropertyPage::OnInitDialog();
    if (auto* heading = qobject_cast<QLabel*>(GetDlgItem(kHeading))) {
        const KepColor color = CKepThemeXP().GetGroupTextColor();
        QPalette palette = heading->palette();
        palette.setColor(QPalette::WindowText, QColor(int(KepRed(color)), int(KepGreen(color)), int(KepBlue(color))));
        heading->setPalette(palette);
    }
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(kElements));
    if (list != nullptr && settings_ != nullptr) {
        // Signals are held back while the list fills, so no selection is reported before current_
        // and the controls are ready.
        const QSignalBlocker quiet(list);
        // Sorting makes the row differ from the element's index, so each item carries its id as
        // data and a row number must not be used to look up an element.
        list->setSortingEnabled(true);
        for (int i = 0; i < CKepDisplaySettings::GetElementCount(); ++i) {
            const uint16_t id = CKepDisplaySettings::GetElementIdAt(i);
            auto* item = new QListWidgetItem(ToQt(" " + CKepDisplaySettings::GetElementName(id)));
            item->setData(Qt::UserRole, Data(id));
            list->addItem(item);
        }
    }
    if (QComboBox* images = Combo(kImage)) {
        const KepSettingsHooks& hooks = KepGetSettingsHooks();
        // Images of kind 1 are listed ahead of those of kind 0. The id goes into the item data,
        // because StoreElement saves the id and not the row.
        for (int kind : {1, 0}) {
            const int count = hooks.imageCount(kind);
            for (int i = 0; i < count; ++i) {
                const uint16_t id = hooks.imageIdAt(kind, i);
                // Descriptions are short labels: at most 19 characters.
                images->addItem(ToQt(" " + hooks.imageDescription(id).substr(0, 19)), Data(id));
            }
        }
    }
    FillFontCombo(Combo(kFace), true, 0);
    if (QComboBox* colors = Combo(kColor)) {
        KepDrawColourEntries(colors);
        // The standard colours fill 16 consecutive rows, which ShowColors relies on when it
        // computes where a custom colour goes. The text is blank because the entries paint their
        // own colour.
        for (int i = 0; i < kStandardColors; ++i)
            colors->addItem(" ", Data(GetStandardColor(i)));
    }
    if (const QWidget* group = GetDlgItem(kPreviewGroup)) {
        const QRect g = group->geometry();
        const int width = g.width();
        const int height = g.height();
        // The preview is inset by a sixteenth of the width at each side, a quarter of the height
        // at the top and an eighth at the bottom. A group at (100, 200) of 320 by 160 gives left
        // 120, top 240, right 400 and bottom 340.
        preview_ = {g.left() + width / 16, g.top() + height / 4, g.left() + width - width / 16,
                    g.top() + height - height / 8};
        // Above the group box, so that the box's frame shades none of the colours shown.
        new KepPaintPane(this, QRect(preview_.left, preview_.top, preview_.Width(), preview_.Height()),
                         [this](QPainter& painter, const QPoint& origin) {
                             if (current_ == 0)
                                 return;
                             KepPainterDC dc(painter);
                             // DrawPreview works in page coordinates while the painter starts at
                             // the pane's corner. With an origin of (120, 240) the shift is (-120,
                             // -240), so that page point lands at (0, 0).
                             dc.SetViewportOrg(-origin.x(), -origin.y());
                             DrawPreview(dc);
                         });
    }
    if (list != nullptr && list->count() > 0) {
        const QSignalBlocker quiet(list);
        list->setCurrentRow(0);
        // Signals are blocked here, so current_ is set and ShowElement called by hand for the
        // first row.
        current_ = static_cast<uint16_t>(list->item(0)->data(Qt::UserRole).toLongLong());
        ShowElement(current_);
        list->setFocus();
    }
    update();
    return false;
}

// Loads one element into the controls without changing the element. The definition's field bits
// decide which controls are visible and enabled, and the element supplies the values. An id
// without a definition or an element asserts and leaves the controls as they were.
void CKepDisplayPage::ShowElement(uint16_t id)
{
    CVrxTraceScope trace(kFileId, 2);
    const KepDisplayElementDef* def = CKepDisplaySettings::GetElementDef(id);
    const CKepDisplayElement* element = settings_ != nullptr ? settings_->GetElement(id) : nullptr;
    if (def == nullptr || element == nullptr) {
        AssertFail(155);
        return;
    }
    const uint32_t fields = def->kindAndFields;
    const bool text = (fields & kKepElementText) != 0;
    // Text elements use the font controls and other elements the image controls; one group is
    // hidden whenever the other is shown.
    for (int item : {kFace, kFaceLabel, kBold, kItalic, k3D}) {
        if (QWidget* widget = GetDlgItem(item))
            widget->setVisible(text);
    }
    for (int item : {kImage, kImageLabel, kUseImage}) {
        if (QWidget* widget = GetDlgItem(item))
            widget->setVisible(!text);
    }
    bool colorAvailable = false;
    if (!text) {
        const bool mayHaveImage = (fields & kKepElementImage) != 0;
        // Image id 0 means that the element has no image.
        const bool useImage = mayHaveImage && element->GetImage() != 0;
        SetChecked(kUseImage, useImage);
        Enable(kUseImage, mayHaveImage);
        if (QComboBox* images = Combo(kImage)) {
            if (useImage) {
                // A stored image that is not in the list shows as the first row; the element keeps
                // its own id until the controls are stored.
                if (!ComboBoxSelectByData(images, element->GetImage()) && images->count() > 0)
                    images->setCurrentIndex(0);
            } else {
                images->setCurrentIndex(-1);
            }
        }
        Enable(kImage, useImage);
        Enable(kImageLabel, useImage);
        colorAvailable = !useImage;
    } else {
        // An element with its own face shows that face. Otherwise, when fontSource names another
        // element, say 12, the face, bold and italic of element 12 are shown but disabled, since
        // they cannot be changed from here.
        const bool ownFace = (fields & kKepElementFace) != 0;
        const CKepDisplayElement* shown = nullptr;
        if (ownFace)
            shown = element;
        else if (def->fontSource != kNoLink && def->fontSource != kUiFontLink && def->fontSource != kFixedFontLink)
            shown = settings_->GetElement(def->fontSource);
        // The program's own element faces stand in for fonts the system lacks; listing the face
        // keeps it from being stored empty when another property changes.
        SelectFontComboFace(Combo(kFace), shown != nullptr ? ToQt(shown->GetFace()) : QString());
        SetChecked(kBold, shown != nullptr && shown->IsBold());
        SetChecked(kItalic, shown != nullptr && shown->IsItalic());
        Enable(kFace, ownFace);
        Enable(kFaceLabel, ownFace);
        Enable(kBold, ownFace && (fields & kKepElementBold) != 0);
        Enable(kItalic, ownFace && (fields & kKepElementItalic) != 0);
        const bool effect = (fields & kKepElement3D) != 0;
        Enable(k3D, effect);
        // The 3D effect comes from the element itself, even when its font is taken from another
        // one.
        SetChecked(k3D, effect && element->Is3D());
        colorAvailable = (fields & kKepElementColor) != 0;
    }
    ShowColors(*def, *element, colorAvailable);
}

// Keeps the colour list in a fixed order: an optional entry for no colour, the 16 standard
// colours, then at most one custom colour. Rows are added or removed to suit the element before
// its colour is selected.
void CKepDisplayPage::ShowColors(const KepDisplayElementDef& def, const CKepDisplayElement& element, bool available)
{
    CVrxTraceScope trace(kFileId, 14);
    QComboBox* colors = Combo(kColor);
    if (colors == nullptr)
        return;
    const bool noneAllowed = (def.kindAndFields & kNoColorAllowed) != 0;
    const bool hasNone = colors->count() > 0 && ItemColor(colors, 0) == kNoColor;
    if (noneAllowed && !hasNone)
        colors->insertItem(0, " " + ToQt(KepLoadString(kStringNone)), Data(kNoColor));
    else if (!noneAllowed && hasNone)
        colors->removeItem(0);
    // Computed after the first entry has been added or removed, so it is the row right behind the
    // standard colours: 17 with the entry for no colour, 16 without. A count of 18 in the first
    // case means that a custom colour stands at row 17.
    const int standardEnd = (noneAllowed ? 1 : 0) + kStandardColors;
    const bool hasCustom = colors->count() > standardEnd;
    if (available) {
        const int found = colors->findData(Data(element.GetColor()));
        // A match at standardEnd itself is the custom row left from earlier, so it takes the other
        // branch and is reused rather than removed.
        if (found >= 0 && found < standardEnd) {
            if (hasCustom)
                colors->removeItem(standardEnd);
            colors->setCurrentIndex(found);
        } else {
            if (!hasCustom)
                colors->addItem(" ");
            colors->setItemData(standardEnd, Data(element.GetColor()));
            colors->setCurrentIndex(standardEnd);
        }
    } else {
        colors->setCurrentIndex(-1);
    }
    Enable(kColor, available);
    Enable(kColorLabel, available);
    Enable(kCustom, available);
}

// Copies the controls into the current element. Properties that the element's field bits do not
// grant are written as empty, false or 0, whatever the controls show.
void CKepDisplayPage::StoreElement()
{
    CVrxTraceScope trace(kFileId, 3);
    if (!IsModified())
        return;
    CKepDisplayElement* element = CurrentElement();
    const KepDisplayElementDef* def = CurrentDef();
    if (element == nullptr || def == nullptr) {
        AssertFail(155);
        return;
    }
    const uint32_t fields = def->kindAndFields;
    if ((fields & kKepElementFace) != 0) {
        const QComboBox* faces = Combo(kFace);
        std::string face = faces != nullptr ? Utf8ToCp1252(faces->currentText().toStdString()) : std::string();
        // One leading blank is not part of the face name: " Serif" is stored as "Serif".
        if (!face.empty() && face.front() == ' ')
            face.erase(0, 1);
        element->SetFace(face);
        element->SetBold(Checked(kBold));
        element->SetItalic(Checked(kItalic));
    } else {
        // The controls may be showing another element's font here; storing an empty face keeps
        // that font from being copied into this element.
        element->SetFace("");
        element->SetBold(false);
        element->SetItalic(false);
    }
    element->Set3D((fields & kKepElement3D) != 0 && Checked(k3D));
    // Image and colour exclude each other: storing one sets the other to 0.
    if ((fields & kKepElementImage) != 0 && Checked(kUseImage)) {
        element->SetImage(static_cast<uint16_t>(ComboBoxGetSelData(Combo(kImage), 0)));
        element->SetColor(0);
    } else {
        element->SetColor((fields & kKepElementColor) != 0 ? static_cast<uint32_t>(ComboBoxGetSelData(Combo(kColor), 0)) : 0);
        element->SetImage(0);
    }
}

void CKepDisplayPage::Changed(bool showAgain)
{
    CVrxTraceScope trace(kFileId, 15);
    update();
    if (showAgain)
        ShowElement(current_);
    SetModified(true);
}

void CKepDisplayPage::OnElementChanged()
{
    CVrxTraceScope trace(kFileId, 16);
    // Must come before current_ changes, or the old element's control values would be written into
    // the newly selected one.
    StoreElement();
    update();
    const auto* list = qobject_cast<QListWidget*>(GetDlgItem(kElements));
    const QListWidgetItem* item = list != nullptr ? list->currentItem() : nullptr;
    if (item == nullptr)
        return;
    current_ = static_cast<uint16_t>(item->data(Qt::UserRole).toLongLong());
    ShowElement(current_);
}

// The colour passed in is the dialog's starting value; it is replaced only when the dialog ends
// with 1, so a cancelled choice leaves it alone.
bool CKepDisplayPage::ChooseColor(KepColor& color)
{
    CVrxTraceScope trace(kFileId, 17);
    CKepColorDialog dialog(&pageFont_, color, 0, GetSheetWnd());
    if (dialog.DoModal() != 1)
        return false;
    color = dialog.GetColor();
    return true;
}

void CKepDisplayPage::OnCustomColor()
{
    CVrxTraceScope trace(kFileId, 18);
    CKepDisplayElement* element = CurrentElement();
    if (element == nullptr)
        return;
    KepColor color = element->GetColor();
    if (!ChooseColor(color))
        return;
    // Written directly, because the colour list may have no row for it yet; ShowElement then adds
    // or updates the custom row.
    element->SetColor(color);
    update();
    ShowElement(current_);
    SetModified(true);
}

void CKepDisplayPage::OnUseImage()
{
    CVrxTraceScope trace(kFileId, 4);
    const QComboBox* colors = Combo(kColor);
    if (colors != nullptr && colors->count() > kStandardColors + 1)
        AssertFail(643);
    CKepDisplayElement* element = CurrentElement();
    const KepDisplayElementDef* def = CurrentDef();
    if (element == nullptr || def == nullptr)
        return;
    uint16_t image = 0;
    if (Checked(kUseImage))
        image = KepGetSettingsHooks().contextImage(def->imageContext);
    element->SetImage(image);
    // The default colour returns when the box is unchecked, and also when the context supplies no
    // image. In that second case showing the element again clears the check box.
    element->SetColor(image != 0 ? 0 : def->defaultColor);
    Changed(true);
}

bool CKepDisplayPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 19);
    switch (id) {
    case kElements:
        if (code == LBN_SELCHANGE)
            OnElementChanged();
        return true;
    case kFace:
    case kImage:
    case kBold:
    case kItalic:
    case k3D:
        // Marked modified first, since StoreElement returns at once on an unmodified page and the
        // change would be lost.
        SetModified(true);
        StoreElement();
        update();
        return true;
    case kColor:
        SetModified(true);
        StoreElement();
        // Showing the element again tidies the list: picking a standard colour after a custom one
        // drops the custom row.
        Changed(true);
        return true;
    case kCustom:
        OnCustomColor();
        return true;
    case kUseImage:
        OnUseImage();
        return true;
    case kReset:
        // The element is reset without storing the controls first, and Changed then reloads them
        // from the new values.
        if (CKepDisplayElement* element = CurrentElement(); element != nullptr && CurrentDef() != nullptr)
            element->SetFromDef(*CurrentDef());
        Changed(true);
        return true;
    case kResetAll:
        if (settings_ != nullptr)
            settings_->ResetDefaults();
        Changed(true);
        return true;
    default:
        return CKepPropertyPage::OnCommand(id, code, lParam);
    }
}

void CKepDisplayPage::DrawPreview(KepDC& dc) const
{
    CVrxTraceScope trace(kFileId, 20);
    const KepDisplayElementDef* def = CurrentDef();
    const CKepDisplayElement* element = settings_ != nullptr ? settings_->GetElement(current_) : nullptr;
    if (def == nullptr || element == nullptr)
        return;
    // The colour scheme is asked of the sheet at each drawing, so the preview follows the sheet's
    // current answer.
    const auto scheme = static_cast<uint16_t>(const_cast<CKepDisplayPage*>(this)->SendToSheet(3, 0));
    const CKepDisplayElement* partner = def->partner != 0 ? settings_->GetElement(def->partner) : nullptr;
    const bool text = (def->kindAndFields & kKepElementText) != 0;
    // Text and background elements come in pairs. The text one is passed first whichever of the
    // two is selected, and a missing partner is passed as null.
    settings_->DrawSample(dc, preview_, current_, scheme, text ? element : partner, text ? partner : element);
}

void CKepDisplayPage::OnOK()
{
    CVrxTraceScope trace(kFileId, 22);
    CKepPropertyPage::OnOK();
    // The edits are already in the settings object, so an unmodified page has nothing to announce.
    if (!IsModified())
        return;
    // The application adopts the sheet's copy and tells every window.
    CVrxApp* app = VrxGetVrxApp();
    if (app != nullptr && app->GetMainWindow() != nullptr)
        KepSendCommand(app->GetMainWindow(), KEP_CMD_DISPLAY_APPLIED);
    SetModified(false);
}
