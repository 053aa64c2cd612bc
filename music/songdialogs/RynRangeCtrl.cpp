/*
 * Offers a span of bars through three radio buttons, two bar boxes and a marker box, and keeps
 * them in step with m_chooser, which holds the choice. SetRange has to come before CreateFromItem
 * or Create, because Build fills the boxes and a caption from it. Both creators run Build and then
 * Start, which places the children, sets the opening mode and posts the first change. A later
 * choice goes to the chooser first and is then notified to the owner. Key presses of the children
 * pass through eventFilter, which decides whether the focus moves inside the control or leaves it.
 */
#include "music/songdialogs/RynRangeCtrl.h"

#include "framework/controls/KepComboBox.h"
#include "framework/controls/VrxEditCtrl.h"
#include "music/songdialogs/RynBarComboBox.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>

namespace {
constexpr uint16_t kFileId = 2177;
}  // namespace

namespace {
constexpr int kCaptions = 10479;
constexpr uint16_t kMarkerText = 225;
constexpr int kDesignWidth = 156;
constexpr int kDesignHeight = 53;

// The children's rectangles in dialog units, row by row.
struct ChildRect {
    int x, y, width, height;
};
// The order has to match the children array in Layout, and FocusRow returns the same row numbers.
// Rows 0 to 2 are the radio buttons, 3 the first bar, 4 the label, 5 the last bar and 6 the
// markers.
constexpr ChildRect kRows[] = {
    { 6, 6, 64, 9 },
    { 6, 22, 50, 9 },
    { 6, 38, 52, 9 },
    { 60, 19, 36, 12 },
    { 100, 22, 10, 9 },
    { 114, 19, 36, 12 },
    { 60, 35, 90, 12 },
};
} // namespace

CRynRangeCtrl::CRynRangeCtrl(QWidget* parent)
    : QWidget(parent)
{
    CVrxTraceScope trace(kFileId, 1);
    setFocusPolicy(Qt::TabFocus);
    // The control stands on the button face, whatever page or dialog it is placed on.
    const KepColor face = KepGetSysColor(COLOR_BTNFACE);
    QPalette colours = palette();
    // A KepColor has red in its low byte: 0xC8D0D4 gives red 0xD4, green 0xD0 and blue 0xC8.
    colours.setColor(QPalette::Window, QColor(int(face & 0xFF), int((face >> 8) & 0xFF), int((face >> 16) & 0xFF)));
    setPalette(colours);
    setAutoFillBackground(true);
}

void CRynRangeCtrl::SetRange(const RynBarSpanSetup& setup, const std::string& barWord)
{
    CVrxTraceScope trace(kFileId, 2);
    m_chooser.SetRange(setup);
    m_barWord = barWord;
}

bool CRynRangeCtrl::CreateFromItem(QWidget* parent, int itemId)
{
    CVrxTraceScope trace(kFileId, 3);
    // Tested before Build, so a missing item leaves the control without children.
    if (KepGetDlgItem(parent, itemId) == nullptr)
        return false;
    // Set before Build, which passes this font to the bar boxes.
    setFont(VrxGetAppFont(false, false));
    Build();
    if (!RynReplaceItem(this, parent, itemId))
        return false;
    Start();
    return true;
}

bool CRynRangeCtrl::Create(const QRect& rect, QWidget* parent, int id)
{
    CVrxTraceScope trace(kFileId, 15);
    // A set m_from means that Build has run; a second run would add another set of children.
    if (parent == nullptr || m_from != nullptr)
        return false;
    setParent(parent);
    KepSetControlId(this, id);
    setGeometry(rect);
    setFont(VrxGetAppFont(false, false));
    Build();
    show();
    Start();
    return true;
}

void CRynRangeCtrl::Start()
{
    CVrxTraceScope trace(kFileId, 16);
    Layout();
    // Mode 0 belongs to none of the buttons, which count from 1. They show whatever mode the
    // chooser reports after it.
    SetMode(0);
    Notify(kRynRangeChanged);
}

QRadioButton* CRynRangeCtrl::GetRadio(int mode) const
{
    CVrxTraceScope trace(kFileId, 4);
    return mode >= 1 && mode <= 3 ? m_radios[mode - 1] : nullptr;
}

