/*
 * Runs the modal editor for one cell of a track: the caller hands in the segment, part and view,
 * OnInitDialog turns the form's items into live controls, and the caller reads the results back
 * afterwards. SetSegment has to come first, since the kind of editor, the title and the traits
 * come from the part it copies. User actions arrive through OnCommand and go on to RunControl,
 * while the editor's own changes come back as notifications. Both paths end in UpdateControls,
 * which works out the buttons afresh from the fill mode, play state and undo stacks. Undo steps
 * hold the state before a change, so undo and redo are the same exchange between two stacks.
 */
#include "music/segment/controls/RynSegmentEditDlg.h"

#include "framework/app/KepApp.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepDropComboCtrl.h"
#include "framework/controls/KepToolComboCtrl.h"
#include "framework/drawing/KepThemeXP.h"
#include "music/app/RynApp.h"
#include "music/basics/PartKindTraits.h"
#include "music/events/RynCellDrawing.h"
#include "music/events/RynSegment.h"
#include "music/events/SegmentClipboard.h"
#include "music/segment/controls/RynLyricDataCtrl.h"
#include "music/segment/controls/RynMelodyDataCtrl.h"
#include "music/segment/controls/RynRhythmDataCtrl.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynSegmentDataCtrl.h"
#include "music/segment/controls/RynSegmentHeaderCtrl.h"
#include "music/segment/controls/RynViewLists.h"
#include "music/segment/controls/SegmentDisplay.h"
#include "music/segment/model/RynFillTakeOver.h"
#include "music/settings/RynSegmentSettings.h"
#include "music/song/RynSegmentFactory.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/KepTipFont.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxMessageBox.h"
#include "common/VrxTraceScope.h"
#include "framework/controls/KepDropValueCtrl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace {
// First argument of the trace scopes below; the second is a number that differs from function to
// function.
constexpr uint16_t kFileId = 2312;
}  // namespace

namespace {
// These ids have to match the items of the dialog form: GetDlgItem finds the controls by them and
// RunControl switches on the same values.
constexpr int kHZoomList = 11387;
constexpr int kZoomToWidth = 11449;
constexpr int kHZoomIn = 11388;
constexpr int kHZoomOut = 11389;
constexpr int kVZoomList = 11390;
constexpr int kZoomToHeight = 11450;
constexpr int kVZoomIn = 11391;
constexpr int kVZoomOut = 11392;
constexpr int kSnap = 11394;
constexpr int kGridList = 11393;
constexpr int kMoreGrid = 11395;
constexpr int kLessGrid = 11396;
constexpr int kPartSetup = 11438;
constexpr int kProperties = 11454;
constexpr int kSelectAll = 11452;
constexpr int kToolBox = 11402;
constexpr int kRepeat = 11451;
constexpr int kAutostyle = 11455;
constexpr int kUndo = 11460;
constexpr int kRedo = 11462;
constexpr int kGoToStart = 11328;
constexpr int kPriorBar = 11456;
constexpr int kNextBar = 11458;
constexpr int kPlay = 11486;
constexpr int kPlaySolo = 11485;
constexpr int kPlayBar = 11484;
constexpr int kPlayBarSolo = 11483;
constexpr int kHelp = 57670;
// With 20 steps held, the next edit pushed drops the oldest one. Undo and redo only move steps
// from one stack to the other, so they do not add to the total.
constexpr size_t kUndoLimit = 20;
constexpr uint32_t kStrListTips = 10317;
constexpr uint32_t kStrGridItem = 10487;
constexpr uint32_t kMsgLoseChanges = 10622;
constexpr uint32_t kStrSetupPart = 10290;
constexpr int kWorkspaceColorsItem = 108;
// Grid modes are the indexes 0 to 6; the grid buttons stop at both ends.
constexpr int kGridModes = 7;
// Tools past this slot wait in the tool box's drop-down list.
constexpr int kLastToolSlot = 5;

// "Setup %s" with the part's name.
std::string RynFormatSetupTip(const std::string& name)
{
    CVrxTraceScope trace(kFileId, 39);
    std::string text = KepLoadString(kStrSetupPart);
    const size_t at = text.find("%s");
    // The name goes in by replacement, not as a printf argument, so "Bass" gives "Setup Bass" and
    // a resource text without the mark is returned unchanged.
    return at == std::string::npos ? text : text.replace(at, 2, name);
}

// One push button of the form: its item id, the image it gets, and the letters of the dialog edges
// (L, T, R, B) it stays attached to when the dialog is resized.
struct ButtonDef {
    int id;
    uint32_t image;
    const char* edges;
};

// The lists and the tool box are not in here because they are other control classes, so
// OnInitDialog makes and anchors them separately. A button added here also needs a case in
// RunControl, and an entry in IsCheckButton if it shows a state.
constexpr ButtonDef kButtons[] = {
    {kZoomToWidth, 9518, "LT"}, {kHZoomIn, 9482, "LT"},     {kHZoomOut, 9483, "LT"},   {kZoomToHeight, 9505, "LT"},
    {kVZoomIn, 9482, "LT"},     {kVZoomOut, 9483, "LT"},    {kSnap, 9517, "LT"},       {kMoreGrid, 5422, "LT"},
    {kLessGrid, 5421, "LT"},    {kPartSetup, 5391, "TR"},   {kProperties, 9507, "TR"}, {kSelectAll, 9508, "TR"},
    {kRepeat, 9515, "LB"},      {kAutostyle, 9516, "LB"},   {kUndo, 5400, "LB"},       {kRedo, 5401, "LB"},
    {kGoToStart, 9499, "LB"},   {kPriorBar, 9501, "LB"},    {kNextBar, 9502, "LB"},    {kPlay, 9486, "LB"},
    {kPlaySolo, 9526, "LB"},    {kPlayBar, 9510, "LB"},     {kPlayBarSolo, 9509, "LB"},
};

// Picks the buttons that mirror a state: ShowView sets the check of snap and properties,
// UpdateControls that of the fill modes and the plays.
bool IsCheckButton(int id)
{
    CVrxTraceScope trace(kFileId, 1);
    for (int check : {kSnap, kProperties, kRepeat, kAutostyle, kPlay, kPlaySolo, kPlayBar, kPlayBarSolo})
        if (id == check)
            return true;
    return false;
}

// Returns the field at a zero-based index of a list separated by bars: for "a|b|c" and index 1 the
// loop leaves start at 2 and the result is "b". An index past the last field gives an empty
// string.
std::string Field(const std::string& list, int index)
{
    CVrxTraceScope trace(kFileId, 2);
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        start = list.find('|', start);
        if (start == std::string::npos)
            return {};
        ++start;
    }
    // For the last field find returns npos; the length is then larger than what is left, and
    // substr cuts it at the end of the string.
    return list.substr(start, list.find('|', start) - start);
}

