/*
 * Edits lyric syllables in place on the segment grid, with one line edit that moves from syllable
 * to syllable. An open edit stands either on an existing event, held in editedEvent_, or on a free
 * tick, held in pendingTick_; the other of the two is KEP_NONE. Keys reach OnEditKey first, typed
 * text goes through OnEditChanged to Commit, and leaving goes through CloseEdit, which removes a
 * syllable left empty. The first change sends kEditBegins, and changed_ remembers that a closing
 * which is not silent owes a kEditEnded.
 */
#include "music/segment/controls/RynLyricDataCtrl.h"

#include "framework/drawing/KepCompressFonts.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/foundation/KepRectArray.h"
#include "music/app/RynApp.h"
#include "music/events/RynCellDrawing.h"
#include "music/events/RynSegment.h"
#include "music/events/SegmentEventValues.h"
#include "music/segment/controls/HarmonyStrip.h"
#include "music/segment/controls/SegmentDisplay.h"
#include "music/song/RynSegmentFactory.h"
#include "music/tracks/RynLinkContext.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSavedDC.h"
#include "music/events/RynSegmentEvent.h"
#include "music/segment/model/RynLyricGridModel.h"
#include "music/segment/model/RynSegmentLayout.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2304;
}  // namespace

// The in-place syllable edit: it hands navigation keys and the characters that end a
// syllable to the grid before it types them.
class CRynLyricEdit : public QLineEdit {
public:
    CRynLyricEdit(CRynLyricDataCtrl* grid)
        : QLineEdit(grid)
        , grid_(grid)
    {
        CVrxTraceScope trace(kFileId, 29);
        setMaxLength(16);
        setFrame(false);
        hide();
        // textEdited reports the user's typing and not setText, so typed text goes to the grid's
        // Commit as it is entered, without waiting for the edit to close.
        connect(this, &QLineEdit::textEdited, this, [this] { grid_->OnEditChanged(); });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        CVrxTraceScope trace(kFileId, 30);
        // The grid sees the key before the line edit does. When it takes the key, the edit may
        // already stand on another syllable or be closed, so the event must not reach the line
        // edit as well.
        if (grid_->OnEditKey(event->key(), event->modifiers(), event->text()))
            return;
        QLineEdit::keyPressEvent(event);
        // The caret moved inside a long syllable: the view keeps it in sight.
        if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && !hasSelectedText())
            grid_->ScrollCaretIntoView();
        // A hyphen or a punctuation mark is typed, then it ends the syllable.
        static const QString kTypedEnds = QStringLiteral("-_,.?!");
        // The line edit has handled the mark by now and textEdited has passed the text to Commit,
        // so the Right key given here finds the caret at the end and runs MoveNext(0). A mark
        // typed in the middle of a word leaves the caret before the end and moves nothing.
        if (event->text().size() == 1 && kTypedEnds.contains(event->text()) && cursorPosition() == text().size())
            grid_->OnEditKey(Qt::Key_Right, Qt::NoModifier, QString());
    }
    bool focusNextPrevChild(bool) override {
        CVrxTraceScope trace(kFileId, 31);
        // Refusing the focus change makes Qt deliver Tab and Backtab to keyPressEvent, where
        // OnEditKey turns them into moves between syllables.
        return false;
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        CVrxTraceScope trace(kFileId, 32);
        QLineEdit::focusOutEvent(event);
        // Another window or a menu taking the focus for a while leaves the edit open.
        if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
            grid_->OnEditFocusLost();
    }

private:
    CRynLyricDataCtrl* grid_;
};

namespace {
// Posted to the grid itself after a new layout while the edit is open.
constexpr uint32_t kMsgKeepEditInView = WM_USER + 0x61;
constexpr uint16_t kEditState = 1512;
constexpr uint16_t kLinkedToNotes = 0x80; // the lyric follows the linked part's notes
constexpr uint16_t kLaneRefresh = 1508;
constexpr uint16_t kToolChanged = 1509;
constexpr uint16_t kRuleElement = 33;
constexpr uint16_t kFrameElement = 26; // dark outline of panels
constexpr int32_t kChordKind = 1;
constexpr int32_t kScaleKind = 3;
constexpr int32_t kMelodyKind = 4;
constexpr int32_t kLyricKind = 6;
// The harmony text element stands in when the linked track names no element of its own.
constexpr uint16_t kStripFontElement = 203;

// The text is in code page 1252, as Commit stores it; it has to pass through Cp1252ToUtf8 before
// the line edit shows it.
std::string TextOf(const CKepEventKernel& event)
{
    CVrxTraceScope trace(kFileId, 1);
    return event.GetDataString();
}
} // namespace

// The edit is a child widget, so Qt deletes it together with the grid and edit_ needs no delete.
CRynLyricDataCtrl::CRynLyricDataCtrl(QWidget* parent)
    : CRynSegmentDataCtrl(std::make_unique<CRynLyricGridModel>(), parent)
    , edit_(new CRynLyricEdit(this))
    , fonts_(std::make_unique<CKepCompressFonts>(12))
{
    CVrxTraceScope trace(kFileId, 2);
    KepSetControlId(edit_, kEditId);
}

CRynLyricDataCtrl::~CRynLyricDataCtrl() = default;

