/*
 * Shows the chord and the scale of a harmony cell side by side in labelled boxes above a staff
 * that draws both, with buttons to play them, open the set-up or ask for another inversion. Create
 * has to run first, as it makes the staff and the buttons; layout and button updates stop early
 * without them. Data comes in through SetCell, which keeps its own link contexts, and the buttons,
 * staff and boxes are then worked out from those. Inversion clicks only post a notification, while
 * a play click compiles a short track and passes it to the application.
 */
#include "music/segment/controls/RynPatrelPanel.h"

#include "framework/app/KepApp.h"
#include "framework/controls/KepButton.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepDrawing.h"
#include "framework/foundation/KepRectArray.h"
#include "music/events/RynCellDrawing.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplaySettings.h"
#include "music/app/RynApp.h"
#include "framework/foundation/KepEventState.h"
#include "music/theory/RynMusicTrack.h"
#include "music/settings/RynSoundSettings.h"
#include "music/settings/RynConfigManager.h"
#include "music/compiler/RynSampleCompiler.h"
#include "music/basics/NoteSpelling.h"
#include "music/events/RynChordSegment.h"
#include "music/events/RynScaleSegment.h"
#include "music/theory/RynFormulaDegrees.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/tools/dialogs/RynPatternStaffCtrl.h"
#include "platform/gdi/KepDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QEvent>
#include <QToolTip>

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2307;
}  // namespace

namespace {
constexpr uint32_t kStrToolTips = 10322;
constexpr uint32_t kStrMultiple = 6239;
constexpr int kItemNamePreference = 202;
constexpr int kItemDegreeMode = 203;
constexpr int kItemLowerCase = 212;
constexpr int kItemStaffLineLabels = 206;
constexpr int kItemStaffToneLabels = 207;
constexpr uint16_t kChordText = 203;
constexpr uint16_t kChordMismatch = 208;
constexpr uint16_t kScaleText = 207;
constexpr uint16_t kChordBack = 202;
constexpr uint16_t kScaleBack = 206;
constexpr uint16_t kCellShading = 243;
// These and the rectangles below are in the form's design units, 1400 by 1000 as given to the base
// constructor; painting converts them with DesignToPixelRect.
constexpr KepRect kStaffRect = {0, 290, 1400, 1000};
constexpr KepRect kHeaderRect = {0, 0, 1400, 250};
constexpr int kItemGradients = 106;
constexpr int kItemColorScheme = 108;

struct ButtonDef {
    int id;
    uint32_t image;
    int tip; // the item of the tooltip string
};
// Creation order: play chord, play scale, setup, raise, lower.
constexpr ButtonDef kButtons[] = {
    {CRynPatrelPanel::kPlayChord, 5385, 0},
    {CRynPatrelPanel::kPlayScale, 5385, 1},
    {CRynPatrelPanel::kSetup, 5391, 4},
    {CRynPatrelPanel::kRaiseInversion, 9528, 2},
    {CRynPatrelPanel::kLowerInversion, 9529, 3},
};
// Index 0 is the left half and index 1 the right half, which is the same layout moved by 700
// units, half the form's width.
constexpr KepRect kLabels[2] = {{40, 65, 240, 115}, {740, 65, 940, 115}};
constexpr KepRect kBoxes[2] = {{40, 135, 655, 210}, {740, 135, 1355, 210}};
constexpr KepRect kPlays[2] = {{570, 25, 660, 115}, {1270, 25, 1360, 115}};

// The fallback serves both as the default passed to the application and as the result when there
// is no application.
int32_t GeneralItem(int id, int32_t fallback)
{
    CVrxTraceScope trace(kFileId, 1);
    CKepApp* app = KepGetApp();
    return app != nullptr ? app->GetGeneralItem(id, fallback) : fallback;
}

// Null when the application, its settings store or the display settings are absent, so callers
// have to test the result.
const CKepDisplaySettings* DisplaySettingsOf()
{
    CVrxTraceScope trace(kFileId, 24);
    const CKepApp* app = KepGetApp();
    const CKepConfigManager* store = app != nullptr ? app->GetSettingsStore() : nullptr;
    return store != nullptr ? store->GetDisplaySettings() : nullptr;
}
// The fallback applies only when no display settings can be reached; otherwise the answer is
// whatever they hold for the id.
KepColor DisplayColour(uint16_t id, KepColor fallback)
{
    CVrxTraceScope trace(kFileId, 2);
    if (CKepApp* app = KepGetApp())
        if (const auto* store = app->GetSettingsStore())
            if (const auto* display = store->GetDisplaySettings())
                return display->GetColor(id);
    return fallback;
}

// The tips share one resource string, separated by bars. For index 1 of "a|b|c" the loop cuts off
// "a|" and the part up to the next bar, "b", is returned. An index past the last item gives an
// empty string.
std::string TipItem(int index)
{
    CVrxTraceScope trace(kFileId, 3);
    std::string all = KepLoadString(kStrToolTips);
    for (int i = 0; i < index; ++i) {
        const size_t bar = all.find('|');
        if (bar == std::string::npos)
            return std::string();
        all.erase(0, bar + 1);
    }
    return all.substr(0, all.find('|'));
}

KepRect Shifted(const KepRect& rect, int dx)
{
    CVrxTraceScope trace(kFileId, 4);
    return {rect.left + dx, rect.top, rect.right + dx, rect.bottom};
}
} // namespace

