/*
 * Shows and edits a song's mixer: one strip for each track with notes, up to a limit, and a master
 * area above or below them. Refresh reads the song into the panel's own copies and builds or
 * updates the child controls. A moved slider or knob changes the copy, is marked as pending and
 * starts a timer; SendPendingChanges then notifies the parent. Register places the controls in
 * design units and OnDraw paints labels in the same units, so their numbers must change together.
 * Create has to run before Refresh, since the master controls are made there.
 */
#include "music/views/RynMixerPanel.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/app/KepApp.h"
#include "framework/controls/KepButton.h"
#include "framework/controls/KepKnobCtrl.h"
#include "framework/controls/KepLevelMeter.h"
#include "framework/controls/KepLightButton.h"
#include "framework/controls/KepSliderCtrl.h"
#include "framework/drawing/KepColors.h"
#include "framework/drawing/KepCompressFonts.h"
#include "framework/drawing/KepDrawing.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepLayoutSettings.h"
#include "music/app/RynApp.h"
#include "music/basics/MusicValueTypes.h"
#include "music/basics/PartKindTraits.h"
#include "music/document/RynSong.h"
#include "music/events/RynCellDrawing.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "music/settings/RynConfigManager.h"
#include "music/song/RynSongSettings.h"
#include "music/theory/RynMusicEventTypes.h"
#include "platform/core/Cp1252.h"
#include "platform/core/MulDiv.h"
#include "platform/resources/KepResources.h"
#include "platform/gdi/KepDC.h"
#include "platform/gdi/KepEdgePaint.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/ui/KepDispatch.h"

#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
constexpr uint16_t kFileId = 2095;
constexpr int kTimer = 1;
constexpr int kStripWidth = 76;
constexpr int kStripHeight = 580;
constexpr int kMasterHeight = 400;
constexpr uint32_t kStripsOnTop = 0x40000;
constexpr int kItemPercent = 208;
constexpr int kItemColorScheme = 108;
constexpr int kItemGradients = 106;
constexpr uint16_t kMutedElement = 231;
constexpr uint16_t kVolumeElement = 220;
constexpr uint16_t kTempoElement = 221;

// A part that has no event for this controller reads as 0.
uint16_t ControllerValue(const RynPartRecord& part, uint32_t kind)
{
    CVrxTraceScope trace(kFileId, 4);
    const CKepEventKernel* event = part.controllerState.Find(kind);
    return event != nullptr ? event->GetWord(0) : 0;
}

// Labels are made smaller when they do not fit, but not below this many screen pixels.
constexpr double kSmallestTextPixels = 9.0;

// A negative height asks for the height of the characters instead of the line, as in GDI. It is at
// least 6 pixels, so a request for 3 gives -6.
KepLogFont Font(int height, int weight)
{
    CVrxTraceScope trace(kFileId, 5);
    KepLogFont font;
    font.faceName = VrxGetAppFont(false, false).family().toStdString();
    font.height = -std::max(height, 6);
    font.weight = weight;
    return font;
}

// A label and the width it has.
struct FitLabel {
    std::string text;
    int32_t width;
};

// A string that is absent from the resources comes back empty and is replaced by the given English
// text.
std::string LoadOr(uint32_t id, const char* fallback)
{
    CVrxTraceScope trace(kFileId, 6);
    const std::string text = KepLoadString(id);
    return text.empty() ? std::string(fallback) : text;
}

// "Setup %s"-style tips: the string's form with the name.
QString TipText(uint32_t id, const char* fallback, const std::string& name)
{
    CVrxTraceScope trace(kFileId, 7);
    const std::string form = LoadOr(id, fallback);
    std::string text = form;
    // The name is spliced in by hand and not with printf, so percent signs in a track name stay as
    // they are. Only the first mark is replaced; a form without one is shown without the name.
    if (const size_t at = form.find("%s"); at != std::string::npos)
        text = form.substr(0, at) + name + form.substr(at + 2);
    return QString::fromStdString(Cp1252ToUtf8(text));
}

QString SetupTip(const std::string& name) {
    CVrxTraceScope trace(kFileId, 8);
    return TipText(10290, "Setup %s", name);
}

// "Song" or "Chords", the items of "Chords|Song".
std::string SongOrChords(bool song) {
    CVrxTraceScope trace(kFileId, 9);
    return VrxListField(LoadOr(10331, "Chords|Song"), song ? 1 : 0);
}

// One font for labels of one look, in which every one of them fits its width: the font itself
// when they do, else a smaller one down to the smallest height, then narrower letters at that
// height, as narrow as the widest label needs. A label is never cut.
KepLogFont FittingFont(KepDC& dc, const std::vector<FitLabel>& labels, KepLogFont font, int32_t smallest)
{
    CVrxTraceScope trace(kFileId, 10);
    const auto fitsAll = [&] {
        dc.SelectFont(font);
        return std::all_of(labels.begin(), labels.end(),
                           [&dc](const FitLabel& label) { return dc.GetTextExtent(label.text).cx <= label.width; });
    };
    // The test also selects the font it measures. From -22 with a smallest height of 9 the sizes
    // 22, 21 and so on down to 9 are tried; a font that starts at or below the limit is not
    // reduced.
    while (!fitsAll() && -font.height > smallest)
        ++font.height; // heights are negative: one pixel smaller
    // Tested again because the loop also ends when the smallest height is reached without a fit.
    if (fitsAll())
        return font;
    CKepCompressFonts narrower(8);
    narrower.CreateFonts(dc, font, font.height);
    int percent = 100;
    // The label that needs the most narrowing decides for the group: needs of 95 and 80 percent
    // give 80 for both.
    for (const FitLabel& label : labels)
        percent = std::min(percent, narrower.GetFittingPercent(dc, label.width + 1, label.text));
    const KepLogFont* fitting = narrower.GetFontForPercent(percent);
    // If no narrowed font is found, the normal letters at the last tried height are used.
    return fitting != nullptr ? *fitting : font;
}
} // namespace