// Strings are handled here in code page 1252, while Qt expects UTF-8 in fromStdString; without the
// conversion accented letters would come out wrong.
QString Ui(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 3);
    return QString::fromStdString(Cp1252ToUtf8(text));
}

// Pairs a header with the data control for the track kind; melody is the one kind with a header
// class of its own. Other kinds give null, which OnInitDialog has to catch before it uses the
// editor.
CRynSegmentCtrl* MakeEditor(int kind, QWidget* parent)
{
    CVrxTraceScope trace(kFileId, 4);
    switch (kind) {
    case 2: return new CRynSegmentCtrl(new CRynSegmentHeaderCtrl(), new CRynRhythmDataCtrl(), parent);
    case 4: return new CRynSegmentCtrl(new CRynMelodyHeaderCtrl(), new CRynMelodyDataCtrl(), parent);
    case 5: return new CRynSegmentCtrl(new CRynSegmentHeaderCtrl(), new CRynDrumDataCtrl(), parent);
    case 6: return new CRynSegmentCtrl(new CRynSegmentHeaderCtrl(), new CRynLyricDataCtrl(), parent);
    default: return nullptr;
    }
}
} // namespace

// No control exists yet after construction: the pointers stay null until OnInitDialog, which is
// why several methods test editor_ first.
CRynSegmentEditDlg::CRynSegmentEditDlg(QWidget* parent)
    : CKepDialog(kTemplateId, parent)
    , view_(DefaultSegmentView())
{
}

CRynSegmentEditDlg::~CRynSegmentEditDlg()
{
    CVrxTraceScope trace(kFileId, 5);
    // A play still running ends with the dialog.
    if (playing_ || playingCommand_ != 0)
        if (CRynApp* app = GetRynApp()) {
            // Calls the app directly, because a virtual CancelStream called from a destructor
            // would not reach an override in a derived class. The sink is cleared after the
            // cancel, so nothing more is delivered through it once the dialog is gone.
            app->CancelStream();
            app->SetStreamSink(nullptr);
        }
}