CRynPatrelPanel::CRynPatrelPanel(QWidget* parent)
    : CKepForm(1400, 1000, 50, 55, 150, parent)
{
}

CRynPatrelPanel::~CRynPatrelPanel() = default;

// The staff and the buttons must exist before RebuildLayout, which places them and gives up when
// it finds no play button. The colour scheme comes last, since it hands the finished buttons their
// backgrounds.
bool CRynPatrelPanel::Create(QWidget* parent, int id)
{
    CVrxTraceScope trace(kFileId, 5);
    setParent(parent);
    KepSetControlId(this, id);
    // The staff and the buttons are children of the panel, so Qt deletes them along with it.
    staff_ = new CRynPatternStaffCtrl(100, this);
    KepSetControlId(staff_, kStaff);
    staff_->show();
    for (const ButtonDef& def : kButtons) {
        auto* button = new CKepButton(this);
        button->Create("", BS_PUSHBUTTON, def.id);
        button->SetImage(def.image, 16, 16);
        button->setToolTip(QString::fromStdString(TipItem(def.tip)));
        // The filter lets the panel see a button's tooltip event before the button does.
        button->installEventFilter(this);
    }
    // The source looks the settings up at each call instead of keeping a pointer from the time of
    // creation.
    SetDisplaySource([] {
        const CKepApp* app = KepGetApp();
        const CKepConfigManager* store = app != nullptr ? app->GetSettingsStore() : nullptr;
        return store != nullptr ? store->GetDisplaySettings() : nullptr;
    });
    RebuildLayout();
    UpdateButtons();
    ApplyColorScheme();
    return true;
}

// The font has to be set before the tip appears, so it is done here and the event is then passed
// on. QToolTip's font is shared by the whole application, which is why it is set anew for each
// tip.
bool CRynPatrelPanel::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 25);
    // The buttons' tips are written in the small interface font.
    if (event->type() == QEvent::ToolTip)
        QToolTip::setFont(VrxGetAppFont(false, false));
    return CKepForm::eventFilter(watched, event);
}

// Null when the id is unknown or belongs to another kind of control. A null play button is how
// other methods tell that Create has not run yet.
CKepButton* CRynPatrelPanel::Button(int id) const
{
    CVrxTraceScope trace(kFileId, 6);
    return dynamic_cast<CKepButton*>(KepGetDlgItem(this, id));
}

