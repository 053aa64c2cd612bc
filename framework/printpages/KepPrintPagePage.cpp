/*
 * Sets the margins, mirrored binding and footer fields of a report's page and shows the printer's
 * orientation, paper and tray. Changes go straight into settings_, though a margin waits until the
 * editing of its box ends. The printer limits the margins: ClampToPrinter cuts them to what its
 * page allows, and LoadControls shows the result. loading_ keeps OnCommand from taking values
 * filled in by code for the user's. An orientation change reaches the printer at once, so
 * committedLandscape_ keeps the last accepted one for OnCancel, while OnOK posts the apply
 * command.
 */
#include "framework/printpages/KepPrintPagePage.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/app/KepAppPrinter.h"
#include "framework/controls/VrxEditCtrl.h"
#include "framework/settings/KepPageSettings.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepDC.h"
#include "platform/ui/KepDispatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace {

constexpr uint16_t kFileId = 1127;
// A typed margin below 5 is raised to 5; a box left empty counts as 25. The upper limit comes from
// the printer.
constexpr int kMinMargin = 5;
constexpr int kEmptyMargin = 25;

// Indexed by paper number less one, so the order is fixed: number 9 is entry 8, A4. PaperSizeText
// checks the number against the 25 entries, and both must change together.
constexpr const char* kPaperSizes[] = {
    "Letter", "Letter Small", "Tabloid", "Ledger", "Legal", "Statement", "Executive", "A3", "A4",
    "A4 Small", "A5", "B4", "B5", "Folio", "Quarto", "10x14in", "11x17in", "Note", "Env #9",
    "Env #10", "Env #11", "Env #12", "Env #14", "C Sheet", "D Sheet"};
constexpr const char* kPaperTrays[] = {"Main Tray", "Lower Tray", "Middle Tray", "Manual Feed", "Envelope",
                                       "Env Manual", "Automatic", "Tractor Feed", "Large Fmt", "Small Fmt",
                                       "Large Cap", "", "", "Cassette", "Form Source"};

QString Text(const std::string& cp1252)
{
    CVrxTraceScope trace(kFileId, 2);
    return QString::fromStdString(Cp1252ToUtf8(cp1252));
}

// Handles labels and edit boxes alike and ignores a missing item, so callers can pass the result
// of GetDlgItem unchecked.
void SetItemText(QWidget* item, const std::string& text)
{
    CVrxTraceScope trace(kFileId, 3);
    if (auto* label = qobject_cast<QLabel*>(item))
        label->setText(Text(text));
    else if (auto* edit = qobject_cast<QLineEdit*>(item))
        edit->setText(Text(text));
}

std::string ItemText(QWidget* item)
{
    CVrxTraceScope trace(kFileId, 4);
    auto* edit = qobject_cast<QLineEdit*>(item);
    return edit != nullptr ? Utf8ToCp1252(edit->text().trimmed().toStdString()) : std::string();
}

void Check(QWidget* item, bool on)
{
    CVrxTraceScope trace(kFileId, 5);
    if (auto* box = qobject_cast<QCheckBox*>(item))
        box->setChecked(on);
}

bool IsChecked(QWidget* item)
{
    CVrxTraceScope trace(kFileId, 6);
    auto* box = qobject_cast<QCheckBox*>(item);
    return box != nullptr && box->isChecked();
}

void Enable(QWidget* item, bool on)
{
    CVrxTraceScope trace(kFileId, 7);
    if (item != nullptr)
        item->setEnabled(on);
}

} // namespace

CKepPrintPagePage::CKepPrintPagePage(CKepPageSettings* settings, uint16_t reportType, bool isProtected,
                                     uint16_t helpId)
    : CKepPropertyPage(kDialogId, helpId), settings_(settings), reportType_(reportType), protected_(isProtected)
{
}

// Locked footers need both a report type with fixed footers and a protected page. They are then
// always on, whatever settings_->footer says.
bool CKepPrintPagePage::AreFootersLocked() const
{
    CVrxTraceScope trace(kFileId, 8);
    return settings_->UsesFixedFooters() && protected_;
}