// The cast holds because the constructor hands the base a CRynLyricGridModel.
CRynLyricGridModel& CRynLyricDataCtrl::LyricModel() const
{
    CVrxTraceScope trace(kFileId, 3);
    return static_cast<CRynLyricGridModel&>(Model());
}

QLineEdit* CRynLyricDataCtrl::GetEdit() const
{
    CVrxTraceScope trace(kFileId, 4);
    return edit_;
}

// The base runs first because the syllable positions are rebuilt from the harmony of its new
// layout. An open edit is placed at once and placed again when the posted message reaches
// KeepEditInView.
void CRynLyricDataCtrl::UpdateLayout()
{
    CVrxTraceScope trace(kFileId, 5);
    CRynSegmentDataCtrl::UpdateLayout();
    if (Model().GetLayout() != nullptr)
        LyricModel().RebuildPositions(Model().GetLayout()->GetHarmony());
    if (IsEditing()) {
        PlaceEdit();
        // The editor scrolls to its cursor bar once its new layout is in place; the syllable
        // being typed is brought into sight after that.
        KepPostMessage(this, kMsgKeepEditInView);
    }
}

// Runs some time after the layout that asked for it, so the edit and the layout are checked again:
// either may be gone by then. PlaceEdit comes last because scrolling moves the syllable's box.
void CRynLyricDataCtrl::KeepEditInView()
{
    CVrxTraceScope trace(kFileId, 37);
    const CRynSegmentLayout* layout = Model().GetLayout();
    if (!IsEditing() || layout == nullptr || !layout->IsValid())
        return;
    if (editedEvent_ != KEP_NONE)
        ScrollEventIntoView(editedEvent_, false);
    else
        ScrollTickIntoView(pendingTick_, true);
    PlaceEdit();
}

LRESULT CRynLyricDataCtrl::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 38);
    if (message == kMsgKeepEditInView) {
        KeepEditInView();
        return 0;
    }
    return CRynSegmentDataCtrl::OnMessage(message, wParam, lParam);
}

// Gives the box of the syllable being edited in the grid's coordinates at the current scroll
// position. It is worked out afresh at each call, so callers must ask again after scrolling or
// after a change of duration.
KepRect CRynLyricDataCtrl::EditBox() const
{
    CVrxTraceScope trace(kFileId, 6);
    const CRynSegment* segment = Model().GetSegment();
    KepRect rect;
    if (editedEvent_ != KEP_NONE && segment != nullptr) {
        rect = Model().GetEventShape(*segment->GetEvent(editedEvent_), segment->GetTime(editedEvent_), GetScrollX(),
                                     GetScrollY())
                   .GetBoundingRect();
        rect.left += 1;
        rect.right -= 1;
    } else {
        // A free tick has no event to measure, so an empty text event stands in to give the row's
        // top, bottom and left edge. Setting right to left then makes the box zero wide, and
        // callers that need a width must raise it themselves.
        CRynSegmentEvent empty;
        empty.MakeText(0, "");
        rect = Model().GetEventShape(*empty.GetKernel(), pendingTick_, GetScrollX(), GetScrollY()).GetBoundingRect();
        rect.left += 1;
        rect.right = rect.left;
    }
    return rect;
}

KepRect CRynLyricDataCtrl::EditRect() const
{
    CVrxTraceScope trace(kFileId, 33);
    KepRect rect = EditBox();
    // An eighth of the height comes off at the top and at the bottom: a box 24 high leaves an edit
    // 18 high, set in by 3.
    const int32_t shrink = rect.Height() / 8;
    rect.top += shrink;
    rect.bottom -= shrink;
    // A free place is a thin mark until its first letter makes the syllable; a text too long
    // for its box scrolls inside the edit.
    rect.right = std::max(rect.right, rect.left + 1);
    return rect;
}

// Picks the cut of the label font in which the text fits the width. The one-pixel image is only
// there to give a device context to measure with. Without a layout or a face name the edit's own
// font family is used, and when no cut is found the edit keeps its present font.
QFont CRynLyricDataCtrl::FittingFont(int32_t boxHeight, int32_t width, const QString& text)
{
    CVrxTraceScope trace(kFileId, 34);
    const CRynSegmentLayout* layout = Model().GetLayout();
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    KepPainterDC dc(image);
    KepLogFont base = layout != nullptr ? layout->GetLabelFont() : KepLogFont{};
    if (base.faceName.empty())
        base.faceName = edit_->font().family().toStdString();
    // The fonts are made for three quarters of the box height, so a box 24 high asks for 18. This
    // has to come before GetFittingFont, which chooses among them.
    fonts_->CreateFonts(dc, base, std::max(1, boxHeight * 3 / 4));
    const KepLogFont* fitting = fonts_->GetFittingFont(dc, width, Utf8ToCp1252(text.toStdString()));
    return fitting != nullptr ? dc.ResolveFont(*fitting) : edit_->font();
}