// Only the pointers are kept, so the tables must outlive their use here. A null table makes
// Formulas fall back to the application's active one. Nothing is redrawn by this call; the new
// tables show at the next refresh.
void CRynPatrelPanel::SetFormulas(const CRynFormulaSettings* chords, const CRynFormulaSettings* scales)
{
    CVrxTraceScope trace(kFileId, 7);
    chords_ = chords;
    scales_ = scales;
}

// Can still be null when no table was given and there is no application, or it has none active.
const CRynFormulaSettings* CRynPatrelPanel::Formulas(bool chord) const
{
    CVrxTraceScope trace(kFileId, 8);
    if (const CRynFormulaSettings* given = chord ? chords_ : scales_)
        return given;
    CRynApp* app = GetRynApp();
    return app != nullptr ? app->GetActiveFormulas(chord) : nullptr;
}

const CRynLinkContext* CRynPatrelPanel::Context(bool chord) const
{
    CVrxTraceScope trace(kFileId, 9);
    return chord ? chordContext_.get() : scaleContext_.get();
}

// A null context means that the cell has no chord or no scale: that half is then drawn as missing
// and its play button is disabled.
void CRynPatrelPanel::SetCell(bool chordCell, bool placementRight, bool hideButtons, bool readOnly,
                              uint32_t setupImage, const CRynLinkContext* chordContext,
                              const CRynLinkContext* scaleContext)
{
    CVrxTraceScope trace(kFileId, 10);
    // A null source drops the panel's context; otherwise the existing object is reused and
    // overwritten.
    const auto copy = [](std::unique_ptr<CRynLinkContext>& own, const CRynLinkContext* given) {
        if (given == nullptr) {
            own.reset();
            return;
        }
        if (!own)
            own = std::make_unique<CRynLinkContext>();
        own->CopyFrom(*given);
    };
    copy(chordContext_, chordContext);
    copy(scaleContext_, scaleContext);
    hideButtons_ = hideButtons;
    readOnly_ = readOnly;
    // Button positions and the set-up tip depend on these two values alone, so other changes leave
    // the layout as it is.
    if (chordFlag_ != int(chordCell) || placement_ != int(placementRight)) {
        chordFlag_ = chordCell ? 1 : 0;
        placement_ = placementRight ? 1 : 0;
        RebuildLayout();
    }
    // An image id of 0 keeps the picture the button already has.
    if (CKepButton* setup = Button(kSetup); setup != nullptr && setupImage != 0)
        setup->SetImage(setupImage, 16, 16);
    // The contexts are already replaced at this point, and these steps read them, so they must
    // stay after the copying.
    UpdateButtons();
    UpdateStaff();
    update();
}

void CRynPatrelPanel::OnSettingsChanged()
{
    CVrxTraceScope trace(kFileId, 11);
    // The panel background follows the display settings even while the panel is hidden.
    UpdateBackground();
    if (!isVisible())
        return;
    Relayout();
    for (int id : {kSetup, kRaiseInversion, kLowerInversion})
        if (CKepButton* button = Button(id))
            button->update();
    UpdateStaff();
    update();
}

// A hidden panel is skipped, whereas SetCell brings the staff up to date whether the panel is
// visible or not.
void CRynPatrelPanel::RefreshStaff()
{
    CVrxTraceScope trace(kFileId, 12);
    if (!isVisible())
        return;
    UpdateStaff();
    update();
}

// The scheme has to be set before UpdateBackgrounds, which takes its colours from SchemeColor.
void CRynPatrelPanel::ApplyColorScheme()
{
    CVrxTraceScope trace(kFileId, 13);
    const auto scheme = uint16_t(GeneralItem(kItemColorScheme, 1));
    PropagateColorScheme(scheme);
    SetColorScheme(scheme);
    Relayout();
    UpdateBackgrounds();
    UpdateBackground();
}

