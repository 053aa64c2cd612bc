/*
 * Edits the layout setting of a lyric part in a property grid and draws a preview of the result.
 * LoadValues unpacks a setting event into the working fields, BuildRows copies them into grid
 * rows, and OnGridChanged takes a changed row back, repaints the preview and marks the page
 * modified. GetRangeSetting packs the fields into an event again. The preview geometry is a chain
 * from PreviewRect through InnerRect to BoxRect, worked out afresh from the fields, so a changed
 * value needs just an update() to show.
 */
#include "music/songdialogs/RynLyricRangePage.h"

#include "framework/controls/KepPropGridCtrl.h"
#include "framework/drawing/KepCompressFonts.h"
#include "framework/foundation/KepEventKernel.h"
#include "music/events/RynLyricSegment.h"
#include "music/events/RynSegmentEvent.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <QPainter>

namespace {
constexpr uint16_t kFileId = 2130;
}  // namespace

namespace {
// Text ids for RynDialogText, apart from kSwitches, which is passed to the grid rows as it is, and
// kFontWidths. The text of kFraction serves as a printf format, so it has to take two integers,
// numerator first. The text of kLabels is a field list that BuildRows reads at indices 0 to 8.
constexpr int kLabels = 10431;
constexpr int kQtn = 10291;
constexpr int kFraction = 6257;
constexpr int kNewlines = 10603;
constexpr int kSwitches = 6285;
constexpr int kDigits = 10432;
constexpr int kFontWidths = 10;
} // namespace

CRynLyricRangePage::CRynLyricRangePage()
    : CRynPartRangePage(8490)
{
    CVrxTraceScope trace(kFileId, 2);
    // Created without a parent; until OnInitDialog attaches it with CreateFromItem, the destructor
    // is what frees it.
    m_grid = new CKepPropGridCtrl;
    const std::string qtn = RynDialogText(kQtn);
    const std::string fraction = RynDialogText(kFraction);
    // The minimum durations offered are the lyric grid steps, fractions of a quarter note.
    for (int i = 0; i < RynGetLyricStepCount(); ++i) {
        const int32_t step = RynGetLyricStep(i);
        // A step packs its numerator in the high 16 bits and its denominator in the low 16, so 1
        // << 16 | 4 is 1/4. The value and its text are pushed together so that one index serves
        // both lists.
        const int numerator = step >> 16;
        const int denominator = step & 0xFFFF;
        char text[32];
        if (numerator == denominator)
            std::snprintf(text, sizeof text, "1");
        else
            std::snprintf(text, sizeof text, fraction.c_str(), numerator, denominator);
        m_durationValues.push_back(step);
        m_durationTexts.push_back(std::string(text) + " " + qtn);
    }
    rynpart::FillChoices(RynDialogText(kNewlines), 0, m_newlineValues, m_newlineTexts);
}

CRynLyricRangePage::~CRynLyricRangePage()
{
    CVrxTraceScope trace(kFileId, 3);
    // A grid that has a parent is deleted by Qt along with that parent.
    if (m_grid->parent() == nullptr)
        delete m_grid;
}

void CRynLyricRangePage::LoadValues(const CKepEventKernel& setting)
{
    CVrxTraceScope trace(kFileId, 4);
    // An event of another type leaves the fields alone, so the class defaults or the last values
    // stay in force.
    if (setting.GetType() != 0x36080000)
        return;
    m_width = static_cast<int32_t>(setting.GetDword(0));
    m_duration = setting.GetLong(1);
    m_newlines = static_cast<int32_t>(setting.GetDword(2));
    m_flags = static_cast<int32_t>(setting.GetDword(3) & 0xFFFF);
}

void CRynLyricRangePage::GetRangeSetting(CKepEventKernel& setting) const
{
    CVrxTraceScope trace(kFileId, 5);
    // Before the dialog is set up the fields hold class defaults, not the part's values, so the
    // stored setting is handed back unchanged.
    if (!IsInitialised()) {
        setting = Stored();
        return;
    }
    CRynSegmentEvent event;
    setting = *event.MakeLyricLayout(m_width, m_duration, m_newlines, m_flags);
}

bool CRynLyricRangePage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 6);
    CRynPartRangePage::OnInitDialog();
    // This has to come before BuildRows, which copies the fields into the rows.
    LoadValues(Stored());
    if (QWidget* group = GetDlgItem(kPreview)) {
        const QRect r = group->geometry();
        // The margin comes from the group's width alone and is doubled at the top: a group 300
        // wide gives 20 at the sides and bottom and 40 at the top. Without the group item
        // m_preview stays empty and paintEvent draws no preview.
        const int m = r.width() / 15;
        m_preview = r.adjusted(m, 2 * m, -m, -m);
    }
    if (m_grid->CreateFromItem(this, kGrid))
        rynpart::ColourGrid(*m_grid, m_text, m_back, 19, 14);
    BuildRows();
    if (QWidget* reset = GetDlgItem(kReset))
        reset->setEnabled(!m_readOnly);
    return true;
}

