/*
 * Edits one tempo or volume change over a span of bars and previews it as a graph. Setup must run
 * before the dialog opens: it keeps a pointer to the caller's array, which has to outlive the
 * dialog's use of it. LoadChanges reads the array's events into m_bars and condenses them into
 * m_change. Clicks and typed values then alter m_change, from which BuildChanges makes m_bars anew
 * and asks for a repaint. The array is only read, so the result stays in m_bars, indexed from
 * m_first, for the caller to fetch.
 */
#include "music/songdialogs/RynTempoVolumeDlg.h"

#include "common/VrxFormat.h"
#include "common/VrxTrace.h"
#include "framework/app/KepApp.h"
#include "framework/controls/VrxEditCtrl.h"
#include "framework/document/KepDocHost.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/basics/BarLabel.h"
#include "music/events/RynCellDrawing.h"
#include "music/songdialogs/RynBarComboBox.h"
#include "music/songdialogs/RynChangeGraph.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/SongDialogText.h"
#include "music/tracks/RynControlArray.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QPainter>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2192;
}  // namespace

namespace {
constexpr int kKindWords = 10355;
constexpr int kItemPercent = 208;
// Stands for a missing value or bar; as Setup's last bar it means a span of one bar.
constexpr int32_t kNone = INT32_MIN;
constexpr uint16_t kTempoColour = 221;
constexpr uint16_t kVolumeColour = 220;
constexpr uint16_t kGraphBackground = 210;
constexpr uint16_t kLabelElement = 211;
constexpr uint16_t kBracketColour = 33;
constexpr int kItemScheme = 108;
constexpr uint16_t kCheckModeBar = 157;
constexpr uint16_t kCheckStepBar = 170;
constexpr uint16_t kCheckRampBar = 173;
constexpr uint16_t kCheckMixedBuild = 455;

// With no document host the answer is yes, the same as the default passed for the setting.
bool PercentShown()
{
    CVrxTraceScope trace(kFileId, 1);
    CKepDocHost* host = KepGetDocHost();
    return host == nullptr || host->GetGeneralItem(kItemPercent, 1) != 0;
}
} // namespace

CRynTempoVolumeDlg::CRynTempoVolumeDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent, 1)
{
}

CRynTempoVolumeDlg::~CRynTempoVolumeDlg() = default;

// Fits the span into the array. With 8 bars, a first bar of 6 and a last bar of 20 become 6 and 7;
// a last bar before the first is raised to it. An empty array gives 0 for both ends.
void CRynTempoVolumeDlg::Setup(
    bool tempo, int32_t pickupBars, int32_t firstBar, int32_t lastBar, int32_t baseValue, const CRynControlArray& bars)
{
    CVrxTraceScope trace(kFileId, 2);
    // The choice of percent or brackets is read once here, so a later change of the setting does
    // not reach this dialog.
    m_units = { tempo, baseValue, PercentShown() };
    SetHelpContext(tempo ? 1 : 0); // the tempo or the volume topic
    m_array = &bars;
    m_pickupBars = pickupBars;
    m_barCount = bars.GetCount();
    const int32_t highest = std::max(m_barCount - 1, 0);
    m_first = std::clamp(firstBar, 0, highest);
    m_last = std::clamp(lastBar == kNone ? firstBar : lastBar, m_first, highest);
}

void CRynTempoVolumeDlg::GetSpan(int32_t& firstBar, int32_t& lastBar) const
{
    CVrxTraceScope trace(kFileId, 3);
    firstBar = m_first;
    lastBar = m_last;
}

// Entries count from the span's first bar: in a span from 4 to 7, bar 6 is entry 2. The size test
// also catches a call before LoadChanges has filled m_bars.
uint8_t CRynTempoVolumeDlg::GetBarMode(int32_t bar) const
{
    CVrxTraceScope trace(kFileId, 17);
    if (bar < m_first || bar > m_last || size_t(bar - m_first) >= m_bars.size()) {
        AssertFail(kCheckModeBar);
        return kRynChangeNone;
    }
    return m_bars[size_t(bar - m_first)].mode;
}

int32_t CRynTempoVolumeDlg::GetBarValue(int32_t bar, bool ramp) const
{
    CVrxTraceScope trace(kFileId, 18);
    if (bar < m_first || bar > m_last || size_t(bar - m_first) >= m_bars.size()) {
        AssertFail(ramp ? kCheckRampBar : kCheckStepBar);
        return kNone;
    }
    const RynBarChange& change = m_bars[size_t(bar - m_first)];
    return ramp ? change.ramp : change.step;
}