// The gradient holds colours for the band's height in pixels, so a new size calls for a new one.
void CRynPatrelPanel::OnSize()
{
    CVrxTraceScope trace(kFileId, 14);
    CKepForm::OnSize();
    UpdateBackgrounds();
}

// The header band runs from one scheme colour through a second to a third; the buttons on it
// paint the part of that run at their height, or the plain middle colour without gradients.
void CRynPatrelPanel::UpdateBackgrounds()
{
    CVrxTraceScope trace(kFileId, 15);
    // An empty gradient_ is the mark for plain painting, both for the buttons below and in
    // PaintDecoration. It therefore has to be emptied even when gradients are switched off.
    gradient_.clear();
    const KepRect band = DesignToPixelRect(kHeaderRect);
    if (GeneralItem(kItemGradients, 1) != 0 && band.Height() > 0)
        MakeGradient(gradient_, band.Height(), SchemeColor(23), SchemeColor(24), SchemeColor(25));
    // One offset serves all five buttons: both play rectangles start at 25 units, and the action
    // buttons are copies shifted sideways only.
    const int offset = DesignToPixelRect(kPlays[0]).top - band.top;
    for (const ButtonDef& def : kButtons)
        if (CKepButton* button = Button(def.id))
            button->SetBackground(SchemeColor(24), gradient_.empty() ? nullptr : &gradient_, offset, true);
}

// Reads the pitches, root and formula of both contexts again and gives the staff one pattern for
// each context present, then refreshes it once at the end.
void CRynPatrelPanel::UpdateStaff()
{
    CVrxTraceScope trace(kFileId, 16);
    chordPitches_.RemoveAll();
    scalePitches_.RemoveAll();
    if (staff_ == nullptr)
        return;
    const bool lineLabels = GeneralItem(kItemStaffLineLabels, 0) != 0;
    const int toneLabels = GeneralItem(kItemStaffToneLabels, 0);
    const uint16_t preference = uint16_t(GeneralItem(kItemNamePreference, 0));
    staff_->SetStaffMode(2, lineLabels);
    // The chord stands on the side of its box.
    const int chordSlot = placement_ == 1 ? 0 : 1;
    // With placement_ at 1 the chord has slot 0 and the scale slot 1; otherwise they change
    // places. Each SetPattern call also names the other one's slot.
    const int scaleSlot = 1 - chordSlot;
    if (chordContext_) {
        uint16_t root = 0;
        const CRynFormulaSettings* chords = Formulas(true);
        // No formula results when the context yields no single one or no table is available; the
        // staff is then given root 0 and the pitches alone.
        const CRynFormula* formula = chords != nullptr ? chordContext_->GetSingleFormula(root, preference, *chords)
                                                       : nullptr;
        chordContext_->GetPitchWindow(chordPitches_, nullptr);
        staff_->SetPattern(chordSlot, 0, toneLabels, chordPitches_, formula != nullptr ? root : 0, formula,
                           DisplayColour(kChordText, 0), scaleSlot, DisplayColour(kChordMismatch, 0x0000FF));
    }
    if (scaleContext_) {
        uint16_t root = 0;
        const CRynFormulaSettings* scales = Formulas(false);
        const CRynFormula* formula = scales != nullptr ? scaleContext_->GetSingleFormula(root, preference, *scales)
                                                       : nullptr;
        // The chord context is passed in, so the scale's pitches can depend on the chord; it is
        // null when the cell has no chord. Play asks for its pitches in the same way.
        scaleContext_->GetPitchWindow(scalePitches_, chordContext_.get());
        staff_->SetPattern(scaleSlot, 1, toneLabels, scalePitches_, formula != nullptr ? root : 0, formula,
                           DisplayColour(kScaleText, 0), chordSlot, GetStandardColor(7));
    }
    staff_->Refresh();
}

