/*
 * Keeps a combo's typed text and its selected index in step, so that the owner only ever has to
 * deal with list entries. Typing sets m_edited; when the focus leaves, the event filter calls
 * ConfirmTyped, which looks the text up and either emits activated or puts the last confirmed bar
 * back. A pick from the list emits activated as well, so both ways meet in the handler connected
 * in the constructor, which stores the index and notifies the parent. SetBars resets this state
 * without signals.
 */
#include "music/songdialogs/RynBarComboBox.h"

#include "framework/controls/VrxEditCtrl.h"
#include "music/basics/BarLabel.h"
#include "music/songdialogs/RynDialogItems.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"
#include "common/VrxTraceScope.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {
constexpr uint16_t kFileId = 2085;
}  // namespace

namespace {
constexpr int kLabelCharacters = 3; // the digits of 999
constexpr uint16_t kLabelElement = 211;
constexpr int kIndentPercent = 20;

// The colour holds red in its lowest byte and blue in the third, so 0x00A00000 becomes red 0,
// green 0, blue 160.
QColor Rgb(KepColor color)
{
    CVrxTraceScope trace(kFileId, 9);
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// The list's labels stand a fifth of the box's width in, in the bar label colour, four thirds
// of the font's character height apart.
class LabelDelegate : public QStyledItemDelegate {
public:
    explicit LabelDelegate(QComboBox* box)
        : QStyledItemDelegate(box)
        , m_box(box)
    {
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        CVrxTraceScope trace(kFileId, 10);
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        painter->save();
        painter->fillRect(option.rect, Rgb(KepGetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW)));
        painter->setPen(selected ? Rgb(KepGetSysColor(COLOR_HIGHLIGHTTEXT)) : RynElementColor(kLabelElement, Qt::black));
        painter->setFont(m_box->font());
        painter->drawText(option.rect.adjusted(MulDiv(m_box->width(), kIndentPercent, 100), 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data().toString());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        CVrxTraceScope trace(kFileId, 11);
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // A font 12 pixels high gives rows of 16 pixels.
        size.setHeight(MulDiv(QFontInfo(m_box->font()).pixelSize(), 4, 3));
        return size;
    }

private:
    QComboBox* m_box;
};
} // namespace

CRynBarComboBox::CRynBarComboBox(QWidget* parent)
    : QComboBox(parent)
    , m_edit(new CVrxEditCtrl(this))
{
    CVrxTraceScope trace(kFileId, 1);
    setEditable(true);
    // Pressing Enter on an unknown text would otherwise be able to add it to the list as a new
    // bar.
    setInsertPolicy(QComboBox::NoInsert);
    m_edit->SetCase(CVrxEditCtrl::Case::Lower);
    m_edit->SetFilter(false, true, "iI", "");
    m_edit->setMaxLength(kLabelCharacters);
    setLineEdit(m_edit);
    // Has to follow setLineEdit, which gives the field a default completer that would fill in
    // labels while the user types.
    setCompleter(nullptr);
    m_edit->installEventFilter(this);
    installEventFilter(this);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, RynElementColor(kLabelElement, Qt::black));
    setPalette(colours);
    view()->setItemDelegate(new LabelDelegate(this));
    // textEdited fires for the user's typing but not for setText, so restoring a label in code
    // does not count as an edit.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    connect(this, &QComboBox::activated, this, [this] {
        // Stored before the parent hears of it, so a handler that asks the box finds the new bar
        // already confirmed.
        Confirmed();
        KepNotifyParent(this, CBN_SELCHANGE);
    });
}

bool CRynBarComboBox::Create(const QFont& font, const QRect& rectangle, QWidget* parent, int id)
{
    CVrxTraceScope trace(kFileId, 12);
    setParent(parent);
    setFont(font);
    m_edit->setFont(font);
    view()->setFont(font);
    setGeometry(rectangle);
    KepSetControlId(this, id);
    show();
    return true;
}

bool CRynBarComboBox::CreateFromItem(int itemId, QWidget* parent, const QFont& font)
{
    CVrxTraceScope trace(kFileId, 2);
    setFont(font);
    m_edit->setFont(font);
    view()->setFont(font);
    return RynReplaceItem(this, parent, itemId);
}

void CRynBarComboBox::SetBars(int count, int pickups)
{
    CVrxTraceScope trace(kFileId, 3);
    m_pickups = pickups;
    // Clearing and filling move the current index; blocked, the owner hears nothing of it.
    const QSignalBlocker block(this);
    clear();
    for (int bar = 0; bar < count; ++bar)
        addItem(QString::fromStdString(GetBarLabel(bar, pickups)), bar);
    // Filling an empty combo can select its first row, so the selection is taken away again: after
    // SetBars no bar is chosen.
    setCurrentIndex(-1);
    m_previous = -1;
    m_edited = false;
}

void CRynBarComboBox::Confirmed()
{
    CVrxTraceScope trace(kFileId, 4);
    m_previous = currentIndex();
    m_edited = false;
}

// Typing "99" in a section of 20 bars while index 4 was confirmed finds nothing, so index 4 and
// its label return and the result is -1. With no confirmed bar the field is emptied. Signals are
// blocked here; telling the owner is left to ConfirmTyped.
int CRynBarComboBox::TakeTyped()
{
    CVrxTraceScope trace(kFileId, 5);
    m_edited = false;
    const QString text = m_edit->text().trimmed();
    const int found = text.isEmpty() ? -1 : findText(text, Qt::MatchFixedString);
    const int shown = found >= 0 ? found : m_previous;
    const QSignalBlocker block(this);
    setCurrentIndex(shown);
    // Set explicitly because selecting an index that is already current would leave the wrong text
    // standing.
    m_edit->setText(shown >= 0 ? itemText(shown) : QString());
    return found;
}

bool CRynBarComboBox::ConfirmTyped()
{
    CVrxTraceScope trace(kFileId, 13);
    // The flag is cleared in TakeTyped, so a second call without new typing reports nothing twice.
    if (!m_edited)
        return false;
    const int found = TakeTyped();
    if (found < 0)
        return false;
    // The label counts as a choice in the list: the owner hears it the same way.
    emit activated(found);
    return true;
}

// The scroll bar's width is taken off first: a box 117 wide with a scroll bar of 17 gives an
// indent of 20.
int CRynBarComboBox::GetLabelIndent() const
{
    CVrxTraceScope trace(kFileId, 7);
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return MulDiv(width() - scrollBar, kIndentPercent, 100);
}

void CRynBarComboBox::resizeEvent(QResizeEvent* event)
{
    CVrxTraceScope trace(kFileId, 8);
    QComboBox::resizeEvent(event);
    m_edit->setTextMargins(GetLabelIndent(), 0, 0, 0);
}

bool CRynBarComboBox::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 6);
    // The box holds the focus for its edit field and hands the field its focus events itself;
    // the list dropping down takes no focus from the box.
    const bool focus = event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut;
    if (!focus || (watched != this && watched != m_edit)
        || static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
        return QComboBox::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        // The bar selected on entry becomes the one to fall back to, even if the owner set it in
        // code since the last confirmation.
        m_previous = currentIndex();
        m_edited = false;
    } else if (m_edited) {
        // Taken before the box's own handling, which would choose a label only when its case
        // matches and would leave any other text standing.
        ConfirmTyped();
    }
    return QComboBox::eventFilter(watched, event);
}