// Controls come before values: the lists need their bars before LoadChanges can select one, and
// the edits must exist before ShowValues fills them.
bool CRynTempoVolumeDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 4);
    CKepDialog::OnInitDialog();
    RynExpandItemText(this, kSpanGroup);
    m_fromList = new CRynBarComboBox(this);
    m_toList = new CRynBarComboBox(this);
    m_fromList->CreateFromItem(kFrom, this, dialogFont_);
    m_toList->CreateFromItem(kTo, this, dialogFont_);
    m_fromList->SetBars(m_barCount, m_pickupBars);
    m_toList->SetBars(m_barCount, m_pickupBars);
    // The string holds both words split by "|", tempo first; the chosen one fills the placeholder
    // in the group's title and the window's.
    const std::string word = RynTextField(RynDialogText(kKindWords), m_units.tempo ? 0 : 1);
    if (auto* group = qobject_cast<QGroupBox*>(GetDlgItem(kKindGroup)))
        group->setTitle(RynQText(VrxFormatText(RynCpText(group->title()), { word })));
    setWindowTitle(RynQText(VrxFormatText(RynCpText(windowTitle()), { word })));
    const QRect group = GetDlgItem(kPreview)->geometry();
    // A group 140 pixels high gives an inset of 20, doubled to 40 at the top to clear the group's
    // title.
    const int inset = group.height() / 7;
    m_preview = group.adjusted(inset, 2 * inset, -inset, -inset);
    const QFont large = VrxGetAppFont(true, false);
    GetDlgItem(kCurrent)->setFont(large);
    m_stepEdit = new CVrxEditCtrl(this);
    m_endEdit = new CVrxEditCtrl(this);
    // The event filter is what lets the dialog see an edit lose focus and read its value.
    for (CVrxEditCtrl* edit : { m_stepEdit, m_endEdit }) {
        edit->SetFilter(false, true, "", "");
        edit->setFont(large);
        edit->installEventFilter(this);
    }
    RynReplaceItem(m_stepEdit, this, kStep);
    RynReplaceItem(m_endEdit, this, kEnd);
    // Qt sends textEdited for the user's typing but not for setText, so ShowValues can fill the
    // fields without marking them as typed.
    connect(m_stepEdit, &QLineEdit::textEdited, this, [this] { m_typedStep = true; });
    connect(m_endEdit, &QLineEdit::textEdited, this, [this] { m_typedEnd = true; });
    // The value column moves to make room for the tempo's note or the volume's brackets.
    const int unit = RynDialogUnitsX(this, 4);
    // With a unit of 8 pixels, a tempo moves the column 12 to the right, a volume in percent moves
    // it 16 to the left, and a volume in brackets leaves it in place.
    const int shift = m_units.tempo ? MulDiv(unit, 3, 2) : (m_units.percent ? -2 * unit : 0);
    for (const int id : { 11522, kFrom, 11880, kTo, kCurrent, kStep, kEnd })
        if (QWidget* control = GetDlgItem(id))
            control->move(control->x() + shift, control->y());
    LoadChanges();
    ShowValues();
    return false;
}

// Gives each bar's end as a distance from the start of the span. If the span starts at 480 and its
// bars end at 960 and 1440, the result is 480 and 960.
std::vector<int32_t> CRynTempoVolumeDlg::BarEnds() const
{
    CVrxTraceScope trace(kFileId, 5);
    std::vector<int32_t> ends;
    const int32_t start = m_array->GetStart(m_first);
    for (int32_t bar = m_first; bar <= m_last; ++bar)
        ends.push_back(m_array->GetRange(bar).last - start);
    return ends;
}

// Partly checked boxes stand for a mixed span. Switching three states off does not touch the check
// marks, so callers set them afterwards.
void CRynTempoVolumeDlg::SetBoxStates(bool threeState)
{
    CVrxTraceScope trace(kFileId, 6);
    for (const int id : { kStepCheck, kGradientCheck }) {
        auto* box = qobject_cast<QCheckBox*>(GetDlgItem(id));
        box->setTristate(threeState);
        if (threeState)
            box->setCheckState(Qt::PartiallyChecked);
    }
}

