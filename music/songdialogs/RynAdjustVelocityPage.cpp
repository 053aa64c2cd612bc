/*
 * Sets up a velocity change in one of four modes, each with one or two values, beside figures
 * about the events concerned. SetStats supplies the figures, ChooseMode derives a mode's starting
 * values from them, and CheckEntry takes over typed numbers when typing ends. Values are stored as
 * velocities even when shown as percentages, so text is converted on its way in and out. The
 * captions around the edit boxes are painted by paintEvent, so a change of mode needs a repaint as
 * well as new texts.
 */
#include "music/songdialogs/RynAdjustVelocityPage.h"

#include "framework/controls/VrxEditCtrl.h"
#include "framework/document/KepDocHost.h"
#include "music/song/RynSection.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QEvent>
#include <QGroupBox>
#include <QPainter>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2084;
}  // namespace

namespace {
constexpr int kLabels = 10461;
constexpr int kItemPercent = 208;
constexpr uint16_t kFigureColour = 101;
// One above the highest velocity, 127, so it can mark a missing figure or an unused second value.
constexpr uint8_t kNone = 128;
constexpr uint8_t kDefaultStep = 13;

// Gives 0 for an id that is not a mode's radio, which OnCommand uses to pick out the mode clicks.
int ModeOf(int radio)
{
    CVrxTraceScope trace(kFileId, 1);
    switch (radio) {
    case CRynAdjustVelocityPage::kRescale:
        return 1;
    case CRynAdjustVelocityPage::kGradient:
        return 2;
    case CRynAdjustVelocityPage::kQuantize:
        return 3;
    case CRynAdjustVelocityPage::kHumanize:
        return 4;
    default:
        return 0;
    }
}
} // namespace

CRynAdjustVelocityPage::CRynAdjustVelocityPage()
    : CRynAdjustPage(kDialogId, 0)
{
}

bool CRynAdjustVelocityPage::IsNothingToDo() const
{
    CVrxTraceScope trace(kFileId, 2);
    // Only rescaling can be recognised as having no effect, when the new maximum and minimum equal
    // the present ones. The other modes count as work as soon as there are events.
    return m_count == 0 || m_mode == 0 || (m_mode == 1 && m_value1 == m_highest && m_value2 == m_lowest);
}

void CRynAdjustVelocityPage::ReadInto(RynAdjustChoice& choice) const
{
    CVrxTraceScope trace(kFileId, 3);
    choice.velocityMode = m_mode;
    choice.velocity1 = m_value1;
    choice.velocity2 = m_value2;
}

void CRynAdjustVelocityPage::SetStats(const RynAdjustStats& stats)
{
    CVrxTraceScope trace(kFileId, 4);
    m_count = stats.eventCount;
    m_highest = stats.highest;
    m_lowest = stats.lowest;
    m_average = stats.mean;
    // Only the figures are refreshed here; the value boxes take their starting numbers from the
    // statistics in ChooseMode.
    if (HasWindow())
        ShowStats();
}

QString CRynAdjustVelocityPage::Shown(uint8_t velocity) const
{
    CVrxTraceScope trace(kFileId, 5);
    // The cap keeps kNone from reaching the conversion as a velocity of 128.
    return QString::number(m_percent ? VelocityToPercent(std::min<int>(velocity, 127)) : velocity);
}

bool CRynAdjustVelocityPage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 6);
    CKepDocHost* host = KepGetDocHost();
    // Percentages are the default, both without a document host and when the option is not set.
    m_percent = host == nullptr || host->GetGeneralItem(kItemPercent, 1) != 0;
    CRynAdjustPage::OnInitDialog();
    for (int i = 0; i < 2; ++i) {
        m_edits[i] = new CVrxEditCtrl(this);
        m_edits[i]->SetFilter(false, true, "", "");
        m_edits[i]->setMaxLength(3);
        m_edits[i]->setAlignment(Qt::AlignRight);
        m_edits[i]->setFont(VrxGetAppFont(true, false));
        RynReplaceItem(m_edits[i], this, i == 0 ? kValue1 : kValue2);
        m_edits[i]->installEventFilter(this);
        // textChanged also fires for setText, so m_updating has to be true around the page's own
        // writes, or they would count as the user's.
        connect(m_edits[i], &QLineEdit::textChanged, this, [this, i] {
            if (!m_updating)
                m_modified[i] = true;
        });
    }
    // The figures stand out in the highlight text colour.
    for (const int id : {kCount, kHighest, kAverage, kLowest})
        if (QWidget* figure = GetDlgItem(id)) {
            QPalette colours = figure->palette();
            colours.setColor(QPalette::WindowText,
                             RynElementColor(kFigureColour, colours.color(QPalette::WindowText)));
            figure->setPalette(colours);
        }
    m_mode = 0;
    // Passing false gets past the test for an unchanged mode, so the values and layout are set up
    // even though nobody clicked.
    ChooseMode(kRescale, false);
    RynCheck(GetDlgItem(kRescale), true);
    GetDlgItem(kRescale)->setFocus();
    // By the Windows dialog convention, false says that the focus has already been placed, here on
    // the Rescale radio.
    return false;
}