// The design grid is 380 wide, room for five strips of 76, and 1000 high: 580 for the strips, a
// gap of 20 and 400 for the master area.
CRynMixerPanel::CRynMixerPanel(uint16_t layoutItem, bool setupButtons, QWidget* parent)
    : CKepForm(380, 1000, 15, 30, 150, parent)
    , layoutItem_(layoutItem)
    , setupButtons_(setupButtons)
{
    CVrxTraceScope trace(kFileId, 11);
    SetKeepsReadable(true);
}

CRynMixerPanel::~CRynMixerPanel() = default;

// Makes the controls that exist whatever the song holds; the strips' controls come later from
// BuildStrips. Placing and colouring stand at the end because both walk over the controls made
// above.
bool CRynMixerPanel::Create(QWidget* parent, int id)
{
    CVrxTraceScope trace(kFileId, 1);
    setParent(parent);
    KepSetControlId(this, id);
    volumeSlider_ = new CKepSliderCtrl(this);
    KepSetControlId(volumeSlider_, kMasterVolumeId);
    volumeSlider_->SetRange(0, 127, 1);
    tempoSlider_ = new CKepSliderCtrl(this);
    KepSetControlId(tempoSlider_, kTempoId);
    // The positions are tenths of a beat per minute, so the slider runs from 30 to 240 beats.
    // OnDraw divides by 10 to show whole beats.
    tempoSlider_->SetRange(300, 2400, 10);
    songSetup_ = new CKepButton(this);
    songSetup_->Create("", BS_PUSHBUTTON, kSongSetupId);
    songSetup_->SetImage(9571, 32, 32);
    songSetup_->setToolTip(SetupTip(SongOrChords(true)));
    songSetup_->installEventFilter(this);
    // A hidden set-up button still exists and keeps its place in the design; Register and OnDraw
    // use the flag to move the meters up into the free room.
    songSetup_->setVisible(setupButtons_);
    chordsSetup_ = new CKepButton(this);
    chordsSetup_->Create("", BS_PUSHBUTTON, kChordsSetupId);
    chordsSetup_->SetImage(9704, 32, 32);
    chordsSetup_->setToolTip(SetupTip(SongOrChords(false)));
    chordsSetup_->installEventFilter(this);
    chordsSetup_->setVisible(setupButtons_);
    leftMeter_ = new CKepLevelMeter(this);
    KepSetControlId(leftMeter_, kLeftMeterId);
    leftMeter_->SetLabel("L");
    rightMeter_ = new CKepLevelMeter(this);
    KepSetControlId(rightMeter_, kRightMeterId);
    rightMeter_->SetLabel("R");
    // The settings are looked up at the time of the call instead of being held as a pointer, so
    // settings replaced later are found.
    SetDisplaySource([] {
        const CKepApp* app = KepGetApp();
        const CKepConfigManager* store = app != nullptr ? app->GetSettingsStore() : nullptr;
        return store != nullptr ? store->GetDisplaySettings() : nullptr;
    });
    Register();
    OnSchemeChanged();
    return true;
}

void CRynMixerPanel::OnSchemeChanged()
{
    CVrxTraceScope trace(kFileId, 12);
    CKepApp* app = KepGetApp();
    const auto scheme = uint16_t(app != nullptr ? app->GetGeneralItem(kItemColorScheme, 1) : 1);
    // The scheme is set before anything else because the meter scale and the gradients take their
    // colours from it through SchemeColor.
    SetColorScheme(scheme);
    PropagateColorScheme(scheme);
    for (CKepLevelMeter* meter : {leftMeter_, rightMeter_})
        meter->SetScale(100, SchemeColor(26));
    UpdateGradients();
    UpdateBackground();
}

// Refresh updates only strips whose own record changed. The muted colour is a display setting
// outside that record, so muted strips are updated here in addition.
void CRynMixerPanel::RefreshAll()
{
    CVrxTraceScope trace(kFileId, 13);
    Refresh();
    // Refresh returns early when there is no song, and then its own call of UpdateMaster is not
    // reached.
    UpdateMaster();
    UpdateBackground();
    // A muted strip's controls take the muted colour as it now is.
    for (int i = 0; i < GetStripCount(); ++i)
        if (strips_[size_t(i)].muted)
            UpdateStrip(i);
    update();
}

// Repaints just the boxes of the volume and level values, for a change in how they are written.
// The rectangles repeat those in OnDraw and must stay equal to them, or parts of the old text
// would remain.
void CRynMixerPanel::RepaintValues()
{
    CVrxTraceScope trace(kFileId, 37);
    const int32_t m = AreaTop(false);
    const KepRect volume = DesignToPixelRect({14, m + 362, 102, m + 395});
    update(volume.left, volume.top, volume.Width(), volume.Height());
    const int32_t t = AreaTop(true);
    for (int i = 0; i < GetStripCount(); ++i) {
        const int32_t x = kStripWidth * i;
        const KepRect value = DesignToPixelRect({x, t + 490, x + kStripWidth, t + 520});
        update(value.left, value.top, value.Width(), value.Height());
    }
}

bool CRynMixerPanel::eventFilter(QObject* watched, QEvent* event)
{
    CVrxTraceScope trace(kFileId, 14);
    // The tips of the buttons and lamps are written in the interface font.
    if (event->type() == QEvent::ToolTip)
        QToolTip::setFont(VrxGetAppFont(false, false));
    return CKepForm::eventFilter(watched, event);
}