void CRynPatrelPanel::RebuildLayout()
{
    CVrxTraceScope trace(kFileId, 17);
    // The old items go first, since those added below would otherwise pile up at each change of
    // cell kind or side.
    ClearItems();
    if (Button(kPlayChord) == nullptr)
        return;
    const bool chordCell = chordFlag_ == 1;
    AddItem(nullptr, {0, 0, 1400, 250}, false);
    AddItem(staff_, kStaffRect, false);
    AddItem(Button(kPlayChord), kPlays[HalfOf(true)], false);
    AddItem(Button(kPlayScale), kPlays[HalfOf(false)], false);
    // The three action buttons stand left of the play button of the cell's own kind.
    const KepRect own = kPlays[HalfOf(chordCell)];
    // With the play button at 570, set-up starts at 465, lower at 360 and raise at 265. The
    // buttons are 90 units wide, so the gaps are 15, 15 and 5 units.
    AddItem(Button(kSetup), Shifted(own, -105), false);
    AddItem(Button(kLowerInversion), Shifted(own, -210), false);
    AddItem(Button(kRaiseInversion), Shifted(own, -305), false);
    const std::string kind = RynGetFormulaKindWord(chordCell, true);
    std::string setupTip = TipItem(4);
    // The kind word replaces the placeholder, so the tip names a chord or a scale to suit the
    // cell. A text without a placeholder is used unchanged.
    if (const size_t at = setupTip.find("%s"); at != std::string::npos)
        setupTip.replace(at, 2, kind);
    Button(kSetup)->setToolTip(QString::fromStdString(setupTip));
    Relayout();
}

void CRynPatrelPanel::UpdateButtons()
{
    CVrxTraceScope trace(kFileId, 18);
    if (Button(kPlayChord) == nullptr)
        return;
    const CRynLinkContext* chord = chordContext_.get();
    // Only a context of exactly one item can be played as a chord, and its segment must contain at
    // least one pitch class.
    const CRynSegment* single = chord != nullptr && chord->GetItemCount() == 1 ? chord->GetSingleHarmony() : nullptr;
    const bool playChord = single != nullptr && single->GetPitchClasses() != 0;
    // For the scale the item count alone decides; its pitches are looked at only when it is
    // played.
    const bool playScale = scaleContext_ != nullptr && scaleContext_->GetItemCount() == 1;
    Button(kSetup)->setEnabled(true);
    Button(kSetup)->setVisible(!hideButtons_);
    Button(kPlayChord)->setVisible(!hideButtons_);
    Button(kPlayChord)->setEnabled(playChord);
    Button(kPlayScale)->setVisible(!hideButtons_);
    Button(kPlayScale)->setEnabled(playScale);
    const bool inversions = chordFlag_ == 1 && !hideButtons_;
    // playChord has to be tested first: it is true only when single is not null, and the last test
    // reads through single.
    const bool canInvert = playChord && !readOnly_ && single->GetPattern() != 0;
    for (int id : {kRaiseInversion, kLowerInversion}) {
        Button(id)->setVisible(inversions);
        Button(id)->setEnabled(canInvert);
    }
}