// Only stores what the dialog will work on; the controls are filled from these members later, in
// OnInitDialog.
void CRynSegmentEditDlg::SetSegment(const CRynSegment* segment, const RynPartRecord& part,
                                    const CKepEventKernel* rangeSetting, const SegmentPlacement& placement,
                                    const CRynLinkContext* harmony, int32_t width, int32_t height,
                                    int32_t currentBar, const SegmentViewSettings& view,
                                    const CKepEventKernel* toolDefaults, bool clipboardKeys)
{
    CVrxTraceScope trace(kFileId, 6);
    segment_ = segment;
    part_ = part;
    // The fallback points into the dialog's own part copy, not into the argument, which may be
    // gone by the time the editor reads it. Undo assigns to part_ in place, so the pointer stays
    // valid and sees the restored record.
    rangeSetting_ = rangeSetting != nullptr ? rangeSetting : &part_.rangeSetting;
    placement_ = placement;
    harmony_ = harmony;
    requested_ = QSize(width, height);
    currentBar_ = currentBar;
    view_ = view;
    clipboardKeys_ = clipboardKeys;
    // The traits decide later whether vertical zoom, repeat, autostyle and the solo plays are
    // offered.
    traits_ = GetKindTraits(RynTrackKind(part_.trackId));
    hasDefaults_ = toolDefaults != nullptr;
    if (toolDefaults != nullptr)
        defaults_.Copy(*toolDefaults);
    // The blank segment takes over kind, length, resolution and fill mode but none of the events.
    // Without a segment no blank one is made here.
    if (segment != nullptr) {
        blank_ = RynCreateSegment(segment->GetKind());
        blank_->SetLength(segment->GetLength(), segment->GetResolution());
        blank_->SetFillMode(segment->GetFillMode());
    }
}

// Gives the editor's working segment, not the one passed in, and null as long as there is no
// editor.
const CRynSegment* CRynSegmentEditDlg::GetSegment() const
{
    CVrxTraceScope trace(kFileId, 7);
    return editor_ != nullptr ? editor_->GetSegment() : nullptr;
}

// Null for an id that has no button, for instance when its form item could not be converted, so
// callers test the result.
CKepButton* CRynSegmentEditDlg::Button(int id) const
{
    CVrxTraceScope trace(kFileId, 8);
    const auto it = buttons_.find(id);
    return it != buttons_.end() ? it->second : nullptr;
}