bool CRynAdjustVelocityPage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 7);
    if (HasWindow()) {
        ShowStats();
        UpdateControls();
    }
    return CRynAdjustPage::OnSetActive();
}

// Switches to the mode of the given radio and replaces both values with that mode's starting ones.
// A click on the mode already chosen is ignored, so it does not wipe out what the user typed.
void CRynAdjustVelocityPage::ChooseMode(int radio, bool clicked)
{
    CVrxTraceScope trace(kFileId, 8);
    const int mode = ModeOf(radio);
    if (clicked && mode == m_mode)
        return;
    m_mode = uint16_t(mode);
    auto* group = qobject_cast<QGroupBox*>(GetDlgItem(kValues));
    group->setTitle(GetDlgItem(radio)->property("text").toString());
    const QRect box = group->geometry();
    const bool two = mode == 1 || mode == 2;
    // In a group 200 wide, a pair of boxes starts 60 and 140 from the left edge, while a single
    // box starts at 120.
    m_edits[0]->move(box.left() + MulDiv(box.width(), 6, two ? 20 : 10), m_edits[0]->y());
    m_edits[1]->move(box.left() + MulDiv(box.width(), 14, 20), m_edits[1]->y());
    m_edits[1]->setVisible(two);
    // A missing figure becomes 0, so kNone is not offered as a starting value.
    const auto orZero = [](uint8_t v) { return v == kNone ? uint8_t(0) : v; };
    if (mode == 1) {
        m_value1 = orZero(m_highest);
        m_value2 = orZero(m_lowest);
    } else if (mode == 2) {
        // The gradient starts level, with both ends at the average.
        m_value1 = m_value2 = orZero(m_average);
    } else {
        m_value1 = kDefaultStep;
        // Quantize and humanize use one value; kNone marks the second as unused and leaves its
        // hidden box empty.
        m_value2 = kNone;
    }
    m_updating = true;
    m_edits[0]->setText(Shown(m_value1));
    m_edits[1]->setText(m_value2 != kNone ? Shown(m_value2) : QString());
    m_updating = false;
    update();
    UpdateControls();
}

void CRynAdjustVelocityPage::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 9);
    // Without events there is nothing to adjust, so no number can be entered.
    for (CVrxEditCtrl* edit : m_edits)
        edit->setEnabled(m_count > 0);
    UpdateSheetOK();
}

void CRynAdjustVelocityPage::ShowStats()
{
    CVrxTraceScope trace(kFileId, 10);
    RynSetWidgetText(GetDlgItem(kCount), std::to_string(m_count));
    const std::pair<int, uint8_t> figures[]
        = { { kHighest, m_highest }, { kAverage, m_average }, { kLowest, m_lowest } };
    for (const auto& [id, velocity] : figures) {
        std::string text = "-";
        // Brackets mark a plain velocity, such as [100], to tell it from a percentage.
        if (velocity != kNone)
            text = m_percent ? std::to_string(VelocityToPercent(velocity)) + "%" : "[" + std::to_string(velocity) + "]";
        RynSetWidgetText(GetDlgItem(id), text);
    }
    // The captions need repainting too, since their colour depends on the event count.
    update();
}