std::string CKepPrintPagePage::OrientationText(int orientation)
{
    CVrxTraceScope trace(kFileId, 9);
    return orientation == 1 ? "Portrait" : orientation == 2 ? "Landscape" : "Unknown";
}

// Numbers 1 to 25 have names. From 26 to 118 the text is made from the dimensions, which come in
// tenths of a millimetre: length 2970 and width 2100 give "297 x 210 mm". The division drops
// fractions, so 2794 shows as 279.
std::string CKepPrintPagePage::PaperSizeText(int size, int length, int width)
{
    CVrxTraceScope trace(kFileId, 10);
    if (size >= 1 && size <= 25)
        return kPaperSizes[size - 1];
    if (size >= 26 && size <= 118)
        return std::to_string(length / 10) + " x " + std::to_string(width / 10) + " mm";
    return "Unknown";
}

std::string CKepPrintPagePage::PaperTrayText(int tray)
{
    CVrxTraceScope trace(kFileId, 11);
    // A blank entry in the table is answered like a number out of range, so that the label never
    // stays empty.
    if (tray >= 1 && tray <= 15 && kPaperTrays[tray - 1][0] != '\0')
        return kPaperTrays[tray - 1];
    return "Unknown";
}

// The form's margin box becomes the framework's digit-only edit box of two characters, in its
// place and under its id: it selects its number when it gets the focus, so typing replaces it.
// An empty margin is allowed while typing and counts as 25.
CVrxEditCtrl* CKepPrintPagePage::MarginEdit(int id)
{
    CVrxTraceScope trace(kFileId, 12);
    QWidget* item = GetDlgItem(id);
    // A box that was already replaced is returned as it is, so calling this again for the same id
    // makes no second one.
    if (auto* edit = dynamic_cast<CVrxEditCtrl*>(item))
        return edit;
    if (item == nullptr)
        return nullptr;
    auto* edit = new CVrxEditCtrl(item->parentWidget());
    edit->SetFilter(false, true, "", "");
    // Two digits allow 99 at most, which is why ClampMargins never lets a limit go above 99.
    edit->setMaxLength(2);
    if (const auto* old = qobject_cast<QLineEdit*>(item))
        edit->setAlignment(old->alignment());
    KepReplaceDlgItem(this, id, edit);
    return edit;
}

bool CKepPrintPagePage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepPropertyPage::OnInitDialog();
    if (auto* bind = qobject_cast<QComboBox*>(GetDlgItem(kBind))) {
        bind->addItem(QStringLiteral(" Left"));
        bind->addItem(QStringLiteral(" Top"));
    }
    for (const int id : {kMarginLeft, kMarginTop, kMarginRight, kMarginBottom}) {
        if (auto* edit = MarginEdit(id)) {
            // textEdited comes from typing only, not from setText, while editingFinished also
            // comes when a box is left untouched. Noting the typed box lets OnMarginEdited tell a
            // real edit from a mere change of focus.
            QObject::connect(edit, &QLineEdit::textEdited, edit, [this, id] { editedMargin_ = id; });
            QObject::connect(edit, &QLineEdit::editingFinished, edit, [this, id] { OnMarginEdited(id); });
        }
    }
    for (const int id : {kFooterLeft, kFooterCentre, kFooterRight}) {
        auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id));
        if (combo == nullptr)
            continue;
        // Each entry carries its footer code as data, with 0 for none. The settings hold codes and
        // not rows, so LoadControls finds the row by its code.
        combo->addItem(QStringLiteral(" (none)"), 0);
        for (int n = 0; n < settings_->CountFooterItems(); ++n) {
            std::string name;
            const uint16_t code = settings_->GetFooterItem(n, &name);
            combo->addItem(Text(" " + name), int(code));
        }
    }
    // The orientation to go back to on Cancel is noted before the user can change anything. The
    // margins are then cut to the printer's limits before LoadControls, so that the boxes show
    // values the printer can keep.
    committedLandscape_ = settings_->landscape;
    ClampToPrinter();
    LoadControls();
    ShowPrinterInfo();
    UpdateMarginLabels();
    UpdateFooterEnabling();
    return true;
}