void CRynLyricRangePage::BuildRows()
{
    CVrxTraceScope trace(kFileId, 7);
    const std::string labels = RynDialogText(kLabels);
    // Every row is started here, which is how the read-only state reaches the whole grid.
    const auto add = [&](int32_t id, uint32_t type, int label) {
        CKepPropRow row;
        row.id = id;
        row.type = type;
        row.name = RynTextField(labels, label);
        row.enabled = !m_readOnly;
        return row;
    };
    // Headings carry id 0, which OnGridChanged matches to no field.
    m_grid->AddRow(add(0, KEP_ROW_HEADING, 0), 0, false);
    CKepPropRow width = add(kRowWidth, KEP_ROW_INTEGER, 1);
    width.minimum = 2;
    width.maximum = 12;
    width.suffix = "/" + RynDialogText(kQtn);
    m_grid->AddRow(width, m_width, false);
    CKepPropRow duration = add(kRowDuration, KEP_ROW_LIST, 2);
    // The row points at the member vectors and holds no copy; the constructor filled them and the
    // page does not change them afterwards.
    duration.values = &m_durationValues;
    duration.texts = &m_durationTexts;
    m_grid->AddRow(duration, m_duration, false);
    m_grid->AddRow(add(0, KEP_ROW_HEADING, 3), 0, false);
    CKepPropRow newlines = add(kRowNewlines, KEP_ROW_LIST, 4);
    newlines.values = &m_newlineValues;
    newlines.texts = &m_newlineTexts;
    m_grid->AddRow(newlines, m_newlines, false);
    for (int bit = 0; bit < 4; ++bit) {
        // The four switches take row ids 4 to 7 and label fields 5 to 8. Each value is the flag's
        // bit shifted down to 0 or 1.
        CKepPropRow flag = add(kRowFirstFlag + bit, KEP_ROW_SWITCH, 5 + bit);
        flag.parameter = kSwitches;
        m_grid->AddRow(flag, (m_flags >> bit) & 1, false);
    }
}

void CRynLyricRangePage::OnGridChanged()
{
    CVrxTraceScope trace(kFileId, 8);
    const int row = m_grid->GetCurrentRow();
    if (row == KEP_NONE)
        return;
    const int32_t id = m_grid->GetRowId(row);
    const int32_t value = m_grid->GetValue(row);
    if (id == kRowWidth)
        m_width = value;
    else if (id == kRowDuration)
        m_duration = value;
    else if (id == kRowNewlines)
        m_newlines = value;
    else if (id >= kRowFirstFlag && id < kRowFirstFlag + 4) {
        // Row id 6 stands for bit 1 << 2, so switching it on turns flags 1 into 5, and switching
        // it off gives 1 again without touching the other bits.
        const int32_t bit = 1 << (id - kRowFirstFlag);
        m_flags = value != 0 ? (m_flags | bit) : (m_flags & ~bit);
    }
    update(m_preview);
    SetModified(true);
}

void CRynLyricRangePage::OnResetClicked()
{
    CVrxTraceScope trace(kFileId, 9);
    CKepEventKernel setting;
    AskDefault(setting);
    // If the default is not a lyric layout event, LoadValues changes nothing and the rows are set
    // to the values they came from.
    LoadValues(setting);
    m_grid->SetValueById(kRowWidth, m_width);
    m_grid->SetValueById(kRowDuration, m_duration);
    m_grid->SetValueById(kRowNewlines, m_newlines);
    for (int bit = 0; bit < 4; ++bit)
        m_grid->SetValueById(kRowFirstFlag + bit, (m_flags >> bit) & 1);
    update(m_preview);
    SetModified(true);
}

bool CRynLyricRangePage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 10);
    if (id == kGrid) {
        if (code == KEP_GN_CHANGED)
            OnGridChanged();
        else if (code == KEP_GN_TABOUT || code == KEP_GN_UPOUT || code == KEP_GN_DOWNOUT)
            rynpart::TabOutOfGrid(*m_grid, code);
        return true;
    }
    if (id == kReset && code == BN_CLICKED) {
        OnResetClicked();
        return true;
    }
    return CRynPartRangePage::OnCommand(id, code, lParam);
}

KepRect CRynLyricRangePage::InnerRect() const
{
    CVrxTraceScope trace(kFileId, 11);
    // The two quarters take the preview less an eighth of its width at each side and a sixth of
    // its height above and below; rectangles exclude their right and bottom edges.
    const KepRect p = PreviewRect();
    // A preview of 320 by 150 gives margins of 40 and 25, leaving 240 by 100 for the quarters.
    const int32_t dx = p.Width() / 8;
    const int32_t dy = p.Height() / 6;
    return {p.left + dx, p.top + dy, p.right - dx, p.bottom - dy};
}

KepRect CRynLyricRangePage::PreviewRect() const
{
    CVrxTraceScope trace(kFileId, 17);
    // QRect's right() and bottom() name the last pixel inside, one short of KepRect's excluded
    // edge: left 10 and width 100 give 109, hence the added 1.
    return {m_preview.left(), m_preview.top(), m_preview.right() + 1, m_preview.bottom() + 1};
}