// The order matters: the form's size is noted first, then the controls are made, then their places
// are recorded as anchors, and only then is the dialog resized. The event filter goes in last,
// when the controls it deals with exist.
bool CRynSegmentEditDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 9);
    CKepDialog::OnInitDialog();
    setSizeGripEnabled(true);
    // The size of the form as designed. It is the smallest size allowed and the base from which
    // resizeEvent measures growth, so it has to be taken before any resizing.
    initialSize_ = size();
    setMinimumSize(initialSize_);
    SetSizable(true);
    // The title is brought to code page 1252 before the part's name goes in, so that Ui can
    // convert the whole text back in one go.
    std::string title = Utf8ToCp1252(windowTitle().toStdString());
    const size_t at = title.find("%s");
    if (at != std::string::npos)
        title.replace(at, 2, part_.name);
    setWindowTitle(Ui(title));

    CKepApp* app = KepGetApp();
    for (const ButtonDef& def : kButtons) {
        QWidget* item = GetDlgItem(def.id);
        // The item's text is read before CreateFromItem puts the button in its place.
        const std::string text = item != nullptr ? Utf8ToCp1252(item->property("text").toString().toStdString()) : "";
        auto* button = new CKepButton(this);
        // A button that cannot be made gets no map entry, so the rest of the dialog passes over it
        // through the null result of Button.
        if (!button->CreateFromItem(def.id, this)) {
            delete button;
            continue;
        }
        // Check buttons show pressed while on; the dialog sets their state, the click does not.
        if (IsCheckButton(def.id))
            button->Create(button->GetText(), BS_CHECKBOX, def.id);
        button->SetImage(def.image, 16, 16);
        // Play #Bar# and its solo twin name the bar as the user's settings call it.
        const std::string expanded = app != nullptr ? app->ExpandPlaceholders(text) : text;
        // The caption is set again only when a placeholder was really replaced; the tool tip takes
        // the text in either case.
        if (expanded != text)
            button->SetText(expanded);
        button->setToolTip(Ui(expanded));
        buttons_[def.id] = button;
    }
    if (CKepButton* setup = Button(kPartSetup))
        setup->setToolTip(Ui(RynFormatSetupTip(part_.name)));
    // A part context may bring an image of its own for the setup button; zero keeps the one from
    // the table.
    if (CKepButton* setup = Button(kPartSetup); setup != nullptr && hasContext_ && contextValues_[2] != 0)
        setup->SetImage(contextValues_[2], 16, 16);
    // Holding one of these down keeps stepping through the bars; MoveToBar ignores the steps past
    // either end.
    for (int id : {kPriorBar, kNextBar})
        if (CKepButton* button = Button(id))
            button->SetAutoRepeat(500, 100);

    // One string resource holds the tips of all three lists, separated by bars and cut apart by
    // Field.
    const std::string tips = KepLoadString(kStrListTips);
    const RynViewLists lists = RynCreateViewLists(this, kHZoomList, kVZoomList, kGridList,
        {Field(tips, 0), Field(tips, 1), Field(tips, 2)}, KepLoadString(kStrGridItem));
    hzoom_ = lists.hzoom;
    vzoom_ = lists.vzoom;
    grid_ = lists.grid;
    // The buttons' and lists' tips show in the dialog's font.
    for (QWidget* child : findChildren<QWidget*>())
        if (!child->toolTip().isEmpty())
            KepTipFont::Apply(child, font());
    toolTipFont_ = font();
    toolBox_ = new CKepToolComboCtrl(&toolTipFont_, this);
    toolBox_->CreateFromItem(this, kToolBox);

    // The editor takes the place of its dialog item.
    QWidget* placeholder = GetDlgItem(kEditorItem);
    editor_ = MakeEditor(RynTrackKind(part_.trackId), this);
    if (editor_ == nullptr) {
        AssertFail(253);
        return true;
    }
    KepSetControlId(editor_, kEditorItem);
    if (placeholder != nullptr) {
        editor_->setGeometry(placeholder->geometry());
        // Has to happen while the placeholder still exists: the editor takes its place in the
        // stacking order among the siblings, and only then is the placeholder deleted.
        editor_->stackUnder(placeholder);
        delete placeholder;
    }
    editor_->show();
    // The editor gets its segment before the tool state, the view and the request for its tool
    // list.
    editor_->SetSegment(segment_, &part_, rangeSetting_, placement_, currentBar_, harmony_, false, 0x8000);
    const uint32_t none = 0;
    editor_->SetToolState(&none, hasDefaults_ ? &defaults_ : nullptr);
    // Called directly and not through ViewEdited, because opening the dialog must not mark the
    // view as changed.
    ApplyView();
    CKepToolList tools;
    editor_->BuildToolList(tools, false);
    toolBox_->SetTools(tools, kLastToolSlot);

    // A kind without vertical zoom keeps the four controls on the form but cannot use them.
    const bool vertical = KindHasVerticalZoom(traits_) != 0;
    for (int id : {kZoomToHeight, kVZoomList, kVZoomIn, kVZoomOut})
        EnableDlgItem(id, vertical);

    // Every control keeps its distance to the edges its anchor names.
    for (const ButtonDef& def : kButtons)
        if (QWidget* item = GetDlgItem(def.id))
            anchors_[def.id] = Anchor{item->geometry(), def.edges};
    for (int id : {kHZoomList, kVZoomList, kGridList})
        anchors_[id] = Anchor{GetDlgItem(id)->geometry(), "LT"};
    anchors_[kToolBox] = Anchor{toolBox_->geometry(), "TR"};
    anchors_[kEditorItem] = Anchor{editor_->geometry(), "LTRB"};
    for (int id : {IDOK, IDCANCEL, kHelp})
        if (QWidget* item = GetDlgItem(id))
            anchors_[id] = Anchor{item->geometry(), "RB"};

    // Centred over the main window at the size the caller kept, else at the form's size.
    const QRect over = parentWidget() != nullptr ? parentWidget()->window()->geometry() : QRect();
    const QSize used = requested_.width() > 0 && requested_.height() > 0
                           ? PlaceCentred(requested_.width(), requested_.height(), over)
                           : PlaceCentred(width(), height(), over);
    // Comes after the anchors were recorded at the form's size; resizeEvent moves each control
    // from there.
    resize(used);
    // Set here as well, since Qt holds back the resize event of a hidden widget and sends none
    // when the size stays the same.
    size_ = size();
    ShowView();
    UpdateControls();
    editor_->setFocus();
    // Installed on the application, so events of other windows pass through eventFilter too and
    // have to be screened out there.
    qApp->installEventFilter(this);
    return false;
}

// A key is redirected only if it was pressed in a widget inside this dialog, outside the tool
// box's open list, and TakesKey claims it. The test for a widget comes before the casts that rely
// on it, and TakesKey comes last because it may look at the clipboard.
bool CRynSegmentEditDlg::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 42);
    // Escape, Ctrl+C, X, V, Z and Y are the dialog's before any of its controls sees them: a
    // drop button, a row editor of the property lane or a syllable being typed would otherwise
    // keep them for itself.
    if (event->type() == QEvent::KeyPress && watched != this && watched->isWidgetType() &&
        isAncestorOf(static_cast<QWidget*>(watched)) && !InToolList(static_cast<QWidget*>(watched)) &&
        TakesKey(*static_cast<QKeyEvent*>(event))) {
        // The event sent on passes through this filter again, now with the dialog as the watched
        // object; the test against this lets it through to keyPressEvent and prevents an endless
        // loop. Returning true keeps it from the control.
        QCoreApplication::sendEvent(this, event);
        return true;
    }
    return CKepDialog::eventFilter(watched, event);
}

