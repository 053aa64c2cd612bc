/*
 * Shows a voicing's pitches as a check list and speaks a drop holder's message protocol. A fill
 * message reaches OnFillRequest, which rebuilds the lines through Setup and may tick them through
 * SetChecks; a value message collects the ticked pitches through GetChecked. Each line carries its
 * pitch as item data, and that number, not the label, is what ticking and collecting work with.
 * Setup also records which end of the list is the low one, and the lock, the scrolling and the
 * collecting order rely on it. Ticks, closing keys and loss of focus go out through Notify.
 */
#include "music/tools/dialogs/RynPitchListBox.h"

#include "common/VrxTraceScope.h"
#include "framework/controls/KepDropHolder.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/theory/RynFormula.h"
#include "music/tools/dialogs/RynToolServices.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/ui/KepDispatch.h"

#include <QKeyEvent>

namespace {
constexpr uint16_t kFileId = 2234;

// The value the list answers lives as long as the program; receivers copy it.
CRynPitchArray& ValueStore()
{
    // One store serves all lists of this class, so the next value request, from whichever list,
    // overwrites what an earlier answer points to.
    CVrxTraceScope trace(kFileId, 4);
    static CRynPitchArray value;
    return value;
}
} // namespace

CRynPitchListBox::CRynPitchListBox(QWidget* parent)
    : CKepCheckListBox(parent), text_(KepGetSysColor(COLOR_WINDOWTEXT)), background_(KepGetSysColor(COLOR_WINDOW))
{
    CVrxTraceScope trace(kFileId, 16);
    // A plain list box: no horizontal bar, which would cover the lowest line, the bass.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

QWidget* CRynPitchListBox::Make(QWidget* holder, int)
{
    CVrxTraceScope trace(kFileId, 5);
    auto* list = new CRynPitchListBox(holder);
    // Notify packs this id into its WM_COMMAND, so it has to be set before the first notification.
    KepSetControlId(list, KEP_DROP_LIST_ID);
    return list;
}

std::string CRynPitchListBox::PitchText(int pitch, uint16_t root, const CRynFormula* formula, uint16_t flats,
    int namingStyle, bool lowerOctaves)
{
    CVrxTraceScope trace(kFileId, 6);
    // A pitch outside the type (the bass of a slash chord) has no degree to spell it by: it is
    // named as a note, as without a type.
    if (root == 0 || formula == nullptr || !formula->ContainsNote(PlainNote(root), PitchToNote(pitch)))
        return GetNoteName(SpellNote(PitchToNote(pitch), flats));
    // Reached only with a root, a type and a pitch belonging to both; a missing one of these takes
    // the plain name above.
    return FormatPitchCode(formula->GetPitchSpelling(root, pitch, flats, namingStyle), lowerOctaves);
}

void CRynPitchListBox::Setup(const CRynPitchArray& pitches, uint16_t root, const CRynFormula* formula,
    bool insertAtTop, KepColor text, KepColor background, bool lock)
{
    CVrxTraceScope trace(kFileId, 1);
    text_ = text;
    background_ = background;
    lock_ = lock;
    clear();
    // Read once per fill: a later change of these settings shows in the labels only after the next
    // Setup.
    const uint16_t flats = ryntools::Flats();
    const int style = ryntools::NamingStyle();
    const bool lower = ryntools::LowerOctaves();
    for (int i = 0; i < pitches.GetCount(); ++i) {
        const int pitch = pitches.GetAt(i);
        const std::string label = "  " + PitchText(pitch, root, formula, flats, style, lower);
        // Inserting at the top turns the order round: 48, 52, 55 end up as 55, 52, 48 from the top
        // down. The index returned is where this line went, so the pitch lands on its own line.
        const int index = insertAtTop ? InsertString(0, label) : AddString(label);
        SetItemData(index, pitch);
    }
    // Compares the two ends only, so the pitches must come sorted one way or the other. A single
    // line counts as descending, which still gives LowestIndex 0.
    ascending_ = count() == 0 || GetItemData(0) < GetItemData(count() - 1);
    viewport()->update();
}

void CRynPitchListBox::SetChecks(const CRynPitchArray& pitches)
{
    CVrxTraceScope trace(kFileId, 2);
    for (int i = 0; i < count(); ++i)
        SetCheck(i, pitches.Find(uint8_t(GetItemData(i))) >= 0 ? 1 : 0);
    if (count() > 0) {
        // Making a row current can also select it, so the selection is cleared last.
        setCurrentRow(LowestIndex());
        scrollToItem(item(LowestIndex()));
        clearSelection();
    }
}

void CRynPitchListBox::GetChecked(CRynPitchArray& pitches) const
{
    CVrxTraceScope trace(kFileId, 7);
    pitches.RemoveAll();
    for (int k = 0; k < count(); ++k) {
        // Walks from the low end: with 55, 52, 48 on screen, k = 0 reads index 2, pitch 48.
        const int i = ascending_ ? k : count() - 1 - k;
        if (GetCheck(i) == 1)
            pitches.Add(uint8_t(GetItemData(i)));
    }
}

int CRynPitchListBox::ItemHeight() const
{
    CVrxTraceScope trace(kFileId, 8);
    const int row = count() > 0 ? sizeHintForRow(0) : 0;
    // An empty list has no row to measure and falls back on the other two heights.
    return std::max({row, MinimumItemHeight(), fontMetrics().height() + 2});
}

LRESULT CRynPitchListBox::WindowProc(uint32_t message, WPARAM, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 9);
    switch (message) {
    case KEP_DROP_FILL:
        return OnFillRequest(lParam);
    case KEP_DROP_GET_VALUE:
        return OnGetValue();
    default:
        return 0;
    }
}

