/*
 * Draws patterns of notes side by side on a grand staff, from positions that a layout object works
 * out in abstract steps and columns. Setters feed the layout, Refresh lays it out and finds the
 * staff centre, and OnSize derives the pixel measures from the control's height. OnDraw then
 * paints background, range band, staff, notes and labels in that order, each over the one before.
 * Vertical places are counted from middleC_ in half line spacings, positive downwards, so step 2
 * is one staff line below middle C.
 */
#include "music/tools/dialogs/RynPatternStaffCtrl.h"

#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/drawing/KepColors.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/staff/RynStaffDC.h"
#include "music/tools/dialogs/RynToolServices.h"
#include "platform/core/MulDiv.h"
#include "platform/ui/VrxApp.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2358;
constexpr uint32_t kGlyphIds[6] = {8966, 8960, 8961, 8965, 8962, 8963};
enum { kTreble, kBass, kHead, kSharp, kFlat, kNatural };
constexpr uint16_t kStaffBackground = 213;
constexpr uint16_t kStaffLines = 212;
constexpr int kSmoothItem = 215;
// The staff lines' names from the top of the treble staff down, then the bass staff's.
constexpr uint16_t kLineNames[10] = {6, 3, 12, 8, 5, 10, 6, 3, 12, 8};

using Layout = CRynPatternStaffLayout;

// Turns a number of staff steps into pixels, two steps to a line spacing. An odd step with an odd
// spacing has no exact half, so the result depends on how MulDiv rounds.
int Half(int spacing, int step) {
    CVrxTraceScope trace(kFileId, 4);
    return MulDiv(spacing, step, 2);
}
} // namespace

// The percentage is kept at 1 or more because OnSize divides by it.
CRynPatternStaffCtrl::CRynPatternStaffCtrl(int sizePercent, QWidget* parent)
    : CKepCtrl(parent), percent_(std::max(sizePercent, 1))
{
    CVrxTraceScope trace(kFileId, 5);
    for (size_t i = 0; i < glyphs_.size(); ++i)
        glyphs_[i].Load(kGlyphIds[i]);
    setFocusPolicy(Qt::NoFocus);
}

CRynPatternStaffCtrl::~CRynPatternStaffCtrl() = default;

// Small staffs are magnified more: spacings 1 to 7 give 3, since 15 / 7 + 1 is already 3, and 8 to
// 15 give 2. Outside 1 to 15, or with smoothing off, the factor is 1, and the range test also
// keeps 0 out of the division.
int CRynPatternStaffCtrl::SmoothingFactor(bool smooth, int spacing)
{
    CVrxTraceScope trace(kFileId, 6);
    if (!smooth || spacing < 1 || spacing > 15)
        return 1;
    return std::min(15 / spacing + 1, 3);
}

bool CRynPatternStaffCtrl::SetStaffMode(int rows, bool lineLabels)
{
    CVrxTraceScope trace(kFileId, 7);
    const bool ok = layout_.SetStaffMode(rows, lineLabels);
    Refresh();
    return ok;
}

// Passes the row to the layout with the user's current spelling and naming settings. Unlike
// SetStaffMode it does not call Refresh, so a caller can set several rows and refresh once after
// the last.
bool CRynPatternStaffCtrl::SetPattern(int row, int kind, int labelMode, const CRynPitchArray& pitches,
    uint16_t root, const CRynFormula* formula, KepColor colour, int reference, KepColor mismatch)
{
    CVrxTraceScope trace(kFileId, 8);
    return layout_.SetPattern(row, kind, labelMode, pitches, root, formula, colour, reference, mismatch,
        ryntools::Flats(), ryntools::NamingStyle());
}

void CRynPatternStaffCtrl::SetRangeBand(int low, int high, KepColor colour)
{
    CVrxTraceScope trace(kFileId, 9);
    bandLow_ = low;
    bandHigh_ = high;
    bandColour_ = colour;
    update();
}

// Rereads the spelling and naming settings, so it also serves after the user changes them. The
// centre is found last because it depends on both the finished layout and spacing_.
void CRynPatternStaffCtrl::Refresh()
{
    CVrxTraceScope trace(kFileId, 1);
    layout_.Layout(ryntools::Flats(), ryntools::NamingStyle());
    EnsureLayout();
    middleC_ = layout_.CalcStaffCentre(height(), spacing_);
    update();
}