void CRynRangeCtrl::Build()
{
    CVrxTraceScope trace(kFileId, 5);
    const std::string captions = RynDialogText(kCaptions);
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        std::string caption = RynTextField(captions, i);
        // The second caption alone takes the owner's bar word: with "Measure", a caption
        // containing "Bars" reads "Measures". Without such a word it stays as loaded.
        if (const size_t at = caption.find("Bar"); i == 1 && at != std::string::npos && !m_barWord.empty())
            caption.replace(at, 3, m_barWord);
        m_radios[i] = new QRadioButton(this);
        RynSetWidgetText(m_radios[i], caption);
        KepSetControlId(m_radios[i], i + 1);
        group->addButton(m_radios[i], i + 1);
        m_radios[i]->installEventFilter(this);
        // QRadioButton emits clicked for a user's click and for click(), but not for setChecked,
        // so SetMode does not come back here. Choosing the current mode again changes and notifies
        // nothing.
        connect(m_radios[i], &QRadioButton::clicked, this, [this, i] {
            if (i + 1 == m_chooser.GetMode())
                return;
            SetMode(i + 1);
            Notify(kRynRangeChanged);
            // Focus moves after SetMode, because ShowSpan has enabled the box by then and a
            // disabled widget does not take the focus.
            if (i + 1 == CRynBarSpanChooser::kBars)
                m_from->setFocus();
            else if (i + 1 == CRynBarSpanChooser::kMarker)
                m_markerBox->setFocus();
        });
    }
    const RynBarSpanSetup& setup = m_chooser.GetSetup();
    m_from = new CRynBarComboBox;
    m_to = new CRynBarComboBox;
    // Placed by the layout once the control has its size.
    m_from->Create(font(), QRect(), this, 4);
    m_to->Create(font(), QRect(), this, 5);
    for (CRynBarComboBox* box : { m_from, m_to }) {
        box->SetBars(setup.bars, setup.pickups);
        box->installEventFilter(this);
        // The keys of a focused bar box may reach its edit field rather than the box, so both are
        // watched.
        box->GetEdit()->installEventFilter(this);
    }
    m_label = new QLabel(this);
    m_label->setAlignment(Qt::AlignCenter);
    RynSetWidgetText(m_label, RynTextField(captions, 4));
    m_markerBox = new CKepComboBox(this);
    KepSetControlId(m_markerBox, 6);
    m_markerBox->installEventFilter(this);
    const QColor text = RynElementColor(kMarkerText, Qt::black);
    m_markerBox->SetColors(KepColor(text.red() | text.green() << 8 | text.blue() << 16), KepGetSysColor(COLOR_WINDOW),
                           KepGetSysColor(COLOR_BTNSHADOW), KepGetSysColor(COLOR_BTNFACE));
    const CRynMarkerIndex& markers = m_chooser.GetMarkers();
    // Markers are added in index order, so a box index is also the chooser's marker index, as
    // SetMarker and ShowSpan take it.
    for (int i = 0; i < markers.GetCount(); ++i)
        m_markerBox->addItem(RynQText(" " + markers.GetLabel(i)), markers.GetTick(i));
    setTabOrder(m_radios[0], m_radios[1]);
    setTabOrder(m_radios[1], m_radios[2]);
    setTabOrder(m_radios[2], m_from);
    setTabOrder(m_from, m_to);
    setTabOrder(m_to, m_markerBox);
    // The owner hears the choices as the control's own notification.
    connect(m_from, &QComboBox::activated, this, [this] {
        m_chooser.SetFirst(m_from->currentIndex());
        ShowSpan();
        Notify(kRynRangeChanged);
    });
    connect(m_to, &QComboBox::activated, this, [this] {
        m_chooser.SetLast(m_to->currentIndex());
        ShowSpan();
        Notify(kRynRangeChanged);
    });
    connect(m_markerBox, &QComboBox::activated, this, [this](int index) {
        m_chooser.SetMarker(index);
        Notify(kRynRangeChanged);
    });
}

void CRynRangeCtrl::ConfirmTyped()
{
    CVrxTraceScope trace(kFileId, 6);
    // In the other modes the bar boxes are disabled and empty, so there is no typed label to take.
    if (m_chooser.GetMode() != CRynBarSpanChooser::kBars)
        return;
    m_from->ConfirmTyped();
    m_to->ConfirmTyped();
}

void CRynRangeCtrl::Layout()
{
    CVrxTraceScope trace(kFileId, 7);
    // Centres the design area in the control; in a control smaller than that the offsets turn
    // negative and the edges are cut evenly.
    const int dx = (width() - RynDialogUnitsX(this, kDesignWidth)) / 2;
    const int dy = (height() - RynDialogUnitsY(this, kDesignHeight)) / 2;
    QWidget* children[] = { m_radios[0], m_radios[1], m_radios[2], m_from, m_label, m_to, m_markerBox };
    for (int row = 0; row < 7; ++row) {
        const ChildRect& r = kRows[row];
        // The three boxes are at least as high as their size hint, while buttons and label get two
        // units more than their rectangle.
        const int height = row == 3 || row == 5 || row == 6
            ? std::max(RynDialogUnitsY(this, r.height), children[row]->sizeHint().height())
            : RynDialogUnitsY(this, r.height + 2);
        // Each child is centred on its row's middle, so a box higher than its rectangle grows both
        // ways. Row 3 has its middle at 19 + 12 / 2 = 25 units.
        const int top = dy + RynDialogUnitsY(this, r.y + r.height / 2) - height / 2;
        children[row]->setGeometry(dx + RynDialogUnitsX(this, r.x), top, RynDialogUnitsX(this, r.width), height);
    }
}