// Keeps the limits for later typing and cuts margins above them. With a horizontal limit of 40, a
// left margin of 45 becomes 40 and the answer is true; a limit of 120 is kept as 99. Smaller
// margins are not raised. The answer tells the caller whether the boxes need to be loaded again.
bool CKepPrintPagePage::ClampMargins(int maxHorizontal, int maxVertical)
{
    CVrxTraceScope trace(kFileId, 13);
    maxHorizontal_ = std::min(99, maxHorizontal);
    maxVertical_ = std::min(99, maxVertical);
    bool changed = false;
    for (int32_t* margin : {&settings_->marginLeft, &settings_->marginRight}) {
        if (*margin > maxHorizontal_) {
            *margin = maxHorizontal_;
            changed = true;
        }
    }
    for (int32_t* margin : {&settings_->marginTop, &settings_->marginBottom}) {
        if (*margin > maxVertical_) {
            *margin = maxVertical_;
            changed = true;
        }
    }
    return changed;
}

bool CKepPrintPagePage::ClampToPrinter()
{
    CVrxTraceScope trace(kFileId, 14);
    // Measured on the printer's page without opening a print job, which would print a blank page.
    CKepApp* app = KepGetApp();
    KepPrinterMetrics printer {};
    // With no application or no printable area to measure, only the two-digit limit of 99 applies.
    if (app == nullptr || !app->GetPrinter().GetPrintableArea(printer.printableWidth, printer.printableHeight,
                                                                printer.pixelsPerInchX, printer.pixelsPerInchY))
        return ClampMargins(99, 99);
    int horizontal = 99;
    int vertical = 99;
    KepGetMaxMargins(horizontal, vertical, printer);
    return ClampMargins(horizontal, vertical);
}

void CKepPrintPagePage::LoadControls()
{
    CVrxTraceScope trace(kFileId, 15);
    loading_ = true;
    SetItemText(GetDlgItem(kMarginLeft), std::to_string(settings_->marginLeft));
    SetItemText(GetDlgItem(kMarginTop), std::to_string(settings_->marginTop));
    SetItemText(GetDlgItem(kMarginRight), std::to_string(settings_->marginRight));
    SetItemText(GetDlgItem(kMarginBottom), std::to_string(settings_->marginBottom));
    Check(GetDlgItem(kMirror), settings_->mirror);
    // Row 0 binds at the left and row 1 at the top; OnCommand reads the rows the same way.
    if (auto* bind = qobject_cast<QComboBox*>(GetDlgItem(kBind)))
        bind->setCurrentIndex(settings_->mirrorLeft ? 0 : 1);
    const bool locked = AreFootersLocked();
    // Locked footers show the box ticked without changing settings_->footer.
    Check(GetDlgItem(kShowFooter), locked || settings_->footer);
    Check(GetDlgItem(kLineAbove), settings_->lineAbove);
    const int combos[3] = {kFooterLeft, kFooterCentre, kFooterRight};
    for (int i = 0; i < 3; ++i) {
        // The two flags pick the left and the right field, and neither means the centre. A code
        // that is not in the list selects no row.
        if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(combos[i])))
            combo->setCurrentIndex(combo->findData(int(settings_->GetFooter(locked, i == 0, i == 2))));
    }
    // The boxes now show the stored margins, so an edit noted earlier no longer counts.
    editedMargin_ = 0;
    loading_ = false;
}