void CRynPatternStaffCtrl::OnSize()
{
    CVrxTraceScope trace(kFileId, 2);
    // A height of 200 at 100 percent gives a spacing of 10, and at 50 percent a spacing of 20. The
    // lower limit of 1 keeps tiny controls from collapsing every line onto middle C.
    spacing_ = std::max(MulDiv(height(), 100, percent_) / 20, 1);
    // The sizes below are hundredths of the line spacing, rounded down: at spacing 10 the margin
    // is 12, the notehead 9 high and the accidental 14.
    margin_ = spacing_ * 125 / 100;
    head_ = Glyph(kHead).GetSizeForHeight(spacing_ * 95 / 100);
    accidental_ = Glyph(kSharp).GetSizeForHeight(spacing_ * 140 / 100);
    font_ = KepLogFont {};
    // A cell height, as the staff's label boxes are measured in line spacings.
    font_.height = spacing_ + 2;
    // The program's interface face.
    font_.faceName = CVrxApp::SetUiFaceName(nullptr);
    if (font_.faceName.empty())
        font_.faceName = "Sans";
    // The bold font is copied only after the height and face are settled, so the two differ in
    // weight alone.
    bold_ = font_;
    bold_.weight = 700;
    work_.Create(std::max(width() / 3, 1), std::max(height(), 1));
    middleC_ = layout_.CalcStaffCentre(height(), spacing_);
}

// Looks up the user's colour for a display element; the fallback serves when the application, its
// settings store or the display settings are absent.
KepColor CRynPatternStaffCtrl::ElementColor(uint16_t element, KepColor fallback) const
{
    CVrxTraceScope trace(kFileId, 10);
    if (CKepApp* app = KepGetApp())
        if (const CKepConfigManager* store = app->GetSettingsStore())
            if (const CKepDisplaySettings* display = store->GetDisplaySettings())
                return display->GetColor(element);
    return fallback;
}

// Gives the y of a notehead's centre. Even steps fall exactly on a line. Odd steps are measured as
// a positive distance on either side, so both sides round alike, and an even spacing adds one
// pixel: at spacing 10, step 3 is 16 below middleC_ and step -3 is 14 above.
int CRynPatternStaffCtrl::StepY(int step) const
{
    CVrxTraceScope trace(kFileId, 11);
    if (step % 2 == 0)
        return middleC_ + step * spacing_ / 2;
    const int y = step > 0 ? middleC_ + Half(spacing_, step) : middleC_ - Half(spacing_, -step);
    return y + (spacing_ % 2 == 0 ? 1 : 0);
}

void CRynPatternStaffCtrl::OnDraw(KepDC& dc)
{
    CVrxTraceScope trace(kFileId, 3);
    const KepRect client {0, 0, width(), height()};
    // The staff background as the user set it up: its colour, or its picture.
    CKepApp* app = KepGetApp();
    const CKepConfigManager* store = app != nullptr ? app->GetSettingsStore() : nullptr;
    const CKepDisplaySettings* display = store != nullptr ? store->GetDisplaySettings() : nullptr;
    const CKepDisplayElement* element = display != nullptr ? display->GetElement(kStaffBackground) : nullptr;
    if (element != nullptr)
        app->DrawElementBackground(dc, 0, 0, client, *element, false);
    else
        dc.FillSolidRect(client, 0xFFFFFF);
    // DrawToneLabels blanks its boxes with this colour, so it has to match the fill just drawn.
    const KepColor background = element != nullptr ? display->GetColor(kStaffBackground) : 0xFFFFFF;
    if (spacing_ <= 0)
        return;
    // The notes start 3.8 line spacings after the margin, which leaves the clefs their room: at
    // spacing 10 that is 12 + 38 = 50.
    const int x0 = margin_ + spacing_ * 380 / 100;
    const int areaEnd = client.right - margin_ - (layout_.HasLineLabels() ? margin_ : 0);
    // The band needs both ends and goes down before the staff, so lines and notes stay visible on
    // it. Each end is spelled first, as the spelling decides its staff step. The higher note has
    // the smaller y and so gives the top edge.
    if (bandLow_ != kNoNote && bandHigh_ != kNoNote) {
        const uint16_t flats = ryntools::Flats();
        const int high = Layout::StaffStep(SpellNote(bandHigh_ % 12 + 1, flats), bandHigh_ / 12);
        const int low = Layout::StaffStep(SpellNote(bandLow_ % 12 + 1, flats), bandLow_ / 12);
        dc.FillSolidRect({x0, middleC_ + Half(spacing_, high) - 1, areaEnd, middleC_ + Half(spacing_, low) + 2},
            bandColour_);
    }
    CRynStaffDC staff;
    const bool smooth = ryntools::GeneralItemOn(kSmoothItem);
    const int factor = SmoothingFactor(smooth, spacing_);
    staff.BeginMagnify(&dc, factor > 1 ? &work_ : nullptr, work_.Width(), work_.Height(), factor);
    const KepColor lines = ElementColor(kStaffLines, 0);
    DrawStaff(staff, lines);
    const int rows = layout_.GetRowCount();
    if (rows == 0)
        return;
    // The rows share the width left after the gaps between them: with x0 50, areaEnd 388, margin
    // 12 and two rows, each gets (388 - 12 - 50) / 2 = 163 pixels.
    const int columnWidth = (areaEnd - (rows - 1) * margin_ - x0) / rows;
    for (int i = 0; i < rows; ++i) {
        const Layout::Row& row = layout_.GetRow(i);
        if (row.items.empty())
            continue;
        const int c = row.largestColumn;
        // One layout column is at most half a line spacing wide and shrinks when the row has many
        // columns, but never below a pixel. With width 163, c 7 and spacing 10 it is min(20, 5) =
        // 5.
        const int unit = std::max(std::min(columnWidth / (c + 1), spacing_ / 2), 1);
        int origin = x0 + i * (margin_ + columnWidth) + columnWidth / 2 - unit * c / 2 - unit;
        int shift = 0;
        // A chord's labels stand beside its notes. The notes move left by half the shift and the
        // labels start a full shift further right, so the pair stays centred: a shift of 30 moves
        // them 15 each way.
        if (row.kind == Layout::kChord && !row.labels.empty()) {
            shift = unit * (row.largestLabelColumn / 2 + c / 2 + 4);
            origin -= shift / 2;
        }
        DrawNotes(staff, row, origin, unit, lines);
        DrawToneLabels(staff, row, origin + shift, unit, background, element);
    }
    staff.EndMagnify();
}