void CRynLyricDataCtrl::PlaceEdit()
{
    CVrxTraceScope trace(kFileId, 7);
    // The font is fitted to the whole box, while the widget takes the smaller EditRect. For a free
    // tick the box is zero wide, so the width is raised to 1 for the font search.
    const KepRect box = EditBox();
    // The syllable's own cut of the text font: narrower as the syllable grows.
    const QFont font = FittingFont(box.Height(), std::max(1, box.Width()), edit_->text());
    if (font != edit_->font())
        edit_->setFont(font);
    const KepRect rect = EditRect();
    edit_->setGeometry(rect.left, rect.top, rect.Width(), std::max(1, rect.Height()));
    edit_->setTextMargins(0, 0, 0, 0);
    // Typed in the editor's own colours.
    if (const CRynSegmentLayout* layout = Model().GetLayout()) {
        QPalette colours = edit_->palette();
        const auto q = [](KepColor c) { return QColor(int(KepRed(c)), int(KepGreen(c)), int(KepBlue(c))); };
        colours.setColor(QPalette::Text, q(layout->GetForeColour()));
        colours.setColor(QPalette::Base, q(layout->GetColour(false)));
        edit_->setPalette(colours);
    }
}

// Opens the edit on an event, or on a free tick when event is KEP_NONE. The caret argument is 1
// for the start, 2 for the end, and 0 to leave both caret and focus to the caller, as OpenEditAt
// needs. Any edit must be closed before the call; an open one is left as it is.
void CRynLyricDataCtrl::OpenEdit(int32_t event, int32_t tick, int caret)
{
    CVrxTraceScope trace(kFileId, 8);
    CRynSegment* segment = Model().GetSegment();
    // Every way into an edit closes the one before.
    if (IsEditing()) {
        AssertFail(1009);
        return;
    }
    if (segment == nullptr)
        return;
    editedEvent_ = event;
    pendingTick_ = event != KEP_NONE ? KEP_NONE : tick;
    changed_ = false;
    // Filling in the text is not an edit by the user: while suppress_ is set, OnEditChanged does
    // not pass it on to Commit.
    suppress_ = true;
    edit_->setText(QString::fromStdString(Cp1252ToUtf8(event != KEP_NONE ? TextOf(*segment->GetEvent(event)) : "")));
    suppress_ = false;
    PlaceEdit();
    const int32_t at = event != KEP_NONE ? segment->GetTime(event) : tick;
    if (event != KEP_NONE)
        ScrollEventIntoView(event, false);
    else
        ScrollTickIntoView(tick, true);
    // Scrolling may have moved the syllable since the first placing, so the edit is placed again
    // before it is shown.
    PlaceEdit();
    edit_->show();
    const int32_t bar = Model().GetLayout()->TickToBar(at);
    SegmentEditState* state = Model().GetState();
    // The cursor bar follows the edit, and kCursorChanged is posted only when the bar differs, so
    // moving between syllables of one bar does not repeat it.
    if (bar != KEP_NONE && state->cursorBar != bar) {
        state->cursorBar = bar;
        update();
        Post(kCursorChanged);
    }
    if (caret != 0) {
        edit_->setCursorPosition(caret == 1 ? 0 : edit_->text().size());
        edit_->setFocus();
    }
    // An existing syllable sounds its note when the edit opens. A free tick stays silent here and
    // sounds in Commit, once its first letter makes a syllable.
    if (event != KEP_NONE)
        SoundSyllable(at);
    update();
    Post(kEditState);
}

// Opens the edit with the caret under the mouse. The caret can be found only after OpenEdit has
// set text, font and position, since cursorPositionAt measures the edit as it then stands.
// OpenEdit may also refuse, hence the check before the caret is touched.
void CRynLyricDataCtrl::OpenEditAt(int32_t event, int32_t tick, const QPoint& at)
{
    CVrxTraceScope trace(kFileId, 35);
    OpenEdit(event, tick, 0);
    if (!IsEditing())
        return;
    edit_->setCursorPosition(edit_->cursorPositionAt(edit_->mapFrom(this, at)));
    edit_->setFocus();
}

// Closes the edit and returns true only when it removed an emptied syllable. Events after that one
// have then moved down by one, so a caller holding a later index must lower it. A silent closing
// still removes the syllable but sends neither kEditState nor the begin and end messages.
bool CRynLyricDataCtrl::CloseEdit(bool silent)
{
    CVrxTraceScope trace(kFileId, 9);
    if (!IsEditing())
        return false;
    bool removed = false;
    CRynSegment* segment = Model().GetSegment();
    // A free tick has no event in the segment yet, so forgetting the tick is all it takes to drop
    // it.
    if (pendingTick_ != KEP_NONE) {
        pendingTick_ = KEP_NONE;
    } else if (segment != nullptr) {
        if (TextOf(*segment->GetEvent(editedEvent_)).empty()) {
            // Removing the syllable is a change in itself. If no earlier change announced the
            // edit, kEditBegins has to go out before the event disappears.
            if (!changed_ && !silent)
                Send(kEditBegins);
            segment->RemoveAt(editedEvent_);
            // The selection holds event indices, so it is told which one went.
            Model().UpdateSelectionIndex(editedEvent_, KEP_NONE);
            removed = true;
            changed_ = true;
        }
        editedEvent_ = KEP_NONE;
    }
    const bool changed = changed_;
    changed_ = false;
    edit_->hide();
    // Moving the focus to the grid raises the edit's focus-out event, which ends in
    // OnEditFocusLost. That is why this comes after the edited event and the pending tick have
    // been reset.
    if (edit_->hasFocus())
        setFocus();
    update();
    if (!silent) {
        Post(kEditState);
        // Sent last, when the event is settled and the edit's own state is cleared, so that
        // whoever receives it meets a closed edit.
        if (changed)
            Send(kEditEnded);
    }
    return removed;
}