std::string CRynLyricRangePage::GetPreviewText() const
{
    CVrxTraceScope trace(kFileId, 12);
    const std::string digits = RynDialogText(kDigits);
    // The width counts digits per quarter and the preview spans two, so a width of 4 asks for 8
    // digits. When the text is shorter, substr returns what there is and BoxRect narrows the box
    // to match.
    return digits.substr(0, static_cast<size_t>(std::max(0, m_width * 2)));
}

QRect CRynLyricRangePage::GetBoxRect() const
{
    CVrxTraceScope trace(kFileId, 13);
    const KepRect box = BoxRect();
    return QRect(box.left, box.top, box.Width(), box.Height());
}

KepRect CRynLyricRangePage::BoxRect() const
{
    CVrxTraceScope trace(kFileId, 18);
    const KepRect r = InnerRect();
    // The same u and e as in paintEvent, so the box stays within the quarters' frame. With an
    // inner height of 100, u is 10, e lies 80 below the top and d is 13, which makes the box 54
    // high.
    const int32_t u = r.Height() / 10;
    const int32_t e = r.bottom - 2 * u;
    const int32_t d = (e - r.top) / 6;
    const int32_t length = static_cast<int32_t>(GetPreviewText().size());
    // The box covers the share of the two quarters that its digits fill. At an inner width of 240
    // and a width of 4, 8 digits reach 241 pixels and 4 digits would reach 121. The max() keeps a
    // zero width from dividing by zero.
    int32_t right = r.left + r.Width() * length / std::max(1, m_width * 2) + 1;
    // The shortest duration's share of a quarter, and two pixels more, at least.
    const int32_t numerator = m_duration >> 16;
    const int32_t denominator = std::max(1, m_duration & 0xFFFF);
    // Half the inner width is one quarter note, so a duration of 1/4 at a width of 240 gives 120 *
    // 1 / 4 + 2 = 32 pixels.
    const int32_t minimum = r.Width() / 2 * numerator / denominator + 2;
    if (right - r.left < minimum)
        right = r.left + minimum;
    return {r.left, r.top + d, right, e - d};
}

QFont CRynLyricRangePage::GetPreviewFont() const
{
    CVrxTraceScope trace(kFileId, 14);
    return rynpart::DisplayFont(m_element, font());
}

KepLogFont CRynLyricRangePage::FitPreviewFont(KepDC& dc) const
{
    CVrxTraceScope trace(kFileId, 16);
    const QRect box = GetBoxRect();
    CKepCompressFonts fonts(kFontWidths);
    fonts.CreateFonts(dc, KepLogFontOf(GetPreviewFont()), std::max(1, box.height() * 3 / 4));
    // The two pixels taken off match the left inset that paintEvent gives the text. The chosen
    // font stays selected in dc, which is what paintEvent relies on.
    fonts.SelectFittingFont(dc, box.width() - 2, GetPreviewText());
    return dc.GetFont();
}

void CRynLyricRangePage::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 15);
    CRynPartRangePage::paintEvent(event);
    if (m_preview.isEmpty())
        return;
    QPainter painter(this);
    KepPainterDC dc(painter);
    dc.FillSolidRect(PreviewRect(), m_back);
    // Two quarter notes side by side: their frame above, a time line below.
    const KepRect r = InnerRect();
    const int32_t u = r.Height() / 10;
    const int32_t e = r.bottom - 2 * u;
    const int32_t middle = r.left + r.Width() / 2;
    const KepPen oldPen = dc.SelectPen(KepPen{PS_SOLID, 1, 0x000000});
    for (const int32_t y : {r.top, e, r.bottom - u}) {
        dc.MoveTo(r.left, y);
        dc.LineTo(r.right, y);
    }
    for (const int32_t x : {r.left, middle, r.right}) {
        dc.MoveTo(x, r.top);
        dc.LineTo(x, e + 1);
        dc.MoveTo(x, r.bottom - u);
        dc.LineTo(x, r.bottom);
    }
    // Each quarter in sixths.
    dc.SelectPen(KepPen{PS_SOLID, 1, 0xC0C0C0});
    for (const int32_t half : {r.left, middle})
        for (int n = 1; n <= 5; ++n) {
            // Multiplying before dividing keeps rounding from piling up: at a width of 250 the
            // fifth line falls at 104, where five steps of 250 / 12 would reach just 100.
            const int32_t x = half + n * r.Width() / 12;
            dc.MoveTo(x, r.top + 1);
            dc.LineTo(x, e);
        }
    const KepRect box = BoxRect();
    // Wipes the sixth lines under the box, so the outline and the text stand on plain background.
    // The null brush then keeps Rectangle from painting over that fill.
    dc.FillSolidRect(box, m_back);
    dc.SelectPen(KepPen{PS_SOLID, 1, KepGetSysColor(COLOR_3DDKSHADOW)});
    const KepBrush oldBrush = dc.SelectBrush(KepBrush::Null());
    dc.Rectangle(box);
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    // Called for the font it selects into dc; the returned description is not needed here.
    FitPreviewFont(dc);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(m_text);
    KepRect area{box.left + 2, box.top, box.right, box.bottom};
    dc.DrawText(GetPreviewText(), area, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
}