void CRynSegmentEditDlg::resizeEvent(QResizeEvent* event)
{
    CVrxTraceScope trace(kFileId, 10);
    CKepDialog::resizeEvent(event);
    size_ = event->size();
    // Before OnInitDialog has noted the form's size there is nothing to measure against.
    if (initialSize_.isEmpty())
        return;
    // Growth is counted from the form's size and not from the last size, so repeated resizing does
    // not add up errors. A form of 600 by 400 pulled to 700 by 450 gives dx 100 and dy 50: an item
    // anchored "RB" moves by that much, one anchored "LTRB" grows by it.
    const int dx = size_.width() - initialSize_.width();
    const int dy = size_.height() - initialSize_.height();
    for (const auto& [id, anchor] : anchors_) {
        QWidget* item = id == kEditorItem ? editor_ : GetDlgItem(id);
        if (item == nullptr)
            continue;
        item->setGeometry(anchor.Follow(dx, dy));
    }
}

// Hands the view record to the editor and touches nothing else, so it can also run where no edit
// took place. Without a part context both elements count as 0.
void CRynSegmentEditDlg::ApplyView()
{
    CVrxTraceScope trace(kFileId, 11);
    // The part's colour and background elements from its context, and the colour element's font:
    // the editor shows the part as the song grid and the Track view do.
    const uint16_t colour = hasContext_ ? contextValues_[0] : 0;
    const uint16_t background = hasContext_ ? contextValues_[1] : 0;
    if (editor_ != nullptr)
        editor_->ApplyViewSettings(view_, SegmentElementColour(colour, 0x404040),
                                   SegmentElementColour(background, 0xFFFFFF), colour);
}

void CRynSegmentEditDlg::ShowView()
{
    CVrxTraceScope trace(kFileId, 12);
    // Setting the controls may send notifications back through OnCommand; RunControl returns at
    // once while this flag is up, so showing a value is not taken for an edit.
    updating_ = true;
    hzoom_->SetValue(view_.horizontalZoom);
    vzoom_->SetValue(view_.verticalZoom);
    // A stored grid outside 0 to 6 selects the nearest valid entry, 9 for example the one for 6;
    // the record itself is left alone.
    grid_->SelectItemData(std::clamp(view_.grid, 0, kGridModes - 1));
    if (CKepButton* snap = Button(kSnap))
        snap->SetCheck(view_.snap != 0);
    if (CKepButton* lane = Button(kProperties))
        lane->SetCheck(view_.properties != 0);
    updating_ = false;
}

// The common end of each view change: callers alter view_ first, then this marks it for the caller
// of the dialog, passes it to the editor and brings the controls into line.
void CRynSegmentEditDlg::ViewEdited()
{
    CVrxTraceScope trace(kFileId, 13);
    viewChanged_ = true;
    ApplyView();
    ShowView();
    UpdateControls();
}

void CRynSegmentEditDlg::StepZoom(bool horizontal, bool larger)
{
    CVrxTraceScope trace(kFileId, 14);
    int32_t& zoom = horizontal ? view_.horizontalZoom : view_.verticalZoom;
    const int32_t next = NextZoomStep(zoom, larger);
    // There is no further step in that direction, so the view stays unmarked and unchanged.
    if (next == KEP_NONE)
        return;
    zoom = next;
    ViewEdited();
}