// The top of an area in design units. With the strips on top they start at 0 and the master area
// at 580 + 20 = 600; otherwise the master area starts at 0 and the strips at 400 + 20 = 420.
int32_t CRynMixerPanel::AreaTop(bool strips) const
{
    CVrxTraceScope trace(kFileId, 15);
    if (strips)
        return stripsOnTop_ ? 0 : kMasterHeight + 20;
    return stripsOnTop_ ? kStripHeight + 20 : 0;
}

// The design places of every window, as the strips and the master area now lie.
void CRynMixerPanel::Register()
{
    CVrxTraceScope trace(kFileId, 16);
    ClearItems();
    const int32_t t = AreaTop(true);
    // The four control lists run in step, one entry per strip, so the length of one serves for
    // them all. Strip 2 starts at x = 152 and its level slider spans 152 to 228.
    for (size_t i = 0; i < levels_.size(); ++i) {
        const int32_t x = kStripWidth * int32_t(i);
        AddItem(setups_[i], {x + 8, t + 43, x + 68, t + 98}, false);
        AddItem(pans_[i], {x + 4, t + 137, x + 72, t + 205}, false);
        AddItem(levels_[i], {x, t + 247, x + 76, t + 492}, false);
        AddItem(mutes_[i], {x + 8, t + 530, x + 68, t + 565}, false);
    }
    const int32_t m = AreaTop(false);
    AddItem(volumeSlider_, {14, m + 35, 102, m + 365}, false);
    AddItem(tempoSlider_, {106, m + 35, 196, m + 365}, false);
    AddItem(chordsSetup_, {220, m + 43, 280, m + 98}, false);
    AddItem(songSetup_, {300, m + 43, 360, m + 98}, false);
    // With set-up buttons, which end at m + 98, the meters start at m + 140; without them they
    // move up to m + 40.
    const int32_t meterTop = m + (setupButtons_ ? 140 : 40);
    AddItem(leftMeter_, {244, meterTop, 290, m + 380}, false);
    AddItem(rightMeter_, {290, meterTop, 336, m + 380}, false);
    // Both areas are decorations: their shading is painted under their controls.
    AddItem(nullptr, {0, t, 380, t + kStripHeight}, false);
    AddItem(nullptr, {0, m, 380, m + 400}, false);
    // The design places become pixel places here. The three calls that follow need those pixel
    // sizes and positions, so they cannot come earlier.
    Relayout();
    MatchMeterWidths();
    UpdateLetterFont();
    UpdateGradients();
}

void CRynMixerPanel::MatchMeterWidths()
{
    CVrxTraceScope trace(kFileId, 17);
    // Scaled places may round the two meters to different widths; the right one takes the left's.
    if (leftMeter_ != nullptr && rightMeter_ != nullptr)
        rightMeter_->resize(leftMeter_->width(), rightMeter_->height());
}

KepRect CRynMixerPanel::MasterArea() const
{
    CVrxTraceScope trace(kFileId, 18);
    const int32_t m = AreaTop(false);
    return DesignToPixelRect({0, m, 380, m + 400});
}

// With gradients on, the master area runs from scheme colour 23 through 24 to 25, and its
// sliders and meters (its set-up buttons too where visual styles draw them) paint the part
// of that run at their height; otherwise all of them take the plain colour 24.
void CRynMixerPanel::UpdateGradients()
{
    CVrxTraceScope trace(kFileId, 19);
    masterGradient_.clear();
    stripGradient_.clear();
    // Before Create there are no controls to colour, and OnSize can already lead here.
    if (volumeSlider_ == nullptr)
        return;
    const KepRect area = MasterArea();
    const int32_t t = AreaTop(true);
    const KepRect stripArea = DesignToPixelRect({0, t, 380, t + kStripHeight});
    CKepApp* app = KepGetApp();
    // An area without height gets no gradient. The empty list then stands for plain colouring,
    // both below and in the painting code.
    if ((app == nullptr || app->GetGeneralItem(kItemGradients, 1) != 0) && area.Height() > 0) {
        MakeGradient(masterGradient_, area.Height(), SchemeColor(23), SchemeColor(24), SchemeColor(25));
        if (stripArea.Height() > 0)
            MakeGradient(stripGradient_, stripArea.Height(), SchemeColor(23), SchemeColor(24), SchemeColor(25));
    }
    const bool shaded = !masterGradient_.empty();
    const KepColor plain = SchemeColor(24);
    // The offset is the control's distance from the top of the master area: a slider at y = 250 in
    // an area that starts at 215 begins 35 rows into the gradient, so its background joins the
    // panel's without a visible edge.
    for (CKepSliderCtrl* slider : {volumeSlider_, tempoSlider_}) {
        if (shaded)
            slider->SetBackgroundGradient(&masterGradient_, slider->y() - area.top, true);
        else
            slider->SetBackgroundColor(plain);
    }
    for (CKepLevelMeter* meter : {leftMeter_, rightMeter_}) {
        if (shaded)
            meter->SetBackgroundGradient(masterGradient_.data(), int(masterGradient_.size()), meter->y() - area.top);
        else
            meter->SetBackground(plain);
    }
    for (CKepButton* button : {songSetup_, chordsSetup_}) {
        // A button that is not drawn with visual styles keeps the plain colour even when the rest
        // is shaded.
        if (shaded && button->IsThemed())
            button->SetBackground(plain, &masterGradient_, button->y() - area.top, true);
        else
            button->SetBackground(plain, nullptr, 0, false);
    }
    update();
}