// Takes everything afresh from the array, so a change made to the former span is dropped when the
// user picks another one.
void CRynTempoVolumeDlg::LoadChanges()
{
    CVrxTraceScope trace(kFileId, 7);
    {
        // Selecting an entry in code would otherwise signal a change as if the user had picked a
        // bar.
        const QSignalBlocker blockFrom(m_fromList);
        const QSignalBlocker blockTo(m_toList);
        m_fromList->setCurrentIndex(m_first);
        m_toList->setCurrentIndex(m_last);
    }
    m_current = m_array->GetFactorAt(m_units.tempo, m_first);
    SetDlgItemText(kCurrent, std::to_string(m_units.ToUser(m_current)));
    m_bars.clear();
    // A bar without an event still gets a default entry, which keeps the index equal to the bar
    // less m_first.
    for (int32_t bar = m_first; bar <= m_last; ++bar) {
        const CKepEventKernel* event = m_array->GetFactorEvent(m_units.tempo, bar);
        m_bars.push_back(event != nullptr ? RynBarChange { event->GetByte(0), event->GetLong(1), event->GetLong(2) }
                                          : RynBarChange {});
    }
    m_change = RynDecideSpanChange(m_bars);
    const bool mixed = m_change.mode == kRynChangeMixed;
    SetBoxStates(mixed);
    if (!mixed) {
        CheckDlgButton(kStepCheck, m_change.mode == kRynChangeStep || m_change.mode == kRynChangeStepRamp);
        CheckDlgButton(kGradientCheck, m_change.mode == kRynChangeRamp || m_change.mode == kRynChangeStepRamp);
    }
}

// Fills the fields from m_change. A part the change does not use has its field emptied and
// disabled, and OK is disabled while the span is mixed. The typed marks are cleared because the
// text now comes from m_change.
void CRynTempoVolumeDlg::ShowValues()
{
    CVrxTraceScope trace(kFileId, 8);
    const bool step = m_change.mode == kRynChangeStep || m_change.mode == kRynChangeStepRamp;
    const bool end = m_change.mode == kRynChangeRamp || m_change.mode == kRynChangeStepRamp;
    m_stepEdit->setEnabled(step);
    m_stepEdit->setText(step ? QString::number(m_units.ToUser(m_change.step)) : QString());
    m_endEdit->setEnabled(end);
    m_endEdit->setText(end ? QString::number(m_units.ToUser(m_change.end)) : QString());
    m_typedStep = false;
    m_typedEnd = false;
    EnableDlgItem(IDOK, m_change.mode != kRynChangeMixed);
}

// Works out every bar from m_change, the value in force at the first bar and the bars' ends. It
// must run after each edit of m_change, or the graph and the result keep the former values.
void CRynTempoVolumeDlg::BuildChanges()
{
    CVrxTraceScope trace(kFileId, 9);
    // A mixed span has no one change to spread over its bars; the boxes leave it first.
    if (m_change.mode == kRynChangeMixed) {
        AssertFail(kCheckMixedBuild);
        return;
    }
    m_bars = RynBuildBarChanges(m_change, m_current, BarEnds());
    update();
}

// Turns one field's text into a factor. An untouched field is skipped, so its stored factor is not
// derived again from the number displayed.
void CRynTempoVolumeDlg::ReadValue(bool step)
{
    CVrxTraceScope trace(kFileId, 10);
    bool& typed = step ? m_typedStep : m_typedEnd;
    if (!typed)
        return;
    typed = false;
    CVrxEditCtrl* edit = step ? m_stepEdit : m_endEdit;
    // A reference into m_change, so the value must be stored before BuildChanges runs.
    int32_t& value = step ? m_change.step : m_change.end;
    const RynFactorEntry entry = RynReadFactor(m_units, RynCpText(edit->text()), value);
    value = entry.factor;
    BuildChanges();
    // A corrected value is shown at once, but the pending mark makes OnOK refuse to close until
    // OnTimer has cleared it.
    if (entry.corrected) {
        ShowValues();
        (step ? m_pendingStep : m_pendingEnd) = true;
        SetTimer(1, kCorrectionMs);
    }
}