// Carries out the action of a control by its id, for OnCommand as well as for outside callers.
// Does nothing before the editor exists or while ShowView is setting the controls.
void CRynSegmentEditDlg::RunControl(int id)
{
    CVrxTraceScope trace(kFileId, 15);
    if (editor_ == nullptr || updating_)
        return;
    switch (id) {
    case kHZoomList: view_.horizontalZoom = hzoom_->GetValue(view_.horizontalZoom); ViewEdited(); break;
    case kVZoomList: view_.verticalZoom = vzoom_->GetValue(view_.verticalZoom); ViewEdited(); break;
    case kZoomToWidth: view_.horizontalZoom = editor_->GetBestZoom(true); ViewEdited(); break;
    case kZoomToHeight: view_.verticalZoom = editor_->GetBestZoom(false); ViewEdited(); break;
    case kHZoomIn: StepZoom(true, true); break;
    case kHZoomOut: StepZoom(true, false); break;
    case kVZoomIn: StepZoom(false, true); break;
    case kVZoomOut: StepZoom(false, false); break;
    case kSnap: view_.snap = view_.snap != 0 ? 0 : 1; ViewEdited(); break;
    case kGridList: view_.grid = grid_->GetCurItemData(view_.grid); ViewEdited(); break;
    case kMoreGrid:
        if (view_.grid < kGridModes - 1) {
            ++view_.grid;
            ViewEdited();
        }
        break;
    case kLessGrid:
        if (view_.grid > 0) {
            --view_.grid;
            ViewEdited();
        }
        break;
    case kProperties: view_.properties = view_.properties != 0 ? 0 : 1; ViewEdited(); break;
    case kSelectAll: editor_->ExecuteCommand(CRynSegmentCtrl::kCmdSelectAll); break;
    case kToolBox: {
        // Without a current tool the editor keeps the tool state it has.
        if (toolBox_->GetCurrentIndex() != KEP_NONE) {
            const uint32_t tool = toolBox_->GetCurrentTool();
            editor_->SetToolState(&tool, hasDefaults_ ? &defaults_ : nullptr);
        }
        // An arrow step in the open list of further tools leaves the keys with the list.
        if (!toolBox_->Holder()->IsOpen())
            editor_->setFocus();
        break;
    }
    // The fill mode is a single value, so repeat and autostyle exclude each other: pressing one
    // while the other is on switches straight over, and pressing the active one goes back to 0.
    case kRepeat: SetFillMode(editor_->GetSegment()->GetFillMode() == CRynSegment::kFillRepeat ? 0 : 1); break;
    case kAutostyle:
        SetFillMode(editor_->GetSegment()->GetFillMode() == CRynSegment::kFillAutostyle ? 0 : 2);
        break;
    case kUndo: UndoRedo(true); break;
    case kRedo: UndoRedo(false); break;
    case kGoToStart: MoveToBar(placement_.firstBar); break;
    // May step outside the cell; MoveToBar checks the range.
    case kPriorBar: MoveToBar(currentBar_ - 1); break;
    case kNextBar: MoveToBar(currentBar_ + 1); break;
    case kPlay: Play(false, false); break;
    case kPlaySolo: Play(false, true); break;
    case kPlayBar: Play(true, false); break;
    case kPlayBarSolo: Play(true, true); break;
    case kPartSetup: OnPartSetup(); break;
    default: break;
    }
}

// Codes of the editor, the lists and the tool box end here even when nothing is done with them.
// What is not a click on one of the table's buttons, such as OK or Cancel, goes to the base class.
bool CRynSegmentEditDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 16);
    if (id == kEditorItem) {
        OnEditorNotify(code);
        return true;
    }
    if (id == kHZoomList || id == kVZoomList || id == kGridList) {
        if (code == CBN_SELCHANGE)
            RunControl(id);
        return true;
    }
    if (id == kToolBox) {
        if (code == KEP_TN_TOOL)
            RunControl(kToolBox);
        return true;
    }
    if (code == BN_CLICKED && Button(id) != nullptr) {
        RunControl(id);
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

void CRynSegmentEditDlg::OnEditorNotify(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 17);
    switch (code) {
    case CRynSegmentCtrl::kViewChanged:
        // The editor has already changed its own view, so its settings are taken over first;
        // ViewEdited would otherwise push the old record back onto it.
        view_ = editor_->GetViewSettings();
        ViewEdited();
        break;
    case CRynSegmentCtrl::kDefaultsChanged:
        if (const CKepEventKernel* defaults = editor_->GetToolEventDefaults()) {
            defaults_.Copy(*defaults);
            hasDefaults_ = true;
        }
        defaultsChanged_ = true;
        break;
    case CRynSegmentCtrl::kSegmentChanged:
        // The segment has already changed when this arrives, so the undo step is made from the
        // snapshot of the state before. Without a snapshot no step is recorded.
        if (const CRynSegment* before = editor_->GetSnapshotSegment())
            PushUndo(*before, editor_->GetSnapshotSelection());
        UpdateControls();
        break;
    case CRynSegmentCtrl::kSelectionChanged: UpdateControls(); break;
    // Covers tools the editor picks by itself, as after Escape, so that the tool box shows the
    // same one.
    case CRynSegmentCtrl::kToolChanged: toolBox_->SelectTool(editor_->GetCurrentTool()); break;
    case CRynSegmentCtrl::kCursorChanged:
        currentBar_ = editor_->GetCursor();
        barChanged_ = true;
        UpdateControls();
        break;
    default: break;
    }
}

// Records the state before an edit as a copy of its own, together with the selection and the
// current bar.
void CRynSegmentEditDlg::PushUndo(const CRynSegment& segment, const std::vector<int32_t>& selection)
{
    CVrxTraceScope trace(kFileId, 18);
    Step step;
    step.segment = RynCloneSegment(segment);
    step.selection = selection;
    step.bar = currentBar_;
    undo_.push_back(std::move(step));
    if (undo_.size() > kUndoLimit)
        undo_.erase(undo_.begin());
    // A new edit makes the undone steps meaningless, as they belong to a state that no longer
    // follows from this one.
    redo_.clear();
}