// Writes the typed text into the segment and returns whether there is a syllable to move on from.
// With enter set, a free tick returns false and stays open, so the Enter key does not step over
// places without text. An existing syllable may be stored empty here; CloseEdit removes it later.
bool CRynLyricDataCtrl::Commit(bool enter)
{
    CVrxTraceScope trace(kFileId, 10);
    CRynSegment* segment = Model().GetSegment();
    if (segment == nullptr || !IsEditing())
        return false;
    // Surrounding spaces are cut off first, so text of spaces alone counts as empty. In code page
    // 1252 a character is one byte, which makes text.size() the number of characters used for the
    // duration below.
    std::string text = Utf8ToCp1252(edit_->text().trimmed().toStdString());
    // Announced before the first change only; changed_ is set at the end, so later letters of the
    // same syllable fall under the same begin.
    if (editedEvent_ != KEP_NONE && !changed_)
        Send(kEditBegins);
    if (pendingTick_ != KEP_NONE) {
        if (enter || text.empty())
            return false;
        CRynSegmentEvent maker;
        maker.MakeText(1, text);
        Send(kEditBegins);
        const int32_t tick = pendingTick_;
        // The first letter turns the free tick into an event. From here on the edit stands on that
        // event, and pendingTick_ is cleared so that the next letter changes the syllable instead
        // of inserting a second one.
        editedEvent_ = Model().InsertEvent(tick, *maker.GetKernel());
        pendingTick_ = KEP_NONE;
        SoundSyllable(tick);
    }
    CRynSegmentEvent facade;
    facade.SetKernel(segment->GetEvent(editedEvent_));
    facade.GetOwnedKernel()->SetDataString(text);
    // The duration depends on the text length, so it is worked out anew with each change, and
    // PlaceEdit afterwards fits the edit to the new box.
    facade.SetDuration(LyricModel().SyllableDuration(editedEvent_, int32_t(text.size())));
    segment->SetAt(editedEvent_, facade.GetOwnedKernel());
    PlaceEdit();
    changed_ = true;
    update();
    Post(kLaneRefresh);
    return true;
}

// Plays the linked part's note that belongs to the syllable at this tick. It stays silent unless
// there is an application with a MIDI output and its sound action on, and the linked track follows
// notes and has a cell of its own at the tick.
void CRynLyricDataCtrl::SoundSyllable(int32_t tick) const
{
    CVrxTraceScope trace(kFileId, 11);
    CRynApp* app = GetRynApp();
    const CRynSegmentLayout* layout = Model().GetLayout();
    const CRynLinkContext* context = layout != nullptr ? layout->GetHarmony() : nullptr;
    const SegmentPlacement* placement = layout != nullptr ? layout->GetPlacement() : nullptr;
    if (app == nullptr || context == nullptr || placement == nullptr || placement->sectionId == 0 ||
        context->IsEmpty() || !context->TestLinkFlags(kLinkedToNotes) || !app->HasMidiOut(false) || !app->GetSoundAction())
        return;
    const int item = context->FindItem(tick);
    // Only a cell of the song's own track has a context to play in.
    const CRynSegment* notes = item != KEP_NONE ? context->GetItem(item).segment : nullptr;
    if (notes == nullptr || notes->GetLength() <= 0 || context->GetItem(item).cell == KEP_NONE)
        return;
    // The linked cell repeats from the item's start, as the syllable positions are found.
    const int32_t at = (tick - context->GetItemStart(item)) % notes->GetLength();
    // Only notes that start exactly on the tick count. Those of velocity 0 are passed over, and
    // the first other one is tried, after which the search ends whether or not it could be played.
    for (int i = notes->FindTime(at); i < notes->GetCount() && notes->GetTime(i) == at; ++i) {
        CRynSegmentEvent facade;
        facade.AttachKernel(notes->GetEvent(i));
        const bool sounds = facade.GetVelocity() != 0;
        // The facade was only lent the segment's event, so it is detached before it goes out of
        // scope.
        facade.AttachKernel(nullptr);
        if (!sounds)
            continue;
        auto stream = std::make_unique<CKepMidiStream>();
        if (app->CompileTrackRange(*stream, placement->sectionId, context->GetTrackId(), context->GetItem(item).cell,
                at, nullptr, *notes->GetEvent(i), nullptr) &&
            app->StartStream(stream.get(), nullptr, 0, true, 0))
            stream.release();
        return;
    }
}

void CRynLyricDataCtrl::OnEditChanged()
{
    CVrxTraceScope trace(kFileId, 12);
    if (!suppress_)
        Commit(false);
}