bool CRynTempoVolumeDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 11);
    if ((id == kFrom || id == kTo) && code == CBN_SELCHANGE) {
        CRynBarComboBox* list = id == kFrom ? m_fromList : m_toList;
        const int32_t bar = list->currentIndex();
        // The list's index serves as the bar number; no selection, or the bar already chosen,
        // changes nothing.
        if (bar < 0 || bar == (id == kFrom ? m_first : m_last))
            return true;
        // The end just chosen wins and pushes the other along: from a span of 3 to 5, choosing 7
        // as the first bar gives 7 to 7, and choosing 1 as the last gives 1 to 1.
        if (id == kFrom) {
            m_first = bar;
            m_last = std::max(m_last, bar);
        } else {
            m_last = bar;
            m_first = std::min(m_first, bar);
        }
        LoadChanges();
        ShowValues();
        update();
        return true;
    }
    if ((id == kStepCheck || id == kGradientCheck) && code == BN_CLICKED) {
        const bool wasMixed = m_change.mode == kRynChangeMixed;
        // The boxes return to two states before their marks are read for the new change.
        if (wasMixed)
            SetBoxStates(false);
        m_change = RynClickChangeBox(
            m_change, id == kStepCheck, IsDlgButtonChecked(kStepCheck), IsDlgButtonChecked(kGradientCheck), m_current);
        // The box that was not clicked is still partly checked, so both marks are set from the new
        // change.
        if (wasMixed) {
            CheckDlgButton(kStepCheck, m_change.mode == kRynChangeStep);
            CheckDlgButton(kGradientCheck, m_change.mode == kRynChangeRamp);
        }
        BuildChanges();
        ShowValues();
        // This has to follow ShowValues, which enables the field: Qt gives no focus to a disabled
        // widget.
        if (IsDlgButtonChecked(id)) {
            CVrxEditCtrl* edit = id == kStepCheck ? m_stepEdit : m_endEdit;
            edit->setFocus();
            edit->selectAll();
        }
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

// Reads a typed value as its field loses focus, then passes the event on so that the edit still
// handles it.
bool CRynTempoVolumeDlg::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 12);
    if (event->type() == QEvent::FocusOut && (watched == m_stepEdit || watched == m_endEdit))
        ReadValue(watched == m_stepEdit);
    return CKepDialog::eventFilter(watched, event);
}

void CRynTempoVolumeDlg::OnOK()
{
    CVrxTraceScope trace(kFileId, 13);
    // A value still being typed is checked before the dialog may close.
    ReadValue(true);
    ReadValue(false);
    m_fromList->ConfirmTyped();
    m_toList->ConfirmTyped();
    // BuildChanges refuses a mixed span, so the dialog stays open rather than hand back bars with
    // no common change.
    if (IsCorrectionPending() || m_change.mode == kRynChangeMixed)
        return;
    // Needed even when nothing was edited, since m_bars may still hold the events as LoadChanges
    // read them.
    BuildChanges();
    EndDialog(IDOK);
}

// Ends the wait after a correction. The timer is stopped first so that it fires once, and only
// here are the pending marks cleared.
void CRynTempoVolumeDlg::OnTimer(int id)
{
    CVrxTraceScope trace(kFileId, 14);
    if (id != 1)
        return CKepDialog::OnTimer(id);
    KillTimer(1);
    // The focus goes back to the corrected field, the step's first if both are pending, with its
    // text selected for retyping.
    CVrxEditCtrl* edit = m_pendingStep ? m_stepEdit : (m_pendingEnd ? m_endEdit : nullptr);
    if (edit != nullptr) {
        edit->setFocus();
        edit->selectAll();
    }
    m_pendingStep = false;
    m_pendingEnd = false;
}