// Called with nothing but a rectangle, it tells the two areas apart by height, which equals the
// length of the matching gradient. Their design heights, 400 and 580, differ. A rectangle that
// fits neither goes to the base class.
void CRynMixerPanel::PaintDecoration(KepDC& dc, const KepRect& rect)
{
    CVrxTraceScope trace(kFileId, 20);
    if (!masterGradient_.empty() && rect.Height() == int(masterGradient_.size()))
        DrawGradient(dc, rect, &masterGradient_, 0, true);
    else if (!stripGradient_.empty() && rect.Height() == int(stripGradient_.size()))
        DrawGradient(dc, rect, &stripGradient_, 0, true);
    else
        CKepForm::PaintDecoration(dc, rect);
}

void CRynMixerPanel::OnSize()
{
    CVrxTraceScope trace(kFileId, 21);
    // The base class goes first, because the steps below read the controls' pixel places and
    // sizes.
    CKepForm::OnSize();
    MatchMeterWidths();
    UpdateLetterFont();
    UpdateGradients();
}

// The mute letters scale with the panel: if the design's 1000 units take 700 pixels, the letter is
// 20 high and 10 wide. On a tiny panel the lower limits of 6 and 1 apply.
void CRynMixerPanel::UpdateLetterFont()
{
    CVrxTraceScope trace(kFileId, 22);
    const int h = DesignToPixelSize({0, 1000}).cy;
    KepLogFont letter = Font(h / 35, FW_NORMAL);
    letter.width = std::max(1, h / 70);
    for (CKepLightButton* mute : mutes_)
        mute->SetTextFont(letter);
}

void CRynMixerPanel::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 23);
    {
        // The pixels per point of what is painted on: a window's screen, or a picture's image.
        QPainter probe(this);
        // The larger of the two scales, but at least 1. The value is kept because OnDraw derives
        // its smallest text height from it. The enclosing block ends the probe before another
        // painter opens on the widget, as Qt allows only one at a time.
        pixelRatio_ = std::max({1.0, probe.deviceTransform().m11(), probe.deviceTransform().m22()});
    }
    if (pixelRatio_ <= 1.0) {
        CKepForm::paintEvent(event);
        return;
    }
    // Drawn at the screen's resolution through the mapping, so that the small labels of a
    // narrow panel are made of whole pixels rather than scaled up.
    QImage image((QSizeF(size()) * pixelRatio_).toSize(), QImage::Format_RGB32);
    {
        constexpr int32_t kUnit = 1000;
        KepPainterDC dc(image);
        dc.SetMapMode(MM_ANISOTROPIC);
        // A window of 1000 is mapped to a viewport of 1000 times the ratio. At 1.5 that is 1500,
        // so 10 logical units cover 15 image pixels while the drawing code keeps its usual
        // coordinates.
        dc.SetWindowExt(kUnit, kUnit);
        dc.SetViewportExt(int32_t(kUnit * pixelRatio_), int32_t(kUnit * pixelRatio_));
        Render(dc);
    }
    // Tells Qt that the image is denser than the widget's coordinates, so drawImage shows it at
    // the widget's size and not enlarged.
    image.setDevicePixelRatio(pixelRatio_);
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), image);
    KepPaintEdges(painter, image);
}

// Without display settings the answer is a light grey, so painting works without an application
// object.
uint32_t CRynMixerPanel::Color(uint16_t element) const
{
    CVrxTraceScope trace(kFileId, 24);
    CRynApp* app = GetRynApp();
    const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    const CKepDisplaySettings* display = store != nullptr ? store->GetDisplaySettings() : nullptr;
    return display != nullptr ? display->GetColor(element) : 0xC0C0C0;
}

bool CRynMixerPanel::LevelsAsPercent() const
{
    CVrxTraceScope trace(kFileId, 25);
    CKepApp* app = KepGetApp();
    return app != nullptr && app->GetGeneralItem(kItemPercent, 0) != 0;
}

// Takes a slider position, not a song value; callers convert with ValueToPosition first. Position
// 100 reads "[100]" when percentages are off.
std::string CRynMixerPanel::LevelText(int32_t position, bool percent)
{
    CVrxTraceScope trace(kFileId, 26);
    char text[16];
    if (percent)
        std::snprintf(text, sizeof text, "%d%%", VelocityToPercent(position));
    else
        std::snprintf(text, sizeof text, "[%d]", position);
    return text;
}