// Moves the edit forward to the next syllable or free position. Mode 0 serves Right and Space,
// mode 1 Tab and Enter, and mode 2 Delete, which considers existing syllables only. When there is
// nowhere to go the present edit stays open.
void CRynLyricDataCtrl::MoveNext(int mode)
{
    CVrxTraceScope trace(kFileId, 13);
    const CRynSegment* segment = Model().GetSegment();
    if (segment == nullptr || !IsEditing())
        return;
    int32_t start = 0;
    int next = KEP_NONE;
    if (editedEvent_ != KEP_NONE) {
        const CKepEventKernel& event = *segment->GetEvent(editedEvent_);
        CRynSegmentEvent facade;
        facade.AttachKernel(const_cast<CKepEventKernel*>(&event));
        // The search starts from the syllable's last tick: time 960 and duration 240 give 1199. An
        // empty syllable counts as its start alone, because closing the edit will remove it and
        // free its place.
        start = segment->GetTime(editedEvent_) + (TextOf(event).empty() ? 0 : facade.GetDuration() - 1);
        facade.AttachKernel(nullptr);
        next = editedEvent_ + 1;
    } else {
        start = pendingTick_;
        next = LyricModel().FirstEventFrom(pendingTick_);
    }
    if (next >= segment->GetCount())
        next = KEP_NONE;
    const int32_t position =
        mode == 2 ? KEP_NONE : LyricModel().FindPosition(start, true, mode == 1 && next != KEP_NONE, KEP_NONE);
    int32_t targetEvent = KEP_NONE;
    int32_t targetTick = KEP_NONE;
    // A free position is taken only if a syllable of the smallest duration fits before the next
    // event. With position 960 and a minimum of 120, an event at 1000 is less than 1080, so the
    // event itself is the target.
    if (next != KEP_NONE && (position == KEP_NONE || segment->GetTime(next) < position + LyricModel().GetMinDuration()))
        targetEvent = next;
    else if (position != KEP_NONE)
        targetTick = position;
    else
        return;
    // The emptied syllable lay before the target, so its removal moves the target down by one:
    // event 5 becomes event 4.
    if (CloseEdit(false) && targetEvent != KEP_NONE)
        --targetEvent;
    OpenEdit(targetEvent, targetTick, 1);
}

// Mirrors MoveNext toward the start, with the same three modes, and puts the caret at the end of
// the target. Indices need no correction after CloseEdit, because a removed syllable lies behind
// the target.
void CRynLyricDataCtrl::MovePrevious(int mode)
{
    CVrxTraceScope trace(kFileId, 14);
    const CRynSegment* segment = Model().GetSegment();
    if (segment == nullptr || !IsEditing())
        return;
    int32_t start = 0;
    int previous = KEP_NONE;
    int bound = KEP_NONE;
    if (editedEvent_ != KEP_NONE) {
        start = segment->GetTime(editedEvent_);
        previous = editedEvent_ - 1;
        // The bound is the event in front of which a new syllable has to end. An empty syllable is
        // about to be removed, so it does not count and the event after it takes its part.
        bound = TextOf(*segment->GetEvent(editedEvent_)).empty() ? editedEvent_ + 1 : editedEvent_;
    } else {
        start = pendingTick_;
        bound = LyricModel().FirstEventFrom(pendingTick_);
        previous = bound - 1;
    }
    if (previous < 0)
        previous = KEP_NONE;
    if (bound >= segment->GetCount())
        bound = KEP_NONE;
    // The latest start that leaves room for the smallest duration: a bound at 1920 and a minimum
    // of 120 give 1800.
    const int32_t limit = bound != KEP_NONE ? segment->GetTime(bound) - LyricModel().GetMinDuration() : KEP_NONE;
    const int32_t position =
        mode == 2 ? KEP_NONE : LyricModel().FindPosition(start, false, mode == 1 && previous != KEP_NONE, limit);
    int32_t targetEvent = KEP_NONE;
    int32_t targetTick = KEP_NONE;
    if (previous != KEP_NONE) {
        CRynSegmentEvent facade;
        facade.AttachKernel(segment->GetEvent(previous));
        const int32_t end = segment->GetTime(previous) + facade.GetDuration();
        facade.AttachKernel(nullptr);
        // The free position wins only when it lies beyond the end of the previous syllable, that
        // is, between it and the present one. Otherwise the previous syllable is nearer and is
        // opened.
        if (position != KEP_NONE && end < position)
            targetTick = position;
        else
            targetEvent = previous;
    } else if (position != KEP_NONE) {
        targetTick = position;
    } else {
        return;
    }
    CloseEdit(false);
    OpenEdit(targetEvent, targetTick, 2);
}

// Decides which keys leave the syllable. True means that the key is used up, false that the line
// edit or the window around it may handle it.
bool CRynLyricDataCtrl::OnEditKey(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    CVrxTraceScope trace(kFileId, 15);
    // A selection rules out both ends, so the first arrow or Backspace acts on the selected text
    // inside the edit and only a later one leaves the syllable.
    const bool atStart = edit_->cursorPosition() == 0 && !edit_->hasSelectedText();
    const bool atEnd = edit_->cursorPosition() == edit_->text().size() && !edit_->hasSelectedText();
    const bool shift = (modifiers & Qt::ShiftModifier) != 0;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (Commit(true))
            MoveNext(1);
        return true;
    case Qt::Key_Tab:
        if (shift)
            MovePrevious(1);
        else
            MoveNext(1);
        return true;
    case Qt::Key_Backtab:
        MovePrevious(1);
        return true;
    case Qt::Key_Left:
        if (atStart) {
            MovePrevious(0);
            return true;
        }
        return false;
    case Qt::Key_Right:
        if (atEnd) {
            MoveNext(0);
            return true;
        }
        return false;
    case Qt::Key_Backspace:
        if (atStart) {
            // Backspace at the start goes to an existing syllable and skips free positions, as
            // Delete does at the end. Neither joins two syllables or deletes text across them.
            MovePrevious(2);
            return true;
        }
        return false;
    case Qt::Key_Delete:
        if (atEnd) {
            MoveNext(2);
            return true;
        }
        return false;
    case Qt::Key_Escape:
        // Not a move of the edit: the syllable being typed stays open, and the key goes on to
        // the window around the grid (the segment editor picks the selection tool with it).
        return false;
    case Qt::Key_Space:
        // A space ends the syllable without being typed.
        if (atEnd)
            MoveNext(0);
        return true;
    default:
        (void)text;
        return false;
    }
}

