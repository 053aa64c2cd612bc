/*
 * Works out which time signatures a song's meter can turn into, how many old bars make up how many
 * new ones, and the tempo that goes with the change. Setup has to run before the dialog opens,
 * because OnInitDialog fills the list from the choices gathered there. Picking from the list and
 * calling SelectMeter both set the new meter and end in Compute, which derives bar ratio and tempo
 * together. OnOK changes none of these values; it asks about side effects and closes, leaving the
 * result to the getters.
 */
#include "music/songdialogs/RynConvertMeterDlg.h"

#include "framework/document/KepDocHost.h"
#include "framework/controls/KepComboBox.h"
#include "framework/drawing/KepThemeXP.h"
#include "music/basics/MusicTime.h"
#include "music/events/RynCellDrawing.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QComboBox>
#include <QLabel>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2088;
}  // namespace

namespace {

constexpr int kMsgSameMeter = 10557;
constexpr int kMsgTempoRange = 10558;
constexpr int kMsgPickupTrimmed = 10559;
constexpr int kMsgBarsHalved = 10560;
constexpr int32_t kMaxPickupBars = 2;
constexpr uint16_t kMeterElement = 217;
constexpr uint16_t kTempoElement = 221;
constexpr int kRatioLabel = 11736;
constexpr int kRatioColon = 11811;
constexpr int kFromHeading = 11809;
constexpr int kToHeading = 11810;

// KepColor keeps red in the lowest byte, then green, then blue, so 0x0000FF becomes pure red.
QColor Rgb(KepColor color)
{
    CVrxTraceScope trace(kFileId, 9);
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

void SetTextColour(QWidget* item, const QColor& colour)
{
    CVrxTraceScope trace(kFileId, 10);
    if (item == nullptr)
        return;
    // The palette is copied, changed in one role and set again, so the item's other colours stay
    // as they were.
    QPalette colours = item->palette();
    colours.setColor(QPalette::WindowText, colour);
    item->setPalette(colours);
}

} // namespace

CRynConvertMeterDlg::CRynConvertMeterDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
}

void CRynConvertMeterDlg::Setup(uint16_t meter, int32_t tempoTenths, int32_t pickupBars)
{
    CVrxTraceScope trace(kFileId, 1);
    m_meter = meter;
    // The dialog works in whole beats per minute and the division drops the tenths: 1205 becomes
    // 120.
    m_tempo = tempoTenths / 10;
    m_pickupBars = pickupBars;
    m_newMeter = meter;
    m_choices.clear();
    // A meter that is not in the table leaves the choices empty and skips Compute.
    if (FindTimeSig(meter) == KEP_NONE)
        return;
    const int32_t n = TimeSigNumerator(meter);
    const int32_t d = TimeSigDenominator(meter);
    // The table ends at the first entry that is 0.
    for (int32_t i = 0; GetTimeSigAt(i) != 0; ++i) {
        const uint16_t e = GetTimeSigAt(i);
        const int32_t n2 = TimeSigNumerator(e);
        const int32_t d2 = TimeSigDenominator(e);
        const bool same = e == meter;
        // Same count with the beat value one step away: 4/4 accepts 4/2 and 4/8.
        const bool denominatorStep = n2 == n && (d2 == 2 * d || 2 * d2 == d);
        // Same beat value with the count doubled or halved: 4/4 accepts 8/4 and 2/4. These are the
        // pairs for which Compute merges or splits bars.
        const bool numeratorStep = d2 == d && (n2 == 2 * n || 2 * n2 == n);
        // Each beat splits in three: 4/4 accepts 12/8, since 12 is 3 * 4 and 8 is 2 * 4. The next
        // test is the same step backwards.
        const bool toCompound = n2 == 3 * n && d2 == 2 * d;
        const bool toSimple = n == 3 * n2 && d == 2 * d2;
        // Cross-multiplying compares the bar lengths without fractions: 4/4 and 2/2 match because
        // 2 * 4 equals 4 * 2.
        const bool sameLength = n2 * d == n * d2;
        if (same || denominatorStep || numeratorStep || toCompound || toSimple || sameLength)
            m_choices.push_back(e);
    }
    Compute();
}