// Brings the panel into line with the song. Controls are kept while the same tracks stand in the
// same order, and are made anew otherwise.
void CRynMixerPanel::Refresh()
{
    CVrxTraceScope trace(kFileId, 2);
    // The song's values are about to replace the panel's copies, so changes that were not sent yet
    // are dropped together with their timer. SendPendingChanges guards against this by saving its
    // values first.
    KillTimer(kTimer);
    timerRunning_ = false;
    pendingVolume_ = pendingTempo_ = false;
    std::fill(std::begin(pendingLevel_), std::end(pendingLevel_), false);
    std::fill(std::begin(pendingPan_), std::end(pendingPan_), false);
    CRynApp* app = GetRynApp();
    const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
    const CKepLayoutSettings* layout = store != nullptr ? store->GetLayoutSettings() : nullptr;
    const bool onTop = layout == nullptr || layout->GetItem(layoutItem_) == kStripsOnTop;
    // Moving the strips to the other side changes the place of every control, so it counts as a
    // reason to rebuild, which ends in Register.
    bool rebuild = onTop != stripsOnTop_;
    stripsOnTop_ = onTop;
    if (song_ == nullptr)
        return;
    const CRynSongSettings& settings = song_->GetSongSettings();
    masterVolume_ = settings.GetVolume();
    tempo_ = uint16_t(settings.GetTempo());
    const CRynSongParts& parts = settings.GetParts();
    master_.trackId = parts.GetFirstIdOfKind(1);
    master_.accent = Color(203);
    master_.background = Color(202);
    std::vector<RynMixerStrip> fresh;
    // The limit keeps strip numbers within the pending arrays, which have kMaxStrips entries.
    // Parts of a kind without notes are passed over and do not count towards it.
    for (int i = 0; i < parts.GetCount() && int(fresh.size()) < kMaxStrips; ++i) {
        const RynPartRecord& part = *parts.GetAt(i);
        if (KindHasNotes(GetKindTraits(part.trackId >> 8)) == 0)
            continue;
        RynMixerStrip strip;
        strip.trackId = part.trackId;
        strip.name = part.name;
        strip.accent = Color(settings.GetPartColourId(part.trackId));
        strip.background = Color(settings.GetPartShadeId(part.trackId));
        strip.muted = (part.stateFlags & 0x8000) != 0;
        strip.level = ControllerValue(part, RYN_MUSIC_CHAN_VOLUME);
        strip.pan = ControllerValue(part, RYN_MUSIC_PAN);
        fresh.push_back(strip);
    }
    // A different number of strips or another order forces a rebuild: track ids 5, 6 that become
    // 6, 5 are found by the comparison below.
    rebuild = rebuild || fresh.size() != strips_.size();
    for (size_t i = 0; !rebuild && i < fresh.size(); ++i)
        rebuild = fresh[i].trackId != strips_[i].trackId;
    if (rebuild) {
        strips_ = fresh;
        BuildStrips();
        // BuildStrips makes bare controls; their colours, positions and icons come from
        // UpdateStrip.
        for (int i = 0; i < GetStripCount(); ++i)
            UpdateStrip(i);
    } else {
        for (size_t i = 0; i < fresh.size(); ++i) {
            const RynMixerStrip& old = strips_[i];
            const RynMixerStrip& now = fresh[i];
            // The comparison has to precede the assignment below, because old is a reference to
            // the very record that is overwritten.
            const bool changed = old.name != now.name || old.accent != now.accent || old.background != now.background ||
                                 old.muted != now.muted || old.level != now.level || old.pan != now.pan;
            strips_[i] = now;
            if (changed)
                UpdateStrip(int(i));
        }
    }
    UpdateMaster();
    update();
}

// Deletes the strip controls and makes new ones from strips_, which must already hold the new
// records. The lists are cleared at once so that no pointer to a deleted control stays in them.
void CRynMixerPanel::BuildStrips()
{
    CVrxTraceScope trace(kFileId, 27);
    for (CKepSliderCtrl* w : levels_)
        delete w;
    for (CKepKnobCtrl* w : pans_)
        delete w;
    for (CKepButton* w : setups_)
        delete w;
    for (CKepLightButton* w : mutes_)
        delete w;
    levels_.clear();
    pans_.clear();
    setups_.clear();
    mutes_.clear();
    for (size_t i = 0; i < strips_.size(); ++i) {
        const int index = int(i);
        auto* level = new CKepSliderCtrl(this);
        // The strip's number is added to a base per kind of control, and OnCommand splits the sum
        // again with / 100 and % 100. Numbers must therefore stay below 100.
        KepSetControlId(level, kLevelId + index);
        level->SetRange(0, 127, 1);
        auto* pan = new CKepKnobCtrl(this);
        KepSetControlId(pan, kPanId + index);
        pan->SetRange(0, 127);
        auto* setup = new CKepButton(this);
        setup->Create("", BS_PUSHBUTTON, kSetupId + index);
        setup->setToolTip(SetupTip(strips_[i].name));
        setup->installEventFilter(this);
        auto* mute = new CKepLightButton(this);
        KepSetControlId(mute, kMuteId + index);
        mute->setToolTip(TipText(10330, "Mute %s", strips_[i].name));
        mute->installEventFilter(this);
        // Qt does not show a child that is added to an already visible parent until it is told to.
        for (QWidget* w : std::initializer_list<QWidget*>{level, pan, setup, mute})
            w->show();
        levels_.push_back(level);
        pans_.push_back(pan);
        setups_.push_back(setup);
        mutes_.push_back(mute);
    }
    // These controls did not exist at the last scheme change, so the scheme is passed on again
    // before they are placed.
    PropagateColorScheme(GetColorScheme());
    Register();
}

// Copies one strip's record to its four controls. The index must be valid and the controls built.
// A muted strip uses the muted colour in place of its own shade, the same choice OnDraw makes for
// the area behind them.
void CRynMixerPanel::UpdateStrip(int index)
{
    CVrxTraceScope trace(kFileId, 28);
    const RynMixerStrip& strip = strips_[size_t(index)];
    const uint32_t background = strip.muted ? Color(kMutedElement) : strip.background;
    if (song_ != nullptr)
        setups_[size_t(index)]->SetImage(song_->GetSongSettings().GetPartIconId(strip.trackId), 32, 32);
    setups_[size_t(index)]->SetBackground(background, nullptr, 0, false);
    pans_[size_t(index)]->SetLook(strip.accent, background, background, 'L', 'R', 1, 0, true);
    // The song's values and the positions from 0 to 127 are different scales: ValueToPosition
    // converts on the way in, and PositionToValue on the way back in OnCommand.
    pans_[size_t(index)]->SetPos(ValueToPosition(strip.pan));
    levels_[size_t(index)]->SetLook(86, 600, strip.accent, 10, 100, 0xFFFFFFFF, true);
    levels_[size_t(index)]->SetBackgroundColor(background);
    levels_[size_t(index)]->SetPos(ValueToPosition(strip.level));
    mutes_[size_t(index)]->SetLook('M', strip.accent, 0, true);
    mutes_[size_t(index)]->SetLit(strip.muted);
    // A renamed track keeps its strip: the tips name it as it is now called.
    setups_[size_t(index)]->setToolTip(SetupTip(strip.name));
    mutes_[size_t(index)]->setToolTip(TipText(10330, "Mute %s", strip.name));
    update();
}