// The values start at 0, which all three texts show as "Unknown"; they stay so when there is no
// application to ask.
void CKepPrintPagePage::ShowPrinterInfo()
{
    CVrxTraceScope trace(kFileId, 16);
    int16_t orientation = 0;
    int16_t size = 0;
    int16_t tray = 0;
    int16_t length = 0;
    int16_t width = 0;
    if (CKepApp* app = KepGetApp())
        app->GetPrinter().GetPaperSettings(orientation, size, tray, length, width);
    SetItemText(GetDlgItem(kOrientation), OrientationText(orientation));
    SetItemText(GetDlgItem(kPaperSize), PaperSizeText(size, length, width));
    SetItemText(GetDlgItem(kPaperTray), PaperTrayText(tray));
}

// Only the pair of margins at the bound edge is renamed. Binding at the left makes Left and Right
// into Inside and Outside, for the footer fields too; binding at the top renames Top and Bottom
// and leaves the footer labels alone. Without mirroring the plain names return and the binding
// choice is disabled.
void CKepPrintPagePage::UpdateMarginLabels()
{
    CVrxTraceScope trace(kFileId, 17);
    const bool inside = settings_->mirror && settings_->mirrorLeft;
    const bool outsideTop = settings_->mirror && !settings_->mirrorLeft;
    SetItemText(GetDlgItem(kLeftLabel), std::string(inside ? "Inside" : "Left") + " :");
    SetItemText(GetDlgItem(kFooterLeftLabel), std::string(inside ? "Inside" : "Left") + " :");
    SetItemText(GetDlgItem(kRightLabel), std::string(inside ? "Outside" : "Right") + " :");
    SetItemText(GetDlgItem(kFooterRightLabel), std::string(inside ? "Outside" : "Right") + " :");
    SetItemText(GetDlgItem(kTopLabel), std::string(outsideTop ? "Inside" : "Top") + " :");
    SetItemText(GetDlgItem(kBottomLabel), std::string(outsideTop ? "Outside" : "Bottom") + " :");
    Enable(GetDlgItem(kBind), settings_->mirror);
    Enable(GetDlgItem(kBindLabel), settings_->mirror);
}

// Locked footers disable the tick box and the three fields, but the line above and the labels stay
// enabled. Otherwise all of them follow the footer tick.
void CKepPrintPagePage::UpdateFooterEnabling()
{
    CVrxTraceScope trace(kFileId, 18);
    const bool locked = AreFootersLocked();
    const bool on = locked || settings_->footer;
    Enable(GetDlgItem(kShowFooter), !locked);
    for (const int id : {kFooterLeft, kFooterCentre, kFooterRight})
        Enable(GetDlgItem(id), on && !locked);
    for (const int id : {kLineAbove, kFooterLeftLabel, kFooterCentreLabel, kFooterRightLabel})
        Enable(GetDlgItem(id), on);
}

void CKepPrintPagePage::OnMarginEdited(int id)
{
    CVrxTraceScope trace(kFileId, 19);
    // Leaving a box without typing ends here, so it does not mark the page modified. Clearing the
    // note also makes Enter followed by a change of focus store the margin once.
    if (editedMargin_ != id)
        return;
    editedMargin_ = 0;
    const std::string text = ItemText(GetDlgItem(id));
    const int typed = text.empty() ? kEmptyMargin : std::atoi(text.c_str());
    const bool horizontal = id == kMarginLeft || id == kMarginRight;
    // With a limit of 40, typing 3 gives 5, 60 gives 40 and an empty box gives 25. The box is
    // rewritten only when its text does not already stand for the stored value.
    const int value = std::clamp(typed, kMinMargin, horizontal ? maxHorizontal_ : maxVertical_);
    if (value != typed || text.empty())
        SetItemText(GetDlgItem(id), std::to_string(value));
    int32_t& margin = id == kMarginLeft    ? settings_->marginLeft
                      : id == kMarginRight ? settings_->marginRight
                      : id == kMarginTop   ? settings_->marginTop
                                           : settings_->marginBottom;
    margin = value;
    SetModified(true);
}