void CRynLyricDataCtrl::ScrollCaretIntoView()
{
    CVrxTraceScope trace(kFileId, 36);
    const CRynSegmentLayout* layout = Model().GetLayout();
    if (!IsEditing() || layout == nullptr || !layout->IsValid())
        return;
    // The caret rectangle is relative to the edit, so the edit's own x is added to get a grid
    // coordinate. A caret left of the segment's start is held at tick 0.
    const int32_t x = edit_->x() + edit_->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    ScrollTickIntoView(std::max(0, layout->ViewXToTick(x, GetScrollX())), true);
}

// When the grid itself has taken the focus, only the edit closes and the text tool stays. When the
// focus went elsewhere the tool is released too, which closes the edit through OnToolChanged.
void CRynLyricDataCtrl::OnEditFocusLost()
{
    CVrxTraceScope trace(kFileId, 16);
    if (!IsEditing())
        return;
    if (QApplication::focusWidget() == this)
        CloseEdit(false);
    else
        ReleaseTool();
}

// Returning to tool 0 ends an open edit and leaves its syllable selected, so that work goes on
// with the same event.
void CRynLyricDataCtrl::OnToolChanged()
{
    CVrxTraceScope trace(kFileId, 17);
    CRynSegmentDataCtrl::OnToolChanged();
    const SegmentEditState* state = Model().GetState();
    if (state != nullptr && state->tool == 0 && IsEditing()) {
        // The index is saved because CloseEdit clears editedEvent_. It is used only if nothing was
        // removed, since otherwise it would name the following event.
        const int32_t edited = editedEvent_;
        if (!CloseEdit(false) && edited != KEP_NONE) {
            Model().SetSelected(edited, true);
            Post(kEditState);
        }
    }
    update();
}

// Closes the edit without notifications and puts the tool back directly. OnToolChanged is not
// called here, so the syllable does not become selected as it does in ReleaseTool.
void CRynLyricDataCtrl::CancelEdit()
{
    CVrxTraceScope trace(kFileId, 18);
    CloseEdit(true);
    SegmentEditState* state = Model().GetState();
    if (state != nullptr && state->tool != 0) {
        state->tool = 0;
        setCursor(Qt::ArrowCursor);
        Post(kToolChanged);
    }
    CRynSegmentDataCtrl::CancelEdit();
}

// The edit is closed while the grid is still in its normal state, before the base switches to the
// recording display.
void CRynLyricDataCtrl::SetRecordDisplay(bool recording, bool live)
{
    CVrxTraceScope trace(kFileId, 19);
    if (recording)
        CloseEdit(false);
    CRynSegmentDataCtrl::SetRecordDisplay(recording, live);
}

void CRynLyricDataCtrl::ReleaseTool()
{
    CVrxTraceScope trace(kFileId, 20);
    SegmentEditState* state = Model().GetState();
    if (state == nullptr)
        return;
    // With tool 0 already set there is no tool change to report, and closing the edit is enough.
    // Otherwise OnToolChanged does the closing and selects the syllable.
    if (state->tool == 0) {
        CloseEdit(false);
        return;
    }
    state->tool = 0;
    OnToolChanged();
    Post(kToolChanged);
}

bool CRynLyricDataCtrl::ScrollBy(int32_t dx, int32_t dy, bool notify)
{
    CVrxTraceScope trace(kFileId, 21);
    const bool moved = CRynSegmentDataCtrl::ScrollBy(dx, dy, notify);
    // The edit is a separate widget that does not move with the drawn grid, so each scroll has to
    // place it again.
    if (moved && IsEditing())
        PlaceEdit();
    return moved;
}

bool CRynLyricDataCtrl::HasSelection() const
{
    CVrxTraceScope trace(kFileId, 22);
    return IsEditing() || CRynSegmentDataCtrl::HasSelection();
}

void CRynLyricDataCtrl::GetLaneValues(RynLaneValues& out) const
{
    CVrxTraceScope trace(kFileId, 23);
    // With the text tool the values describe the syllable being typed or the free tick, both of
    // which the selection used by the base knows nothing about.
    const SegmentEditState* state = Model().GetState();
    if (state != nullptr && state->tool == RYN_SEG_TEXT)
        LyricModel().DescribeEdit(out, editedEvent_, pendingTick_);
    else
        CRynSegmentDataCtrl::GetLaneValues(out);
}

// Changes the tool without going through OnToolChanged, so neither the edit nor the selection is
// touched. The caller must have checked that there is a state.
void CRynLyricDataCtrl::SwitchTool(uint32_t tool)
{
    CVrxTraceScope trace(kFileId, 24);
    SegmentEditState* state = Model().GetState();
    if (state->tool != tool) {
        state->tool = tool;
        Post(kToolChanged);
    }
}