void CRynMixerPanel::UpdateMaster()
{
    CVrxTraceScope trace(kFileId, 29);
    volumeSlider_->SetLook(72, 600, Color(kVolumeElement), 10, 80, 0xFFFFFFFF, true);
    tempoSlider_->SetLook(72, 600, Color(kTempoElement), 20, 80, 0xFFFFFFFF, true);
    volumeSlider_->SetPos(ValueToPosition(masterVolume_));
    // The tempo needs no conversion, since the slider works in the song's own unit.
    tempoSlider_->SetPos(tempo_);
    // A track id of 0 means that the song has no part of kind 1, and then there is nothing for
    // this button to set up.
    chordsSetup_->setEnabled(master_.trackId != 0);
}

void CRynMixerPanel::SetLevels(int left, int right)
{
    CVrxTraceScope trace(kFileId, 30);
    // Levels can arrive before Create. One test serves for both meters, as they are made together.
    if (leftMeter_ != nullptr) {
        leftMeter_->SetLevel(left);
        rightMeter_->SetLevel(right);
    }
}

// Sets how far the played value differs from the set one, in millionths: 1000000 means no change.
// With a tempo of 1200 and a factor of 1100000 OnDraw shows 132. Which is 1 for the tempo; other
// values mean the volume, whose label shows the set value and needs no repaint.
void CRynMixerPanel::SetFactor(int which, int32_t millionths)
{
    CVrxTraceScope trace(kFileId, 31);
    if (which == 1) {
        // The tempo's value shows the tempo that plays, so it follows the factor.
        if (millionths != tempoFactor_)
            update();
        tempoFactor_ = millionths;
        tempoSlider_->SetIndicatorRatio(millionths);
    } else {
        volumeFactor_ = millionths;
        volumeSlider_->SetIndicatorRatio(millionths);
    }
}

// Gives a strip only while SendStripNotice is running. At other times the index is -1, which
// raises the assertion and returns null.
const RynMixerStrip* CRynMixerPanel::GetCurrentStrip() const
{
    CVrxTraceScope trace(kFileId, 3);
    if (currentStrip_ < 0 || currentStrip_ >= GetStripCount()) {
        AssertFail(439);
        return nullptr;
    }
    return &strips_[size_t(currentStrip_)];
}

void CRynMixerPanel::SendStripNotice(int index, uint16_t code)
{
    CVrxTraceScope trace(kFileId, 32);
    // The index is set just for the length of the call, so the receiver can ask GetCurrentStrip
    // which strip the notice is about.
    currentStrip_ = index;
    NotifyParent(code);
    currentStrip_ = -1;
}

// Sends the collected changes one after the other: volume, tempo, then level and pan strip by
// strip. It also runs before set-up and mute notices, so the parent has the latest values by then.
void CRynMixerPanel::SendPendingChanges()
{
    CVrxTraceScope trace(kFileId, 33);
    // Taken before sending: each change makes the song refresh the panel, which drops
    // whatever is still pending.
    const bool volume = pendingVolume_;
    const bool tempo = pendingTempo_;
    bool levels[kMaxStrips];
    bool pans[kMaxStrips];
    std::copy(std::begin(pendingLevel_), std::end(pendingLevel_), levels);
    std::copy(std::begin(pendingPan_), std::end(pendingPan_), pans);
    // The marks are cleared before the first notice, so a call that comes back here during a
    // notice finds nothing to send twice.
    pendingVolume_ = pendingTempo_ = false;
    std::fill(std::begin(pendingLevel_), std::end(pendingLevel_), false);
    std::fill(std::begin(pendingPan_), std::end(pendingPan_), false);
    timerRunning_ = false;
    KillTimer(kTimer);
    const uint16_t masterVolume = masterVolume_;
    const uint16_t masterTempo = tempo_;
    // Copies of the edited values. If volume and the level of strip 2 are both pending, the
    // refresh after the volume notice resets that level to the song's old value, and the copy puts
    // the user's value back before its own notice goes out.
    std::vector<RynMixerStrip> sent = strips_;
    if (volume) {
        masterVolume_ = masterVolume;
        NotifyParent(RYN_MXN_MASTER_VOLUME);
    }
    if (tempo) {
        tempo_ = masterTempo;
        NotifyParent(RYN_MXN_TEMPO);
    }
    // The strip count is read again on each pass, because a notice can make the panel rebuild
    // itself with fewer strips.
    for (int i = 0; i < int(sent.size()) && i < kMaxStrips && i < GetStripCount(); ++i) {
        if (levels[i]) {
            strips_[size_t(i)].level = sent[size_t(i)].level;
            SendStripNotice(i, RYN_MXN_LEVEL);
        }
        // Checked once more since the level notice just above may have changed the number of
        // strips.
        if (pans[i] && i < GetStripCount()) {
            strips_[size_t(i)].pan = sent[size_t(i)].pan;
            SendStripNotice(i, RYN_MXN_PAN);
        }
    }
}