void CRynConvertMeterDlg::Compute()
{
    CVrxTraceScope trace(kFileId, 2);
    const int32_t n = TimeSigNumerator(m_meter);
    const int32_t d = TimeSigDenominator(m_meter);
    const int32_t n2 = TimeSigNumerator(m_newMeter);
    const int32_t d2 = TimeSigDenominator(m_newMeter);
    // Both counts start again at 1 on each call, so a ratio from an earlier choice cannot linger.
    // At most one of them becomes 2: 4/4 to 8/4 joins two old bars, 4/4 to 2/4 splits one into
    // two.
    m_oldBars = 1;
    m_newBars = 1;
    if (d2 == d) {
        if (n2 == 2 * n)
            m_oldBars = 2;
        else if (n == 2 * n2)
            m_newBars = 2;
    }
    // Lengths are in eighth notes and cover the whole bar group, not one bar. From 4/4 to 12/8
    // they are 8 and 12, so a tempo of 120 becomes 180; from 4/4 to 8/4 both are 16 and the tempo
    // stays. A denominator of 0 gives length 0, and an old length of 0 keeps the old tempo.
    const int32_t oldLength = d > 0 ? MulDiv(n * m_oldBars, 8, d) : 0;
    const int32_t newLength = d2 > 0 ? MulDiv(m_newBars * n2, 8, d2) : 0;
    m_newTempo = oldLength > 0 ? MulDiv(m_tempo, newLength, oldLength) : m_tempo;
    // Setup calls this before the dialog's items exist; the values are then computed and only the
    // display is skipped.
    if (GetDlgItem(kOldBars) == nullptr)
        return;
    SetDlgItemText(kOldBars, std::to_string(m_oldBars));
    SetDlgItemText(kNewBars, std::to_string(m_newBars));
    ShowTempo(kOldTempo, m_tempo);
    ShowTempo(kNewTempo, m_newTempo);
}

void CRynConvertMeterDlg::ShowTempo(int id, int32_t tempo)
{
    CVrxTraceScope trace(kFileId, 3);
    auto* label = qobject_cast<QLabel*>(GetDlgItem(id));
    if (label == nullptr)
        return;
    label->setText(QStringLiteral("=%1").arg(tempo));
    // A tempo the song cannot play at is shown in red.
    const bool inRange = tempo >= kLowestTempo && tempo <= kHighestTempo;
    SetTextColour(label, inRange ? RynElementColor(kTempoElement, palette().color(QPalette::WindowText))
                                 : QColor(255, 0, 0));
}

uint16_t CRynConvertMeterDlg::GetTempo() const
{
    CVrxTraceScope trace(kFileId, 4);
    // m_newTempo itself stays unlimited so that the display and OnOK can tell it is out of range.
    // Only here is it held: 250 comes back as 2400 tenths.
    return uint16_t(std::clamp(m_newTempo * 10, kLowestTempo * 10, kHighestTempo * 10));
}

void CRynConvertMeterDlg::SelectMeter(uint16_t meter)
{
    CVrxTraceScope trace(kFileId, 5);
    m_newMeter = meter;
    if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(kNewMeter))) {
        // The signals are blocked because Compute is called directly below. A meter that is not in
        // the list gives index -1, which clears the selection, yet it still becomes the new meter.
        const QSignalBlocker block(list);
        list->setCurrentIndex(list->findData(meter));
    }
    Compute();
}