void CKepPrintPagePage::RunPrintSetup()
{
    CVrxTraceScope trace(kFileId, 20);
    CKepApp* app = KepGetApp();
    if (app == nullptr)
        return;
    int16_t before[5] = {};
    int16_t after[5] = {};
    CKepAppPrinter& printer = app->GetPrinter();
    printer.GetPaperSettings(before[0], before[1], before[2], before[3], before[4]);
    app->ShowPrintSetup(this);
    printer.GetPaperSettings(after[0], after[1], after[2], after[3], after[4]);
    // The tray alone does not change the page.
    if (before[0] != after[0] || before[1] != after[1] || before[3] != after[3] || before[4] != after[4]) {
        printerChanged_ = true;
        settings_->landscape = printer.IsLandscape();
        ShowPrinterInfo();
        if (ClampToPrinter())
            LoadControls();
    }
    SetModified(true);
}

void CKepPrintPagePage::OnReset()
{
    CVrxTraceScope trace(kFileId, 21);
    settings_->ResetDefaults();
    // Here the settings lead and the printer follows, the reverse of RunPrintSetup. The printer
    // must be turned before ClampToPrinter, which would otherwise measure the page in the old
    // orientation. printerChanged_ lets OnCancel turn it back.
    if (CKepApp* app = KepGetApp(); app != nullptr && app->GetPrinter().IsLandscape() != settings_->landscape) {
        printerChanged_ = true;
        app->SetPrintOrientation(settings_->landscape);
    }
    ClampToPrinter();
    SetModified(true);
    LoadControls();
    ShowPrinterInfo();
    UpdateMarginLabels();
    UpdateFooterEnabling();
}

bool CKepPrintPagePage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 22);
    if (loading_)
        return CKepPropertyPage::OnCommand(id, code, lParam);
    if (code == BN_CLICKED) {
        switch (id) {
        case kMirror:
            settings_->mirror = IsChecked(GetDlgItem(kMirror));
            UpdateMarginLabels();
            SetModified(true);
            return true;
        case kShowFooter:
            settings_->footer = IsChecked(GetDlgItem(kShowFooter));
            UpdateFooterEnabling();
            SetModified(true);
            return true;
        case kLineAbove:
            settings_->lineAbove = IsChecked(GetDlgItem(kLineAbove));
            SetModified(true);
            return true;
        case kPrintSetup:
            RunPrintSetup();
            return true;
        case kReset:
            OnReset();
            return true;
        default:
            break;
        }
    }
    if (code == CBN_SELCHANGE) {
        auto* combo = qobject_cast<QComboBox*>(GetDlgItem(id));
        if (id == kBind && combo != nullptr) {
            settings_->mirrorLeft = combo->currentIndex() == 0;
            UpdateMarginLabels();
            SetModified(true);
            return true;
        }
        if ((id == kFooterLeft || id == kFooterCentre || id == kFooterRight) && combo != nullptr) {
            // An entry without data, or no selected entry, is stored as 0, the code of "(none)".
            const uint16_t field = uint16_t(combo->currentData().isValid() ? combo->currentData().toInt() : 0);
            (id == kFooterLeft ? settings_->footerLeft : id == kFooterCentre ? settings_->footerCentre
                                                                             : settings_->footerRight) = field;
            SetModified(true);
            return true;
        }
    }
    return CKepPropertyPage::OnCommand(id, code, lParam);
}

void CKepPrintPagePage::OnOK()
{
    CVrxTraceScope trace(kFileId, 23);
    if (IsModified()) {
        if (CKepApp* app = KepGetApp())
            app->PostAppCommand(kApplyCommand, false);
    }
    // The printer's present orientation is now the accepted one. A later OnCancel does nothing
    // unless the printer is changed again, and then returns to this orientation.
    printerChanged_ = false;
    committedLandscape_ = settings_->landscape;
}

void CKepPrintPagePage::OnCancel()
{
    CVrxTraceScope trace(kFileId, 24);
    // The orientation is set only if this page changed the printer since the last OnOK; otherwise
    // the printer is left alone.
    if (!printerChanged_)
        return;
    if (CKepApp* app = KepGetApp())
        app->SetPrintOrientation(committedLandscape_);
}