void CRynLyricDataCtrl::mousePressEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 25);
    SegmentEditState* state = Model().GetState();
    const KepRect strip = Model().GetStripRect(Client(), GetScrollX(), GetScrollY());
    const QPoint at = event->position().toPoint();
    const bool onStrip = at.x() >= strip.left && at.x() < strip.right && at.y() >= strip.top && at.y() < strip.bottom;
    // The base handles presses that are not text editing: other buttons, the harmony strip, other
    // tools, read-only segments and the recording display. A left press of this kind closes an
    // open edit first.
    if (event->button() != Qt::LeftButton || onStrip || state == nullptr || state->tool != RYN_SEG_TEXT ||
        state->segment == nullptr || state->readOnly || IsRecordDisplay()) {
        if (IsEditing() && event->button() == Qt::LeftButton)
            CloseEdit(false);
        CRynSegmentDataCtrl::mousePressEvent(event);
        return;
    }
    const int32_t x = int32_t(event->position().x());
    const int32_t y = int32_t(event->position().y());
    const KepRect client{0, 0, width(), height()};
    // The hit test runs before any edit is closed, so the index refers to the list with the edited
    // syllable still in it.
    int index = Model().EventAtPoint(x, y, client, GetScrollX(), GetScrollY());
    if (index != KEP_NONE) {
        // With syllable 2 emptied and 5 clicked, closing removes 2 and the click now means event
        // 4. A click on a syllable before the edited one keeps its index.
        const int32_t edited = editedEvent_;
        if (CloseEdit(false) && edited != KEP_NONE && edited <= index) {
            // The emptied syllable that was edited is gone: the clicked one moved down.
            if (edited == index)
                return;
            --index;
        }
        // Selected syllables are worked on with the selection tool, the selection kept.
        if (Model().HasSelection()) {
            SwitchTool(0);
            update();
            return;
        }
        OpenEditAt(index, KEP_NONE, at);
        return;
    }
    const KepRect area = Model().GetDataRect(false, client, GetScrollX(), GetScrollY());
    if (x < area.left || x >= area.right || y < area.top || y >= area.bottom)
        return;
    CloseEdit(false);
    // Ticks before the start are held at 0, and the tick is snapped only when the view has a snap.
    // The edit opens only where the model finds the resulting tick free.
    int32_t tick = std::max(0, Model().GetLayout()->ViewXToTick(x, GetScrollX()));
    if (Model().GetLayout()->GetView().snap != 0)
        tick = Model().GetLayout()->SnapTick(tick, false);
    if (LyricModel().IsFree(tick))
        OpenEdit(KEP_NONE, tick, 1);
}

// Goes straight from the selection tool into typing, on the syllable under the mouse or on a free
// tick. An occupied tick is turned away before tool, selection or drag are changed.
void CRynLyricDataCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    CVrxTraceScope trace(kFileId, 26);
    SegmentEditState* state = Model().GetState();
    if (event->button() != Qt::LeftButton || state == nullptr || state->tool != 0 || state->readOnly ||
        state->segment == nullptr || IsRecordDisplay())
        return;
    const int32_t x = int32_t(event->position().x());
    const int32_t y = int32_t(event->position().y());
    const KepRect client{0, 0, width(), height()};
    const int index = Model().EventAtPoint(x, y, client, GetScrollX(), GetScrollY());
    int32_t tick = std::max(0, Model().GetLayout()->ViewXToTick(x, GetScrollX()));
    if (Model().GetLayout()->GetView().snap != 0)
        tick = Model().GetLayout()->SnapTick(tick, false);
    if (index == KEP_NONE && !LyricModel().IsFree(tick))
        return;
    CancelDrag();
    // A selection left in place would make the next press on a syllable switch back to tool 0, as
    // mousePressEvent does.
    Model().SelectAll(false);
    SwitchTool(RYN_SEG_TEXT);
    OpenEditAt(index, index == KEP_NONE ? tick : KEP_NONE, event->position().toPoint());
}

void CRynLyricDataCtrl::keyPressEvent(QKeyEvent* event)
{
    CVrxTraceScope trace(kFileId, 27);
    SegmentEditState* state = Model().GetState();
    if (event->key() == Qt::Key_F2 && state != nullptr && state->tool == 0 && Model().HasSelection() &&
        !IsRecordDisplay()) {
        // Read before SelectAll clears the selection. Of several selected syllables, the one at
        // the front of the list is opened, with the caret at its end.
        const int32_t first = Model().GetSelection().front();
        Model().SelectAll(false);
        SwitchTool(RYN_SEG_TEXT);
        OpenEdit(first, KEP_NONE, 2);
        return;
    }
    CRynSegmentDataCtrl::keyPressEvent(event);
}