LRESULT CRynPitchListBox::OnFillRequest(LPARAM request)
{
    CVrxTraceScope trace(kFileId, 14);
    const auto* fill = reinterpret_cast<const KepDropFill*>(request);
    const auto* data = fill != nullptr ? static_cast<const RynPitchListFill*>(fill->listData) : nullptr;
    // Without pitches the list keeps its present lines and answers a height of 0.
    if (data == nullptr || data->pitches == nullptr)
        return 0;
    if (fill->holder != nullptr)
        owner_ = fill->holder;
    Setup(*data->pitches, data->root, data->formula, data->insertAtTop, data->textColor, data->background, data->lock);
    // Ticks come after Setup, since they are matched against the pitches of the new lines.
    if (fill->select && data->ticked != nullptr)
        SetChecks(*data->ticked);
    // Four lines of 18 pixels answer 72.
    return LRESULT(ItemHeight()) * LRESULT(count());
}

LRESULT CRynPitchListBox::OnGetValue()
{
    CVrxTraceScope trace(kFileId, 15);
    GetChecked(ValueStore());
    return reinterpret_cast<LRESULT>(&ValueStore());
}

void CRynPitchListBox::OnCheckChanged(int index, int state)
{
    CVrxTraceScope trace(kFileId, 3);
    // The bass of a locked voicing stays.
    if (lock_ && state == 0 && index == LowestIndex()) {
        // The tick is put back and no notification goes out, so the owner sees no change.
        SetCheck(index, 1);
        viewport()->update();
        return;
    }
    viewport()->update();
    Notify(KEP_DL_SELCHANGE, RYN_PLN_CHECKCHANGE, true);
}

void CRynPitchListBox::Notify(uint16_t ownerCode, uint16_t parentCode, bool post)
{
    CVrxTraceScope trace(kFileId, 10);
    QObject* target = owner_.data();
    // The code is picked before the fallback below: the holder and the parent understand different
    // codes. The owner pointer turns null by itself when the holder is destroyed, and the parent
    // is told from then on.
    const uint16_t code = target != nullptr ? ownerCode : parentCode;
    if (target == nullptr)
        target = KepOwnerOf(this);
    if (target == nullptr)
        return;
    const WPARAM w = MakeWParam(uint16_t(KepControlId(this)), code);
    if (post)
        KepPostMessage(target, WM_COMMAND, w, reinterpret_cast<LPARAM>(this));
    else
        KepSendMessage(target, WM_COMMAND, w, reinterpret_cast<LPARAM>(this));
}

bool CRynPitchListBox::event(QEvent* e)
{
    CVrxTraceScope trace(kFileId, 11);
    if (e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Qt would use Tab to move the focus before keyPressEvent saw it, so it is handed over
        // here.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return CKepCheckListBox::event(e);
}

void CRynPitchListBox::keyPressEvent(QKeyEvent* event)
{
    CVrxTraceScope trace(kFileId, 12);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: Notify(KEP_DL_COMMIT, RYN_PLN_ENTER, true); return;
    case Qt::Key_Escape: Notify(KEP_DL_CANCEL, RYN_PLN_ESCAPE, true); return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: Notify(KEP_DL_TAB, RYN_PLN_TAB, true); return;
    default: CKepCheckListBox::keyPressEvent(event); return;
    }
}

void CRynPitchListBox::focusOutEvent(QFocusEvent* event)
{
    CVrxTraceScope trace(kFileId, 13);
    CKepCheckListBox::focusOutEvent(event);
    // Sent rather than posted, unlike the other notifications, and only after the base class has
    // dealt with the event.
    Notify(KEP_DL_KILLFOCUS, RYN_PLN_KILLFOCUS, false);
}