// Gives the text for a half's box: empty without items, the full name for one harmony, and a
// general word for several different ones. The leading space keeps the text off the frame.
std::string CRynPatrelPanel::GetBoxText(bool chord) const
{
    CVrxTraceScope trace(kFileId, 19);
    const CRynLinkContext* context = Context(chord);
    if (context == nullptr || context->GetItemCount() == 0)
        return std::string();
    if (context->GetItemCount() > 1) {
        std::vector<uint32_t> patterns;
        context->GetPatterns(patterns);
        // unique removes only neighbouring duplicates, so the patterns are sorted first. Patterns
        // 5, 9, 5 become 5, 9 and count as several; 5, 5 leaves one, and the result is then empty.
        std::sort(patterns.begin(), patterns.end());
        patterns.erase(std::unique(patterns.begin(), patterns.end()), patterns.end());
        return patterns.size() > 1 ? " " + KepLoadString(kStrMultiple) : std::string();
    }
    const CRynSegment* segment = context->GetSingleHarmony();
    const CRynFormulaSettings* formulas = Formulas(chord);
    if (segment == nullptr || formulas == nullptr)
        return std::string();
    const uint16_t preference = uint16_t(GeneralItem(kItemNamePreference, 0));
    // The segment's own class picks the kind of label; the chord flag has only chosen the context
    // and the formula table.
    if (const auto* cell = dynamic_cast<const CRynChordSegment*>(segment))
        return " " + cell->GetLabelPrefix() + cell->GetLabelName(*formulas, preference) +
               cell->GetLabelSuffix(*formulas, preference, uint16_t(GeneralItem(kItemDegreeMode, 0)),
                                    uint32_t(GeneralItem(kItemLowerCase, 0)));
    if (const auto* cell = dynamic_cast<const CRynScaleSegment*>(segment))
        return " " + cell->GetLabelName(*formulas, preference);
    return std::string();
}

void CRynPatrelPanel::PaintDecoration(KepDC& dc, const KepRect& rect)
{
    CVrxTraceScope trace(kFileId, 20);
    // The filled strip is as many pixels high as gradient_ has entries. It must be painted before
    // the halves, which draw their labels on top of it.
    if (!gradient_.empty())
        DrawGradient(dc, {0, rect.top, width(), rect.top + int(gradient_.size())}, &gradient_, 0, true);
    else
        CKepForm::PaintDecoration(dc, rect);
    PaintHalf(dc, true);
    PaintHalf(dc, false);
}

// Paints one half: the kind word, then the box with a framed cell, or a plain grey-edged box when
// there is no context. The label is drawn in either case, only its colour differs.
void CRynPatrelPanel::PaintHalf(KepDC& dc, bool chord)
{
    CVrxTraceScope trace(kFileId, 21);
    const int half = HalfOf(chord);
    const CRynLinkContext* context = Context(chord);
    // What is missing is drawn in the scheme's grey-text colour.
    const KepColor missing = SchemeColor(30);
    const KepColor text = DisplayColour(chord ? kChordText : kScaleText, KepGetSysColor(COLOR_WINDOWTEXT));
    const KepColor back = DisplayColour(chord ? kChordBack : kScaleBack, KepGetSysColor(COLOR_WINDOW));
    // The previous font is put back on both ways out, the early return included.
    const KepLogFont old = dc.SelectFont(ScaledFont());
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(context != nullptr ? text : missing);
    KepRect label = DesignToPixelRect(kLabels[half]);
    dc.DrawText(RynGetFormulaKindWord(chord, true) + " :", label, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    const KepRect box = DesignToPixelRect(kBoxes[half]);
    if (context == nullptr) {
        dc.FillSolidRect(box, SchemeColor(3));
        dc.Draw3dRect(box, missing, missing);
        dc.SelectFont(old);
        return;
    }
    CKepThemeXP().DrawPanelFrames(dc, GetColorScheme(), this, {box}, 1, 1);
    const CKepDisplaySettings* display = DisplaySettingsOf();
    const CKepDisplayElement* shading = display != nullptr ? display->GetElement(kCellShading) : nullptr;
    const bool shaded = shading != nullptr && shading->Is3D();
    // A context with several items, or one whose single harmony is null, goes to the plain branch
    // below.
    const CRynSegment* single = context->GetItemCount() == 1 ? context->GetSingleHarmony() : nullptr;
    if (single != nullptr) {
        // One harmony: the cell as the section grid draws it.
        CKepRectArray cells;
        cells.Add(box);
        RynCellDrawRequest request;
        request.dc = &dc;
        request.cells = &cells;
        // Without a display element the request keeps the font it was constructed with.
        if (const CKepDisplayElement* element = display != nullptr ? display->GetElement(chord ? kChordText : kScaleText)
                                                                   : nullptr)
            request.font = CKepDisplaySettings::GetElementLogFont(*element);
        request.textColor = text;
        request.backColor = back;
        request.shaded = shaded;
        request.namingA = uint16_t(GeneralItem(kItemDegreeMode, 3));
        request.namingB = uint16_t(GeneralItem(kItemNamePreference, 0));
        request.namingC = uint32_t(GeneralItem(kItemLowerCase, 0));
        request.formulas = Formulas(chord);
        single->DrawCells(request);
    } else {
        // The background is filled even when there is no text, as for several items that share one
        // pattern.
        FillCellBackground(dc, box, back, shaded);
        const std::string multiple = GetBoxText(chord);
        if (!multiple.empty()) {
            dc.SetTextColor(text);
            KepRect inner = box;
            dc.DrawText(multiple, inner, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
        }
    }
    dc.SelectFont(old);
}

bool CRynPatrelPanel::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 22);
    // Other notification codes go to the base class; only clicks are handled here.
    if (code != BN_CLICKED)
        return CKepForm::OnCommand(id, code, lParam);
    switch (id) {
    case kPlayChord:
    case kPlayScale:
        Play(id == kPlayChord);
        return true;
    case kRaiseInversion:
        // Posted rather than carried out here: the panel changes no chord itself, and its display
        // stays as it is until it is given a new cell.
        KepPostNotify(this, kRaise);
        return true;
    case kLowerInversion:
        KepPostNotify(this, kLower);
        return true;
    case kSetup:
        // The click counts as handled even when there is no application to take the command.
        if (CKepApp* app = KepGetApp())
            app->PostAppCommand(kSetupTrackCommand, false);
        return true;
    default:
        return CKepForm::OnCommand(id, code, lParam);
    }
}