// Draws the frame around the open edit and then the strip of linked harmony. The edit is a child
// widget, so Qt paints it over the inside of the frame.
void CRynLyricDataCtrl::DrawForeground(KepDC& dc, const KepRect& rect, int32_t scrollX, int32_t scrollY)
{
    CVrxTraceScope trace(kFileId, 28);
    const CRynSegmentLayout& layout = *Model().GetLayout();
    if (IsEditing()) {
        // The frame of the edit, at the syllable box's full height, in the scheme's outline
        // colour on the editor's background.
        const KepRect box = EditBox();
        KepRect frame = EditRect();
        // A narrow edit, such as the one-pixel mark of a free tick, gets two pixels on the left so
        // that the frame does not close up on it.
        frame.left -= frame.Width() <= 3 ? 2 : 1;
        frame.right += 1;
        frame.top = box.top;
        frame.bottom = box.bottom;
        const KepSavedDC saved(dc);
        dc.SelectPen(KepPen{PS_SOLID, 1, RynSchemeColour(kFrameElement)});
        dc.SelectBrush(KepBrush::Solid(layout.GetColour(false)));
        dc.Rectangle(frame);
    }
    const CRynLinkContext* harmony = layout.GetShownHarmony();
    int first = 0;
    int last = 0;
    const KepRect strip = Model().GetStripRect(Client(), scrollX, scrollY);
    // Without harmony, strip height or an item in view, the function ends here and the ruled lines
    // below are not drawn either.
    if (harmony == nullptr || strip.Height() <= 0 ||
        !RynVisibleHarmonyItems(layout, *harmony, rect, scrollX, first, last))
        return;
    for (int item = first; item <= last; ++item) {
        const CRynSegment* segment = harmony->GetItem(item).segment;
        const int32_t start = harmony->GetItemStart(item);
        // The last item may reach beyond the segment, so its cell is cut at the layout's length.
        const int32_t end = std::min(harmony->GetItemEnd(item), layout.GetLength());
        const KepRect cell{layout.TickToViewX(start, scrollX), strip.top, layout.TickToViewX(end, scrollX),
                           strip.bottom};
        if (segment == nullptr || cell.Width() <= 0)
            continue;
        CKepRectArray cells;
        cells.Add(cell);
        RynCellDrawRequest request;
        request.dc = &dc;
        request.cells = &cells;
        const uint16_t element = harmony->GetColorElement(true);
        // The font takes seven tenths of the cell height, so a cell 20 high gives -14; negative
        // heights ask for a character height, as in Windows fonts.
        request.font = SegmentElementFont(element != 0 ? element : kStripFontElement, -MulDiv(cell.Height(), 7, 10), 400);
        request.textColor = RynHarmonyElementColour(*harmony, true, layout.GetForeColour());
        request.backColor = RynHarmonyElementColour(*harmony, false, layout.GetColour(true));
        request.shaded = RynCellShading();
        request.namingA = RynHarmonyNaming();
        request.namingB = RynNoteNaming();
        request.namingC = RynLowerOctaves() ? 1 : 0;
        const int32_t kind = segment->GetKind();
        request.formulas = RynActiveFormulas(kind != kScaleKind);
        const KepSavedDC saved(dc);
        // Chords, scales and lyrics name themselves: the item's segment draws as its own cell.
        if (kind == kChordKind || kind == kScaleKind || kind == kLyricKind) {
            // Only a cell of its own events can name itself; a context hands resolved cells.
            if (segment->GetFillMode() == CRynSegment::kFillEvents)
                segment->DrawCells(request);
            else
                FillCellBackground(dc, cell, request.backColor, request.shaded);
            continue;
        }
        // Notes and hits are placed by the linked part's setting; a context linked to one
        // melody segment alone has none, and then the notes' own span stands in.
        CKepEventKernel range;
        request.partSetting = harmony->GetRangeEvent();
        if (request.partSetting == nullptr && kind == kMelodyKind) {
            // The limits start crossed over, so a segment without a usable pitch keeps lowest
            // above highest and gets no range. Pitches 60, 64 and 67 give 60 to 67.
            int lowest = 127;
            int highest = 0;
            for (int i = 0; i < segment->GetCount(); ++i) {
                const int pitch = RynGetValue(*segment->GetEvent(i), RYN_ATTR_PITCH) & 0xFF;
                if (pitch < 128) {
                    lowest = std::min(lowest, pitch);
                    highest = std::max(highest, pitch);
                }
            }
            if (lowest <= highest) {
                CRynSegmentEvent maker;
                // The range is copied into a variable of the outer scope because the maker ends
                // with this block, while request.partSetting is still read by DrawCells.
                range.Copy(*maker.MakeNoteRange(lowest, highest));
                request.partSetting = &range;
            }
        }
        // With neither a setting nor a range there is no way to place the notes, so the cell shows
        // its background alone.
        if (request.partSetting == nullptr) {
            FillCellBackground(dc, cell, request.backColor, request.shaded);
            continue;
        }
        // The item's own part of the linked track, drawn as a cell that shows that content.
        std::unique_ptr<CRynSegment> transient = RynCreateSegment(kind);
        if (transient == nullptr)
            continue;
        // The temporary segment takes the length of the visible item, not of the linked cell, and
        // the linked cell is passed along as its content. It is freed at the end of this pass.
        transient->SetLength(end - start, layout.GetResolution());
        transient->SetFillMode(CRynSegment::kFillTransient);
        request.content = segment;
        transient->DrawCells(request);
    }
    // Ruled above, below and at both ends, as the song grid rules its rows.
    const KepColor rule = RynSchemeColour(kRuleElement);
    // The top, left and right rules lie one pixel outside the strip, while the bottom rule covers
    // its last row of pixels.
    dc.FillSolidRect(KepRect{strip.left - 1, strip.top - 1, strip.right + 1, strip.top}, rule);
    dc.FillSolidRect(KepRect{strip.left - 1, strip.bottom - 1, strip.right + 1, strip.bottom}, rule);
    dc.FillSolidRect(KepRect{strip.left - 1, strip.top - 1, strip.left, strip.bottom}, rule);
    dc.FillSolidRect(KepRect{strip.right, strip.top - 1, strip.right + 1, strip.bottom}, rule);
}