void CRynMixerPanel::OnTimer(int id)
{
    CVrxTraceScope trace(kFileId, 34);
    if (id == kTimer)
        SendPendingChanges();
}

// Slider and knob moves are stored and sent with a delay; button presses are passed on at once,
// after whatever is still pending.
bool CRynMixerPanel::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 35);
    const auto startTimer = [this] {
        // A running timer is not started again, so a long drag is reported at intervals and not
        // just at its end. Sending clears the flag, and the next move starts a new wait.
        if (!timerRunning_) {
            timerRunning_ = true;
            SetTimer(kTimer, 100);
        }
    };
    // The remainder is the strip and the quotient the kind of control: id 203 is the pan knob of
    // strip 3. The test against the strip count comes later, so master ids are unaffected by it.
    const int strip = id % 100;
    if (id == kMasterVolumeId && (code == KEP_SN_CHANGING || code == KEP_SN_CHANGED)) {
        masterVolume_ = PositionToValue(volumeSlider_->GetPos());
        pendingVolume_ = true;
        startTimer();
        update();
        return true;
    }
    if (id == kTempoId && (code == KEP_SN_CHANGING || code == KEP_SN_CHANGED)) {
        tempo_ = uint16_t(tempoSlider_->GetPos());
        pendingTempo_ = true;
        startTimer();
        update();
        return true;
    }
    if (id == kSongSetupId || id == kChordsSetupId) {
        SendPendingChanges();
        NotifyParent(id == kSongSetupId ? RYN_MXN_SONG_SETUP : RYN_MXN_CHORDS_SETUP);
        return true;
    }
    if (id >= kLevelId && id < kMuteId + 100 && strip < GetStripCount()) {
        // A reference into strips_. It must not be used after SendPendingChanges, which can lead
        // to a refresh that replaces the records.
        RynMixerStrip& record = strips_[size_t(strip)];
        switch (id / 100) {
        case 1:
            // Other notices of the slider are left to the caller as not handled.
            if (code != KEP_SN_CHANGING && code != KEP_SN_CHANGED)
                return false;
            record.level = PositionToValue(levels_[size_t(strip)]->GetPos());
            pendingLevel_[strip] = true;
            startTimer();
            update();
            return true;
        case 2:
            // No repaint is asked for here, because OnDraw writes no value for the pan.
            record.pan = PositionToValue(pans_[size_t(strip)]->GetPos());
            pendingPan_[strip] = true;
            startTimer();
            return true;
        case 3:
            SendPendingChanges();
            SendStripNotice(strip, RYN_MXN_TRACK_SETUP);
            return true;
        case 4:
            SendPendingChanges();
            SendStripNotice(strip, RYN_MXN_MUTE);
            return true;
        default:
            break;
        }
    }
    return CKepForm::OnCommand(id, code, lParam);
}