// Ends without a sound when there is no context, MIDI output, sound settings or pitch to play.
void CRynPatrelPanel::Play(bool chord)
{
    CVrxTraceScope trace(kFileId, 23);
    CRynApp* app = GetRynApp();
    const CRynLinkContext* context = Context(chord);
    if (app == nullptr || context == nullptr || !app->HasMidiOut(true))
        return;
    const CRynConfigManager* store = app->GetMusicConfig();
    const CRynSoundSettings* sound = store != nullptr ? store->GetSoundSettings() : nullptr;
    if (sound == nullptr)
        return;
    CRynPitchArray window;
    context->GetPitchWindow(window, chord ? nullptr : chordContext_.get());
    // Empty places in the window are dropped before the pitches are copied, so the compiler
    // receives real pitches only.
    window.RemoveEmpty();
    std::vector<int> pitches;
    for (int i = 0; i < window.GetCount(); ++i)
        pitches.push_back(window.GetAt(i));
    if (pitches.empty())
        return;
    CRynMusicTrack track;
    // The compiler works on the local track, which is then passed to the player as a list of one.
    CRynSampleCompiler compiler(&track);
    const CRynMusicTrack* tracks[] = {&track};
    if (chord) {
        // A block chord with the chord part's own set-up, on its channel, at the song's tempo
        // and volume.
        CKepEventState setup;
        // The call also receives setup, which the chord is compiled with, so it has to come before
        // CompileChord. MIDI channels run from 0 to 15; for a result of 16 or more, null is passed
        // to PlayEvents instead of a channel.
        const uint8_t channel = app->GetPartChannel(context->GetTrackId(), &setup);
        compiler.CompileChord(&setup, pitches, *sound);
        app->PlayEvents(1, tracks, channel < 16 ? &channel : nullptr, true, 0xFFFF);
        return;
    }
    // The scale sample with the scale sound's voice, at the preview tempo and volume.
    compiler.CompileScaleSample(pitches, *sound, app->GetAuditionVoice(true));
    app->PlayEvents(1, tracks, nullptr, false, 0xFFFF);
}