// Takes over a finished entry, if the user changed it. In rescale mode the other value may follow,
// so that the minimum does not end up above the maximum.
void CRynAdjustVelocityPage::CheckEntry(bool first)
{
    CVrxTraceScope trace(kFileId, 11);
    const int index = first ? 0 : 1;
    if (!m_modified[index])
        return;
    CVrxEditCtrl* edit = m_edits[index];
    int32_t number = 0;
    m_updating = true;
    // An entry that cannot be read gives way to the text saved when the box got the focus, and the
    // stored value stays.
    if (!RynReadEditNumber(edit, number)) {
        edit->setText(m_saved[index]);
    } else {
        // The range is that of the unit on show, so clamping comes before the conversion: 150
        // becomes 100 in percent and 127 as a velocity.
        const int32_t held = std::clamp(number, 1, m_percent ? 100 : 127);
        const uint8_t velocity = uint8_t(m_percent ? PercentToVelocity(held) : held);
        if (held != number) {
            edit->setText(QString::number(held));
        } else if (m_mode == 1 && first && m_highest != kNone && m_highest > 0) {
            // A new maximum rescales the minimum with it.
            m_value2 = uint8_t(std::clamp(MulDiv(velocity, m_lowest, m_highest), 1, 127));
            m_edits[1]->setText(Shown(m_value2));
        } else if (m_mode == 1 && !first && velocity > m_value1) {
            // A minimum above the maximum lifts the maximum to the same velocity: 60 typed against
            // a maximum of 50 makes both 60.
            m_value1 = velocity;
            m_edits[0]->setText(Shown(m_value1));
        }
        (first ? m_value1 : m_value2) = velocity;
    }
    m_updating = false;
    m_modified[index] = false;
    m_saved[index].clear();
    UpdateControls();
}

bool CRynAdjustVelocityPage::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 12);
    for (int i = 0; i < 2; ++i) {
        if (watched != m_edits[i])
            continue;
        if (event->type() == QEvent::FocusIn) {
            // Getting the focus starts a fresh edit: the flag is cleared and the present text is
            // kept for CheckEntry to restore.
            m_modified[i] = false;
            m_saved[i] = m_edits[i]->text();
        } else if (RynEndsTyping(event)) {
            CheckEntry(i == 0);
        }
    }
    return CRynAdjustPage::eventFilter(watched, event);
}

bool CRynAdjustVelocityPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 13);
    if (ModeOf(id) != 0 && code == BN_CLICKED) {
        ChooseMode(id, true);
        return true;
    }
    return CRynAdjustPage::OnCommand(id, code, lParam);
}

void CRynAdjustVelocityPage::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 14);
    CRynAdjustPage::paintEvent(event);
    // The edits and the mode are set up in OnInitDialog; before that there is nothing to label.
    if (m_edits[0] == nullptr || m_mode == 0)
        return;
    QPainter painter(this);
    painter.setFont(pageFont_);
    const KepColor ink = KepGetSysColor(m_count > 0 ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    // The system colour holds red in its lowest byte, then green, then blue.
    painter.setPen(QColor(ink & 0xFF, (ink >> 8) & 0xFF, (ink >> 16) & 0xFF));
    const std::string labels = RynDialogText(kLabels);
    // Picks the first caption field: rescale uses 0 and 1, gradient 2 and 3, quantize 4 and
    // humanize 5.
    const int first = m_mode == 1 ? 0 : (m_mode == 2 ? 2 : (m_mode == 3 ? 4 : 5));
    const QString suffix = m_percent ? QStringLiteral("%") : QStringLiteral("]");
    const QRect box = GetDlgItem(kValues)->geometry();
    for (int i = 0; i < (m_mode <= 2 ? 2 : 1); ++i) {
        const QRect edit = m_edits[i]->geometry();
        const int inset = edit.height() / 6;
        QString label = RynQText(RynTextField(labels, first + i));
        // The bracket opened here is closed by the suffix, so a plain velocity reads as [100]
        // around the box.
        if (!m_percent)
            label += QStringLiteral(" [");
        // The first caption starts at the group's edge and the second just past the first box;
        // both are right-aligned against their own box.
        const int left = i == 0 ? box.left() : m_edits[0]->geometry().right() + 1;
        painter.drawText(QRect(left, edit.top(), edit.left() - left, edit.height()).adjusted(inset, 0, -inset, 0),
            Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, label);
        // Moving the box's rectangle by its own width puts the suffix directly to its right.
        painter.drawText(edit.translated(edit.width(), 0).adjusted(inset, 0, -inset, 0),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, suffix);
    }
}