// Takes the newest step from one stack, saves the present state on the other and restores the
// step. With steps A and B on the undo stack and C being shown, undo shows B, leaves A and puts C
// on the redo stack; redo then turns this round.
void CRynSegmentEditDlg::UndoRedo(bool undo)
{
    CVrxTraceScope trace(kFileId, 19);
    std::vector<Step>& from = undo ? undo_ : redo_;
    std::vector<Step>& to = undo ? redo_ : undo_;
    if (from.empty() || editor_ == nullptr || editor_->GetSegment() == nullptr)
        return;
    Step step = std::move(from.back());
    from.pop_back();
    // A step restores either the part record or the segment, never both or neither.
    if ((step.part != nullptr) == (step.segment != nullptr)) {
        AssertFail(738);
        return;
    }
    // Filled before anything is restored, otherwise the way back would lead to the new state and
    // not to the present one.
    Step reverse;
    reverse.selection = editor_->GetSelection();
    reverse.bar = currentBar_;
    if (step.part) {
        // A Part Setup step: the part record goes back and the control starts again on it.
        reverse.part = std::make_unique<RynPartRecord>(part_);
        to.push_back(std::move(reverse));
        part_ = *step.part;
        ResetControl(editor_->GetCurrentTool(), &step.selection);
        UpdateControls();
        return;
    }
    reverse.segment = RynCloneSegment(*editor_->GetSegment());
    to.push_back(std::move(reverse));
    // The cursor goes back to the bar of the edit before the segment is replaced; a step without a
    // bar leaves it where it is.
    if (step.bar != KEP_NONE && step.bar != currentBar_) {
        currentBar_ = step.bar;
        barChanged_ = true;
        editor_->SetCursor(step.bar);
    }
    editor_->ReplaceSegment(step.segment.get(), &step.selection);
    UpdateControls();
}

void CRynSegmentEditDlg::SetFillMode(uint16_t mode)
{
    CVrxTraceScope trace(kFileId, 20);
    const CRynSegment* working = editor_->GetSegment();
    if (working == nullptr)
        return;
    // The change is made on a copy because the working segment is still needed unchanged for the
    // undo step.
    std::unique_ptr<CRynSegment> copy = RynCloneSegment(*working);
    if (copy->GetFillMode() != mode) {
        // Leaving repeat or autostyle turns what the cell played into events of its own.
        if (mode == CRynSegment::kFillEvents)
            RynTakeOverFill(*copy, &placement_);
        // Follows the takeover, which runs on the copy while its old mode is still set.
        copy->SetFillMode(mode);
        // Has to precede ReplaceSegment, since working refers to the segment the editor is about
        // to exchange.
        PushUndo(*working, editor_->GetSelection());
        editor_->ReplaceSegment(copy.get(), nullptr);
        editor_->RecalcLayout();
    }
    // Also runs when the mode was already right, so the check marks always match the segment.
    UpdateControls();
}

// Ignores bars outside the cell and the current one: in a cell from bar 4 to 8, bars 3 and 9 do
// nothing. Moving makes no undo step of its own.
void CRynSegmentEditDlg::MoveToBar(int32_t bar)
{
    CVrxTraceScope trace(kFileId, 21);
    if (bar < placement_.firstBar || bar > placement_.lastBar || bar == currentBar_)
        return;
    currentBar_ = bar;
    barChanged_ = true;
    editor_->SetCursor(bar);
    editor_->setFocus();
    UpdateControls();
}

// Sets enabling and checks from the present state alone, so it can be called after any change and
// as often as needed.
void CRynSegmentEditDlg::UpdateControls()
{
    CVrxTraceScope trace(kFileId, 22);
    if (editor_ == nullptr || editor_->GetSegment() == nullptr)
        return;
    const uint16_t mode = editor_->GetSegment()->GetFillMode();
    const bool severalBars = placement_.firstBar != placement_.lastBar;
    const auto enable = [this](int id, bool on) {
        if (CKepButton* button = Button(id))
            button->setEnabled(on);
    };
    enable(kRepeat, !playing_ && KindHasRepeat(traits_) != 0);
    enable(kAutostyle, !playing_ && KindHasAutostyle(traits_) != 0);
    if (CKepButton* repeat = Button(kRepeat))
        repeat->SetCheck(mode == CRynSegment::kFillRepeat);
    if (CKepButton* autostyle = Button(kAutostyle))
        autostyle->SetCheck(mode == CRynSegment::kFillAutostyle);
    // Any play button stops the play it started; the others wait until it has stopped.
    const bool notes = KindHasNotes(traits_) != 0;
    // Both play fields must be clear before the other controls open up again.
    const bool idle = !playing_ && playingCommand_ == 0;
    const struct {
        int id;
        bool allowed;
    } plays[] = {{kPlay, true}, {kPlaySolo, notes}, {kPlayBar, severalBars}, {kPlayBarSolo, notes && severalBars}};
    for (const auto& play : plays) {
        // A play button that started the play stays enabled and checked so it can stop it, while
        // the others are disabled. When idle, a cell of one bar with notes offers Play and Play
        // Solo but neither bar play.
        const bool self = playingCommand_ == play.id;
        enable(play.id, self || (idle && play.allowed));
        if (CKepButton* button = Button(play.id))
            button->SetCheck(self);
    }
    enable(kPartSetup, idle);
    toolBox_->setEnabled(idle);
    // Selecting makes sense only where the cell holds events of its own, not where repeat or
    // autostyle fills it.
    enable(kSelectAll, idle && mode == CRynSegment::kFillEvents);
    for (int id : {kGoToStart, kPriorBar, kNextBar})
        enable(id, idle && severalBars);
    enable(kUndo, !undo_.empty());
    enable(kRedo, !redo_.empty());
}