void CRynPatternStaffCtrl::DrawStaff(CRynStaffDC& dc, KepColor lines)
{
    CVrxTraceScope trace(kFileId, 12);
    const KepPen pen {PS_SOLID, 1, lines};
    const int right = width() - margin_ - (layout_.HasLineLabels() ? spacing_ : 0);
    int name = 0;
    for (int i = -5; i <= 5; ++i) {
        if (i == 0)
            continue;
        const int y = middleC_ + i * spacing_;
        dc.MoveTo(margin_, y);
        dc.LineToWithPen(right, y, pen);
        if (layout_.HasLineLabels()) {
            const KepLogFont old = dc.SelectFont(font_);
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(lines);
            KepRect box {right + spacing_ / 2, y - spacing_ + 1, width() - margin_ / 2, y + spacing_};
            dc.DrawText(GetNoteName(kLineNames[name]), box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            dc.SelectFont(old);
        }
        ++name;
    }
    dc.MoveTo(margin_, middleC_ - 5 * spacing_);
    dc.LineToWithPen(margin_, middleC_ + 5 * spacing_ + 1, pen);
    const KepPen oldPen = dc.SelectPen(pen);
    const KepBrush oldBrush = dc.SelectBrush(KepBrush::Solid(lines));
    const KepSize treble = Glyph(kTreble).GetSizeForHeight(spacing_ * 680 / 100);
    // Each clef is centred on the line it names: the treble clef on G, two lines above middle C,
    // and the bass clef on F, two lines below.
    dc.DrawGlyph(&Glyph(kTreble), margin_ + spacing_ / 2 + treble.cx / 2, middleC_ - 2 * spacing_, treble.cx,
        treble.cy);
    const KepSize bass = Glyph(kBass).GetSizeForHeight(spacing_ * 300 / 100);
    dc.DrawGlyph(&Glyph(kBass), margin_ + spacing_ / 2 + bass.cx / 2, middleC_ + 2 * spacing_, bass.cx, bass.cy);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
}

void CRynPatternStaffCtrl::DrawNotes(CRynStaffDC& dc, const Layout::Row& row, int origin, int unit,
    KepColor lines)
{
    CVrxTraceScope trace(kFileId, 13);
    const KepPen ledger {PS_SOLID, 1, lines};
    for (const Layout::NoteItem& item : row.items) {
        const int x = origin + unit * item.column;
        const int s = item.step;
        auto ledgerLine = [&](int k) {
            const int y = middleC_ + k * spacing_;
            dc.MoveTo(x - head_.cx / 3, y);
            dc.LineToWithPen(x + head_.cx * 4 / 3, y, ledger);
        };
        if (s == 0)
            ledgerLine(0);
        for (int k = 6; s >= 12 && k <= s / 2; ++k)
            ledgerLine(k);
        for (int k = -6; s <= -12 && k >= s / 2; --k)
            ledgerLine(k);
        const KepColor colour = item.mismatch ? row.mismatchColour : row.colour;
        const int cx = x + head_.cx / 2;
        const int cy = StepY(s);
        KepPen oldPen = dc.SelectPen({PS_SOLID, 1, colour});
        KepBrush oldBrush = dc.SelectBrush(KepBrush::Solid(colour));
        dc.DrawGlyph(&Glyph(kHead), cx, cy, head_.cx, head_.cy);
        // A lighter highlight inside the head.
        const KepColor light = BlendColors(colour, 0xFFFFFF, 45);
        const int hw = head_.cx * 60 / 100;
        const int hh = head_.cy * 60 / 100;
        dc.SelectPen({PS_SOLID, 1, light});
        dc.SelectBrush(KepBrush::Solid(light));
        // The smaller head is raised by half the height difference, so its top edge meets that of
        // the full head.
        dc.DrawGlyph(&Glyph(kHead), cx, cy - (head_.cy - hh) / 2, hw, hh);
        // The note's own colour is selected again, or the accidental would come out in the
        // highlight colour.
        dc.SelectPen({PS_SOLID, 1, colour});
        dc.SelectBrush(KepBrush::Solid(colour));
        if (item.accidental != 0) {
            const int glyph = item.accidental == Layout::kNatural ? kNatural : item.accidental < 0 ? kFlat : kSharp;
            const int n = Layout::SignCount(item.accidental);
            // One sign is placed from two columns left of the note, several from three, to fit
            // them all in. With unit 8, column 4 and a sign 8 wide, a single sign is centred at
            // origin + 24 and a pair at origin + 15 and origin + 26, while the note starts at
            // origin + 32.
            const int a = MulDiv(unit, 8 * item.column + accidental_.cx - (n > 1 ? 24 : 16), 8) + origin - n + 1;
            for (int k = 0; k < n; ++k)
                dc.DrawGlyph(&Glyph(glyph), a + MulDiv(unit, 5 * k, 2 * n) + k, middleC_ + Half(spacing_, s),
                    accidental_.cx, accidental_.cy);
        }
        dc.SelectBrush(oldBrush);
        dc.SelectPen(oldPen);
    }
}

void CRynPatternStaffCtrl::DrawToneLabels(CRynStaffDC& dc, const Layout::Row& row, int origin, int unit,
    KepColor background, const CKepDisplayElement* element)
{
    CVrxTraceScope trace(kFileId, 14);
    const bool lower = ryntools::LowerOctaves();
    const KepLogFont old = dc.SelectFont(bold_);
    dc.SetBkMode(TRANSPARENT);
    for (const Layout::LabelItem& label : row.labels) {
        // Without a reference row, the degrees that do not sound stay hidden.
        if (row.reference == Layout::kNoRow && label.unsounded)
            continue;
        const std::string text = Layout::LabelText(label, row.labelMode, lower);
        if (text.empty())
            continue;
        // The two added spaces widen the blanked box beyond the text, so staff lines do not touch
        // the letters.
        const int width = dc.GetTextExtent(text + "  ").cx;
        // A scale's labels stand a quarter line spacing right of their columns, counted in
        // layout units as the columns are.
        const int x = origin + unit * (label.column + (row.kind == Layout::kScale ? spacing_ / 4 : 0));
        const int s = label.step;
        int y = middleC_ + s * spacing_ / 2;
        if (s % 2 != 0)
            y = s > 0 ? middleC_ + Half(spacing_, s) : middleC_ - Half(spacing_, -s) + (spacing_ % 2);
        // The box is a little taller than a line spacing and nearly centred on y: at spacing 10 it
        // runs from y - 6 to y + 5.
        KepRect box {x - width / 2, y - spacing_ * 2 / 3, x - width / 2 + width, y - spacing_ * 2 / 3 + spacing_ * 7 / 6};
        // The box blanks the staff behind the label with the background as drawn: its picture
        // where it has one, not that picture's stored colour.
        if (element != nullptr && element->GetImage() != 0 && dc.GetTarget() != nullptr)
            KepGetApp()->DrawElementBackground(*dc.GetTarget(), 0, 0, box, *element, false);
        else
            dc.FillSolidRect(box, background);
        dc.SetTextColor(label.unsounded ? row.mismatchColour : row.colour);
        dc.DrawLabel(text, box, 100);
    }
    dc.SelectFont(old);
}