// Paints what the child controls do not: it first collects the labels in groups, then finds a font
// for each group, and only then draws. The order of painting matters, since strip backgrounds
// would cover text and lines drawn earlier.
void CRynMixerPanel::OnDraw(KepDC& dc)
{
    CVrxTraceScope trace(kFileId, 36);
    CKepForm::OnDraw(dc);
    const int h = DesignToPixelSize({0, 1000}).cy;
    const bool percent = LevelsAsPercent();
    const int32_t t = AreaTop(true);
    const int32_t m = AreaTop(false);
    // The meters' frame starts below the set-up buttons, or near the top when there are none. It
    // stays 15 units above the meters in both cases, as Register uses 140 and 40.
    const int32_t frameTop = m + (setupButtons_ ? 125 : 25);
    const KepRect tempoBox = DesignToPixelRect({106, m + 362, 196, m + 395});
    // The note stays inside its box, clear of the volume's value beside it.
    const int32_t noteSize = std::max(2, tempoBox.Height() / 4);
    // Note and number are centred roughly as one group. In a box 80 wide and 32 high with its left
    // edge at 100, the note size is 8, the note starts at 100 + 40 - 24 = 116 and the text at 126.
    // In a narrow box the note stops at the left edge.
    const int32_t noteX = std::max(tempoBox.left, tempoBox.left + tempoBox.Width() / 2 - 3 * noteSize);
    const KepRect tempoText{noteX + noteSize + 2, tempoBox.top, tempoBox.right, tempoBox.bottom};
    // Every label, by look (track names, the master area's captions, values, headings): each
    // look gets one font in which all its labels fit.
    struct Label {
        std::string text;
        KepRect box;
        uint32_t colour;
    };
    std::vector<Label> names;
    std::vector<Label> captions;
    std::vector<Label> values;
    std::vector<Label> headings;
    for (int i = 0; i < GetStripCount(); ++i) {
        const RynMixerStrip& strip = strips_[size_t(i)];
        const int32_t x = kStripWidth * i;
        names.push_back({strip.name, DesignToPixelRect({x, t + 10, x + 76, t + 35}), strip.accent});
        values.push_back({LevelText(ValueToPosition(strip.level), percent),
                          DesignToPixelRect({x, t + 490, x + 76, t + 520}), strip.accent});
    }
    const uint32_t lines = SchemeColor(26);
    // The fields are picked by number, so a translated string must keep this order.
    const std::string headingTexts = LoadOr(10312, "Track Level|Pan Position|Volume|Tempo|Meters");
    const auto headingText = [&headingTexts](int index) { return VrxListField(headingTexts, index); };
    // The order in this list matters: the first two headings are drawn with lines across the
    // strips, and the third becomes the caption of the meters' frame.
    headings.push_back({headingText(1), DesignToPixelRect({0, t + 110, 380, t + 130}), lines});
    headings.push_back({headingText(0), DesignToPixelRect({0, t + 225, 380, t + 245}), lines});
    headings.push_back({headingText(4), DesignToPixelRect({250, frameTop - 10, 330, frameTop + 10}), lines});
    captions.push_back({headingText(2), DesignToPixelRect({14, m + 10, 102, m + 35}), Color(kVolumeElement)});
    captions.push_back({headingText(3), DesignToPixelRect({106, m + 10, 196, m + 35}), Color(kTempoElement)});
    if (setupButtons_) {
        captions.push_back({SongOrChords(false), DesignToPixelRect({205, m + 10, 295, m + 35}), master_.accent});
        captions.push_back({SongOrChords(true), DesignToPixelRect({285, m + 10, 375, m + 35}), 0});
    }
    values.push_back({LevelText(ValueToPosition(masterVolume_), percent), DesignToPixelRect({14, m + 362, 102, m + 395}), 0});
    // The slider sets the song's tempo; its value says what is heard at the play position,
    // after the section's tempo changes.
    values.push_back({"=" + std::to_string(MulDiv(tempo_, tempoFactor_, 1000000) / 10), tempoText, 0});
    // The limit is in screen pixels but fonts are chosen in logical ones: at a ratio of 1.5 the 9
    // pixels become 6 logical units. Rounding up keeps the text from falling below the limit.
    const auto smallest = int32_t(std::ceil(kSmallestTextPixels / pixelRatio_));
    const auto fitting = [&dc, smallest](const std::vector<Label>& labels, const KepLogFont& font) {
        std::vector<FitLabel> widths;
        for (const Label& label : labels)
            widths.push_back({label.text, label.box.Width()});
        return FittingFont(dc, widths, font, smallest);
    };
    // Font sizes are shares of the panel's pixel height. At 900 pixels names start from 20 and
    // values from 22, and FittingFont reduces them where needed.
    const KepLogFont bold = fitting(names, Font(h / 45, 700));
    const KepLogFont caption = fitting(captions, Font(h / 45, 700));
    const KepLogFont value = fitting(values, Font(h / 40, FW_NORMAL));
    const KepLogFont heading = fitting(headings, Font(h / 45, FW_NORMAL));
    dc.SetBkMode(TRANSPARENT);
    // Song texts are drawn as they stand, on one line.
    const auto draw = [&dc](const Label& label, const KepLogFont& font) {
        dc.SelectFont(font);
        dc.SetTextColor(label.colour);
        KepRect box = label.box;
        dc.DrawText(label.text, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    };
    // The backgrounds go down before the first label, which they would otherwise paint over.
    for (int i = 0; i < GetStripCount(); ++i) {
        const RynMixerStrip& strip = strips_[size_t(i)];
        const int32_t x = kStripWidth * i;
        dc.FillSolidRect(DesignToPixelRect({x, t, x + kStripWidth, t + kStripHeight}),
                         strip.muted ? Color(kMutedElement) : strip.background);
    }
    for (const Label& label : names)
        draw(label, bold);
    for (const Label& label : captions)
        draw(label, caption);
    for (const Label& label : values)
        draw(label, value);
    // The two headings across the strips, with a line on either side.
    for (size_t i = 0; i < 2; ++i) {
        const KepRect& box = headings[i].box;
        dc.SelectFont(heading);
        KepRect measure = box;
        // With DT_CALCRECT nothing is drawn; the rectangle is set to the size the text needs in
        // the selected font.
        dc.DrawText(headings[i].text, measure, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        const int32_t textWidth = measure.Width();
        const int32_t mid = (box.top + box.bottom) / 2;
        const int32_t inset = box.Height() / 2;
        // The lines stop 4 pixels short of the text. In a box from 0 to 380 with text 100 wide,
        // the left line ends at 136 and the right one starts at 244.
        const int32_t left = (box.left + box.right - textWidth) / 2 - 4;
        const int32_t right = (box.left + box.right + textWidth) / 2 + 4;
        dc.SelectPen(KepPen{PS_SOLID, 1, lines});
        dc.MoveTo(box.left + inset, mid);
        dc.LineTo(left, mid);
        dc.MoveTo(right, mid);
        dc.LineTo(box.right - inset, mid);
        draw(headings[i], heading);
    }
    // A quarter note before the tempo's "=" and whole beats per minute.
    const int32_t noteMiddle = tempoBox.top + tempoBox.Height() / 2;
    DrawNoteIcon(dc, KepRect{noteX, noteMiddle - noteSize, noteX + noteSize + 2, noteMiddle + noteSize}, 0);
    // The meters' group frame in the desktop's or the scheme's look, as dialogs draw theirs.
    CKepThemeXP().DrawGroupFrames(dc, GetColorScheme(), this, {DesignToPixelRect({228, frameTop, 352, m + 382})}, 0);
    // The caption sits on a box of the area's own shade that hides the frame's line.
    dc.SelectFont(heading);
    KepRect measured = headings[2].box;
    dc.DrawText(headings[2].text, measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    const KepRect& box = headings[2].box;
    const KepRect under{(box.left + box.right - measured.Width()) / 2 - 2, box.top,
                        (box.left + box.right + measured.Width()) / 2 + 2, box.bottom};
    const KepRect area = MasterArea();
    // The gradient is entered at the caption's distance from the area's top, so the box blends
    // with its surroundings. A caption above the area would give a negative offset and takes the
    // plain colour instead.
    if (!masterGradient_.empty() && under.top >= area.top)
        DrawGradient(dc, under, &masterGradient_, under.top - area.top, true);
    else
        dc.FillSolidRect(under, SchemeColor(24));
    draw(headings[2], heading);
}