int CRynSegmentEditDlg::AskUser(const std::string& text)
{
    CVrxTraceScope trace(kFileId, 23);
    CKepApp* app = KepGetApp();
    // With no application object nobody can be asked, and the answer counts as Yes.
    return app != nullptr ? app->DoMessageBox(text, MB_YESNO | MB_ICONQUESTION) : IDYES;
}

void CRynSegmentEditDlg::closeEvent(QCloseEvent* event)
{
    CVrxTraceScope trace(kFileId, 24);
    // The close box asks before edits are thrown away; Cancel never asks.
    if ((!undo_.empty() || partChanged_) && AskUser(KepLoadString(kMsgLoseChanges)) != IDYES) {
        event->ignore();
        return;
    }
    // The event is refused here too: the dialog ends through EndDialog with the Cancel result and
    // not through Qt's own closing.
    event->ignore();
    EndDialog(IDCANCEL);
}

void CRynSegmentEditDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 40);
    CKepDialog::paintEvent(event);
    // Edit frames around the editor and the three lists, in the workspace colours.
    QPainter painter(this);
    KepPainterDC dc(painter);
    CKepApp* app = KepGetApp();
    const uint16_t scheme = uint16_t(app != nullptr ? app->GetGeneralItem(kWorkspaceColorsItem, 1) : 1);
    CKepThemeXP().DrawEditFramesAroundItems(dc, scheme, this, {kEditorItem, kVZoomList, kHZoomList, kGridList}, 1);
}

// Keys come here either from eventFilter or because the focused control left them unused.
void CRynSegmentEditDlg::keyPressEvent(QKeyEvent* event)
{
    CVrxTraceScope trace(kFileId, 25);
    const bool ctrl = (event->modifiers() & Qt::ControlModifier) != 0;
    if (event->key() == Qt::Key_Escape) {
        // Escape stops a play, else picks the selection tool; it never closes the dialog.
        if (playing_ || playingCommand_ != 0)
            CancelStream();
        else if (editor_ != nullptr)
            editor_->ExecuteCommand(CRynSegmentCtrl::kCmdFirstTool);
        return;
    }
    if (ctrl && editor_ != nullptr) {
        // The clipboard keys return even when there is nothing to copy or paste, so they do not go
        // on to the base dialog.
        switch (event->key()) {
        case Qt::Key_C:
        case Qt::Key_X:
            if (clipboardKeys_ && editor_->HasSelection())
                editor_->CopySelection(event->key() == Qt::Key_X);
            return;
        case Qt::Key_V:
            if (RynIsSegmentClipboardText())
                editor_->Paste();
            return;
        case Qt::Key_Z: UndoRedo(true); return;
        case Qt::Key_Y: UndoRedo(false); return;
        default: break;
        }
    }
    CKepDialog::keyPressEvent(event);
}

bool CRynSegmentEditDlg::InToolList(const QWidget* widget) const
{
    CVrxTraceScope trace(kFileId, 44);
    // The tool box's open list keeps its keys: Escape there closes it with the tool current
    // when it opened.
    const QWidget* list = toolBox_ != nullptr ? toolBox_->Holder()->GetList() : nullptr;
    // isAncestorOf does not count the list itself, hence the separate comparison.
    return list != nullptr && (widget == list || list->isAncestorOf(widget));
}

// The conditions mirror those in keyPressEvent and have to change together with them. A key
// claimed here is taken from the focused control, so Ctrl+C without a selection in the editor
// stays with that control.
bool CRynSegmentEditDlg::TakesKey(const QKeyEvent& event) const
{
    CVrxTraceScope trace(kFileId, 43);
    if (event.key() == Qt::Key_Escape)
        return true;
    if ((event.modifiers() & Qt::ControlModifier) == 0 || editor_ == nullptr)
        return false;
    switch (event.key()) {
    case Qt::Key_C:
    case Qt::Key_X: return clipboardKeys_ && editor_->HasSelection();
    case Qt::Key_V: return RynIsSegmentClipboardText();
    case Qt::Key_Z:
    // Claimed even with empty stacks; UndoRedo then simply returns.
    case Qt::Key_Y: return true;
    default: return false;
    }
}