bool CRynConvertMeterDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 6);
    CKepDialog::OnInitDialog();
    SetDlgItemText(kCurrentMeter, FormatTimeSig(m_meter));
    GetDlgItem(kCurrentMeter)->setFont(VrxGetAppFont(true, true));
    const KepColor meterColour = rynpart::DisplayColor(kMeterElement, KepGetSysColor(COLOR_WINDOWTEXT));
    SetTextColour(GetDlgItem(kCurrentMeter), Rgb(meterColour));
    // The combo box must be in place and filled before SelectMeter at the end, which finds its row
    // by the meter stored as item data.
    QComboBox* list = RynOwnComboBox(this, kNewMeter, meterColour);
    list->setFont(VrxGetAppFont(true, true));
    for (const uint16_t meter : m_choices)
        list->addItem(QString::fromStdString(" " + FormatTimeSig(meter)), meter);
    RynExpandItemText(this, kRatioLabel);
    // The ratio is bold; the tempi keep the dialog's own small font.
    for (const int id : {kOldBars, kRatioColon, kNewBars})
        GetDlgItem(id)->setFont(VrxGetAppFont(false, true));
    // The column headings stand out on the button face in the theme's group-text colour.
    for (const int id : {kFromHeading, kToHeading})
        if (QWidget* heading = GetDlgItem(id)) {
            QPalette colours = heading->palette();
            colours.setColor(QPalette::WindowText, Rgb(CKepThemeXP().GetGroupTextColor()));
            colours.setColor(QPalette::Window, Rgb(KepGetSysColor(COLOR_BTNFACE)));
            heading->setPalette(colours);
            heading->setAutoFillBackground(true);
        }
    // The tempo follows a note symbol, a quarter of the way in.
    for (const int id : {kOldTempo, kNewTempo})
        if (auto* tempo = qobject_cast<QLabel*>(GetDlgItem(id)))
            tempo->setIndent(tempo->width() / 4);
    SelectMeter(m_meter);
    return true;
}

bool CRynConvertMeterDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 7);
    if (id == kNewMeter && code == CBN_SELCHANGE) {
        const auto* list = qobject_cast<QComboBox*>(GetDlgItem(kNewMeter));
        // With no current row the data converts to 0, which OnOK turns down like an unchanged
        // meter.
        m_newMeter = uint16_t(list->currentData().toUInt());
        Compute();
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

void CRynConvertMeterDlg::OnOK()
{
    CVrxTraceScope trace(kFileId, 8);
    // The song's own meter is among the choices and selected at first, so OK without a real change
    // ends here with a message and the dialog stays open.
    if (m_newMeter == m_meter || m_newMeter == 0) {
        RynAsk(kMsgSameMeter, {}, kKepMbOk | kKepMbIconInformation);
        return;
    }
    // Answering yes accepts the limited tempo GetTempo returns, not the one shown in red.
    if (m_newTempo < kLowestTempo || m_newTempo > kHighestTempo) {
        if (RynAsk(kMsgTempoRange, {std::to_string(kLowestTempo), std::to_string(kHighestTempo)},
                   kKepMbYesNo | kKepMbIconQuestion) != kKepIdYes)
            return;
    }
    // Splitting bars doubles the pickup as well: two pickup bars become four and bring up the
    // question, one becomes two and passes.
    if (m_newBars * m_pickupBars > kMaxPickupBars
        && RynAsk(kMsgPickupTrimmed, {std::to_string(kMaxPickupBars)}, kKepMbYesNo | kKepMbIconQuestion) != kKepIdYes)
        return;
    if (m_oldBars == 2 && RynAsk(kMsgBarsHalved, {}, kKepMbYesNo | kKepMbIconQuestion) != kKepIdYes)
        return;
    EndDialog(IDOK);
}

void CRynConvertMeterDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 11);
    CKepDialog::paintEvent(event);
    // The notes are drawn on the dialog's own surface, after the base class has painted it.
    KepPainterDC dc(*static_cast<QPaintDevice*>(this));
    for (const int id : {kOldTempo, kNewTempo}) {
        const QWidget* tempo = GetDlgItem(id);
        if (tempo == nullptr)
            continue;
        const QRect area = tempo->geometry();
        // For a label 40 wide and 16 high, the free quarter is 10, the note starts 3 in and is (10
        // - 3) * 3 / 4 = 5 wide, so it ends before the text at 10. It sits 2 higher than the
        // label. QRect's bottom() is the last row inside, hence the added 1.
        const int before = area.width() / 4;
        const int left = area.left() + before / 3;
        const int rise = area.height() / 8;
        const KepRect icon {left, area.top() - rise, left + (before - before / 3) * 3 / 4, area.bottom() + 1 - rise};
        // The note takes the colour of its tempo, red when out of range.
        const QColor colour = tempo->palette().color(QPalette::WindowText);
        DrawNoteIcon(dc, icon, KepColor(colour.red()) | KepColor(colour.green()) << 8 | KepColor(colour.blue()) << 16);
    }
}