void CRynRangeCtrl::resizeEvent(QResizeEvent* event)
{
    CVrxTraceScope trace(kFileId, 8);
    QWidget::resizeEvent(event);
    // A resize can arrive before Build, when there is nothing to place yet.
    if (m_from != nullptr)
        Layout();
}

void CRynRangeCtrl::SetMode(int mode)
{
    CVrxTraceScope trace(kFileId, 9);
    m_chooser.SetMode(mode);
    // The buttons follow the chooser's mode and not the argument, as the two can differ for mode
    // 0.
    for (int i = 0; i < 3; ++i)
        m_radios[i]->setChecked(i + 1 == m_chooser.GetMode());
    ShowSpan();
}

void CRynRangeCtrl::ShowSpan()
{
    CVrxTraceScope trace(kFileId, 10);
    const bool bars = m_chooser.GetMode() == CRynBarSpanChooser::kBars;
    const bool marker = m_chooser.GetMode() == CRynBarSpanChooser::kMarker;
    // Blocked so that filling the boxes from the chooser is not taken for a new choice by whoever
    // listens to them.
    const QSignalBlocker blockFrom(m_from);
    const QSignalBlocker blockTo(m_to);
    const QSignalBlocker blockMarker(m_markerBox);
    m_from->setEnabled(bars);
    m_to->setEnabled(bars);
    m_from->setCurrentIndex(bars ? m_chooser.GetBound(true) : -1);
    m_to->setCurrentIndex(bars ? m_chooser.GetBound(false) : -1);
    // An index of -1 that was already set changes nothing, so text still standing in the edit
    // fields is cleared explicitly.
    if (!bars) {
        m_from->GetEdit()->clear();
        m_to->GetEdit()->clear();
    }
    m_markerBox->setEnabled(marker);
    m_markerBox->setCurrentIndex(marker ? m_chooser.GetMarker() : -1);
}

void CRynRangeCtrl::Notify(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 11);
    KepPostNotify(this, code);
}

// Row 4 is not returned: the label has no event filter. A box and its edit field count as the same
// row.
int CRynRangeCtrl::FocusRow(QObject* watched) const
{
    CVrxTraceScope trace(kFileId, 12);
    for (int i = 0; i < 3; ++i)
        if (watched == m_radios[i])
            return i;
    if (watched == m_from || watched == m_from->GetEdit())
        return 3;
    if (watched == m_to || watched == m_to->GetEdit())
        return 5;
    if (watched == m_markerBox)
        return 6;
    return -1;
}

bool CRynRangeCtrl::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 13);
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    const bool shift = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier) != 0;
    const int row = FocusRow(watched);
    uint16_t code = 0;
    if (tab) {
        // Tab leaves from the last bar or the marker box, Shift+Tab from the second or third
        // button, and the first button is left both ways. Other Tabs get code 0 and Qt moves the
        // focus inside, as from the first bar to the last.
        const bool out = row == 0 || ((row == 1 || row == 2) && shift) || ((row == 5 || row == 6) && !shift);
        code = out ? kRynRangeTabOut : 0;
    } else if (key->key() == Qt::Key_Up && row == 0) {
        code = kRynRangeUpOut;
    } else if (key->key() == Qt::Key_Down && row == 2) {
        code = kRynRangeDownOut;
    }
    // Left on the first button and Right on the third have no neighbour, so they go on to the
    // default handling; Up and Down there already have a code for the owner.
    if (code == 0 && row >= 0 && row <= 2 && !tab
        && (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
        // An arrow key chooses the neighbouring mode as a click on its button does, and the
        // click's focus move to the mode's box stands.
        const bool back = key->key() == Qt::Key_Up || key->key() == Qt::Key_Left;
        const bool ahead = key->key() == Qt::Key_Down || key->key() == Qt::Key_Right;
        const int next = back ? row - 1 : row + 1;
        if ((back || ahead) && next >= 0 && next <= 2) {
            // Focus comes before the click. The other way round, the button would take the focus
            // back from the box that the click had moved it to.
            m_radios[next]->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            m_radios[next]->click();
            return true;
        }
    }
    if (code == 0)
        return QWidget::eventFilter(watched, event);
    // The owner moves the focus on; Shift travels with a Tab as the owner reads it.
    m_shiftOnTab = shift;
    Notify(code);
    return true;
}

void CRynRangeCtrl::focusInEvent(QFocusEvent* event)
{
    CVrxTraceScope trace(kFileId, 14);
    QWidget::focusInEvent(event);
    // The control passes the focus to its checked button. Before Build the pointers are null,
    // hence the test.
    for (QRadioButton* radio : m_radios)
        if (radio != nullptr && radio->isChecked()) {
            radio->setFocus();
            return;
        }
}