// Collects the current state for drawing. It may be called before the edits exist; their texts are
// then empty.
RynChangeGraph CRynTempoVolumeDlg::MakeGraph() const
{
    CVrxTraceScope trace(kFileId, 15);
    RynChangeGraph graph;
    graph.tempo = m_units.tempo;
    graph.change = m_change;
    graph.bars = m_bars;
    graph.current = m_current;
    graph.firstLabel = RynQText(GetBarLabel(m_first, m_pickupBars));
    // A span that reaches the section's last bar has no bar after it: with 8 bars and m_last at 7,
    // the label stays empty.
    if (m_last + 1 < m_barCount)
        graph.nextLabel = RynQText(GetBarLabel(m_last + 1, m_pickupBars));
    graph.stepText = m_stepEdit != nullptr ? m_stepEdit->text() : QString();
    graph.endText = m_endEdit != nullptr ? m_endEdit->text() : QString();
    const uint16_t valueElement = m_units.tempo ? kTempoColour : kVolumeColour;
    graph.labelFont = rynpart::DisplayFont(kLabelElement, dialogFont_);
    graph.valueFont = rynpart::DisplayFont(valueElement, dialogFont_);
    graph.background = RynElementColor(kGraphBackground, Qt::white);
    const KepColor bracket = GetSchemeElementColor(kBracketColour, uint16_t(rynpart::GeneralItem(kItemScheme, 0)));
    // The lowest byte is red, then green, then blue: 0x00A00000 gives a blue of 160.
    graph.bracket = QColor(int(bracket & 0xFF), int((bracket >> 8) & 0xFF), int((bracket >> 16) & 0xFF));
    graph.labels = RynElementColor(kLabelElement, Qt::black);
    graph.values = RynElementColor(valueElement, QColor(0, 0, 160));
    return graph;
}

void CRynTempoVolumeDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 16);
    CKepDialog::paintEvent(event);
    // A paint before OnInitDialog has made the edits and the preview area stops here.
    if (m_preview.isEmpty() || m_stepEdit == nullptr)
        return;
    QPainter painter(this);
    // The current value reads like a read-only edit box.
    {
        KepPainterDC dc(painter);
        CKepThemeXP().DrawPanelFramesAroundItems(dc, 0, this, { kCurrent }, 1, 1);
    }
    // Each value carries its unit: a note and "=" before a tempo, "%" or brackets round a volume.
    const QColor colour = m_units.tempo ? RynElementColor(kTempoColour, QColor(0, 0, 160)) : QColor(Qt::black);
    painter.setFont(VrxGetAppFont(true, false));
    painter.setPen(colour);
    // All three values use the step edit's size, so their unit marks line up even if the current
    // value's item has another size.
    const QSize size = m_stepEdit->size();
    for (const int id : { kCurrent, kStep, kEnd }) {
        const QRect item = GetDlgItem(id)->geometry();
        QRect box(QPoint(0, 0), size);
        box.moveCenter(item.center());
        const int gap = id == kCurrent ? 6 : 4;
        // For a box 40 wide starting at 100 with a gap of 4, the left area runs from 76 up to 96
        // and the right one starts at 144.
        const QRect left(box.left() - size.width() / 2 - gap, box.top(), size.width() / 2, box.height());
        const QRect right(box.right() + 1 + gap, box.top(), size.width() / 2, box.height());
        if (m_units.tempo) {
            // The note takes the left half of this area and the equals sign the right half.
            const QRect note = left.adjusted(0, left.height() / 12, -left.width() / 2, -left.height() / 12);
            KepPainterDC dc(painter);
            // QRect's right and bottom are the last pixels inside, so 1 is added for a rectangle
            // whose far edges lie outside. The colour is packed with red in the lowest byte.
            DrawNoteIcon(dc, KepRect { note.left(), note.top(), note.right() + 1, note.bottom() + 1 },
                KepColor(colour.red() | colour.green() << 8 | colour.blue() << 16));
            painter.drawText(
                left.adjusted(left.width() / 2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("="));
        } else if (m_units.percent) {
            painter.drawText(right, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%"));
        } else {
            painter.drawText(left, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("["));
            painter.drawText(right, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("]"));
        }
    }
    RynChangeGraph graph = MakeGraph();
    // The preview's ground as the user set it up: its colour, or its picture.
    CKepApp* app = KepGetApp();
    // Each step tolerates a missing object. Without a display element the graph paints its own
    // background; with one, the application is known to exist.
    const CKepConfigManager* store = app != nullptr ? app->GetSettingsStore() : nullptr;
    const CKepDisplaySettings* display = store != nullptr ? store->GetDisplaySettings() : nullptr;
    if (const CKepDisplayElement* ground = display != nullptr ? display->GetElement(kGraphBackground) : nullptr) {
        KepPainterDC dc(painter);
        const KepRect area { m_preview.left(), m_preview.top(), m_preview.right() + 1, m_preview.bottom() + 1 };
        app->DrawElementBackground(dc, area.left, area.top, area, *ground, false);
        // Otherwise Draw would paint over the ground just laid down.
        graph.paintBackground = false;
    }
    graph.Draw(painter, m_preview);
}
