#include "app/shell/KestrovaView.h"

#include "app/shell/KestrovaApp.h"
#include "common/VrxTraceScope.h"
#include "music/app/RynApp.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSectionArray.h"
#include "music/document/RynSong.h"
#include "music/grid/controls/RynMatrixCtrl.h"
#include "music/grid/controls/RynSectionCtrl.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "framework/frame/KepDialogBar.h"
#include "music/network/KepBrowserCtrl.h"
#include "music/network/RynNetworkBar.h"
#include "music/network/RynNetworkZone.h"
#include "music/settings/RynNetworkSettings.h"
#include "music/views/KepTopicBar.h"
#include "music/views/KepTutorialsZone.h"
#include "music/tutorials/controls/KepTopicCtrl.h"
#include "music/tutorials/controls/KepTopicTreeCtrl.h"
#include "music/views/RynMixerPanel.h"
#include "music/views/RynSectionMixerZone.h"
#include "music/views/RynSectionTrackZone.h"
#include "music/views/RynSegmentBar.h"
#include "music/views/RynSongZone.h"
#include "music/segment/controls/RynLyricDataCtrl.h"
#include "music/segment/controls/RynPatrelPanel.h"
#include "music/segment/controls/RynMelodyDataCtrl.h"
#include "music/segment/controls/RynRhythmDataCtrl.h"
#include "music/segment/controls/RynSegmentCtrl.h"
#include "music/segment/controls/RynSegmentHeaderCtrl.h"
#include "music/views/RynStaffBar.h"
#include "music/views/RynStaffCtrl.h"
#include "music/views/RynStaffZone.h"
#include "music/views/RynTransportBar.h"
#include "platform/ui/KepDispatch.h"
#include "framework/app/KepApp.h"
#include "framework/app/KepFrame.h"
#include "framework/app/KepViewZone.h"
#include "framework/frame/KepCmdUI.h"
#include "framework/frame/KepViewLayout.h"
#include "platform/core/MulDiv.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/VrxApp.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>

namespace {
constexpr uint16_t kFileId = 9232;
constexpr uint16_t kLayoutChanged = 0xD003;
constexpr uint16_t kDisplayChanged = 0xD005;
constexpr int kFirstZoneCommand = 60672;
constexpr int kLastZoneCommand = 60676;
constexpr uint16_t kFlatItem = 107;
constexpr int32_t kKindLyric = 6;
constexpr int kSongLoaded = 0xD107;
constexpr int kCmdStop = 59107;
constexpr int kFirstViewCommand = 59808;
constexpr int kLastViewCommand = 59839;
constexpr int kLastZoneRange = 60703;
constexpr uint32_t kLayoutScope = 102;
constexpr uint16_t kMixer = 201;
constexpr uint16_t kTrack = 202;
constexpr uint16_t kStaff = 203;
constexpr uint16_t kTutorials = 101;
constexpr uint16_t kNetwork = 204;
constexpr int kBrowserMessage = 26628;
constexpr int kMelodyEditorId = 7;
constexpr int kDrumEditorId = 10;
constexpr int kLyricEditorId = 9;
constexpr int kRhythmEditorId = 8;
constexpr int kSegmentBarId = 13;
constexpr uint16_t kMixerPanelLayoutItem = 20103;
constexpr uint16_t kProtectGrid = 4;
constexpr int kSongStructure = 0xD106;
constexpr int kFirstNotice = 0xD000;
constexpr int kLastNotice = 0xD564;

// A zone whose controls this program does not have yet: its page of the main window is an
// empty framed area.
class CKestrovaEmptyZone : public CKepViewZone {
public:
    CKestrovaEmptyZone(CKepView* view, uint16_t layoutId)
        : CKepViewZone(view)
        , layoutId_(layoutId)
        , area_(new QFrame(view))
    {
        CVrxTraceScope trace(kFileId, 3);
        area_->setAutoFillBackground(true);
        area_->setBackgroundRole(QPalette::Base);
        area_->hide();
    }
    void CreateLayouts() override
    {
        CVrxTraceScope trace(kFileId, 4);
        CKepApp* app = KepGetApp();
        const bool wide = (app != nullptr ? app->GetGeneralItem(kFlatItem, 0) : 0) == 0;
        auto* layout = new CKepViewLayout(wide);
        layout->AddItem(area_, 0, 2, 0);
        GetView()->SetLayout(layoutId_, layout);
    }

private:
    uint16_t layoutId_;
    QFrame* area_;
};

KepViewFonts InterfaceFonts()
{
    CVrxTraceScope trace(kFileId, 5);
    const QFont font = VrxGetAppFont(false, false);
    KepViewFonts fonts;
    fonts.normal.faceName = font.family().toStdString();
    fonts.normal.height = -QFontInfo(font).pixelSize();
    fonts.bold = fonts.normal;
    fonts.bold.weight = FW_BOLD;
    const QFontMetrics metrics(font);
    fonts.averageCharWidth = metrics.averageCharWidth();
    fonts.textHeight = metrics.height();
    return fonts;
}
} // namespace

CKestrovaView::CKestrovaView(CKepDoc* document, QWidget* parent)
    : CRynSongView(document, parent)
{
    CVrxTraceScope trace(kFileId, 1);
    firstMatrix_ = new CRynMatrixCtrl(this);
    KepSetControlId(firstMatrix_, kFirstMatrixId);
    secondMatrix_ = new CRynMatrixCtrl(this);
    KepSetControlId(secondMatrix_, kSecondMatrixId);
    grid_ = new CRynSectionCtrl(this);
    grid_->Create(0, {0, 0, 10, 10}, this, kGridId);
    mixerPanel_ = new CRynMixerPanel(kMixerPanelLayoutItem, true, this);
    mixerPanel_->Create(this, kMixerPanelId);
    mixerPanel_->SetSong(GetSong());
    transportBar_ = new CRynTransportBar(this);
    transportBar_->Create(this, kTransportBarId);
    // The segment editors of the Track view, one per editable kind the program has.
    melodyEditor_ = new CRynSegmentCtrl(new CRynMelodyHeaderCtrl(), new CRynMelodyDataCtrl(), this);
    KepSetControlId(melodyEditor_, kMelodyEditorId);
    drumEditor_ = new CRynSegmentCtrl(new CRynSegmentHeaderCtrl(), new CRynDrumDataCtrl(), this);
    KepSetControlId(drumEditor_, kDrumEditorId);
    lyricEditor_ = new CRynSegmentCtrl(new CRynSegmentHeaderCtrl(), new CRynLyricDataCtrl(), this);
    KepSetControlId(lyricEditor_, kLyricEditorId);
    melodyEditor_->hide();
    drumEditor_->hide();
    lyricEditor_->hide();
    rhythmEditor_ = new CRynSegmentCtrl(new CRynSegmentHeaderCtrl(), new CRynRhythmDataCtrl(), this);
    KepSetControlId(rhythmEditor_, kRhythmEditorId);
    rhythmEditor_->hide();
    segmentBar_ = new CRynSegmentBar(this);
    segmentBar_->Create(this, kSegmentBarId);
    segmentBar_->hide();
    staff_ = new CRynStaffCtrl(this);
    staff_->Create(0, {0, 0, 10, 10}, this, kStaffId);
    staff_->hide();
    staffBar_ = new CRynStaffBar(this);
    staffBar_->Create(this, kStaffBarId);
    staffBar_->hide();
    // Hidden until a zone lays them out.
    for (QWidget* child : std::initializer_list<QWidget*>{firstMatrix_, secondMatrix_, grid_, mixerPanel_, transportBar_})
        child->hide();

    SetEntryTabSide(2);
    SetGroupTabSide(0);
    AddGroup(std::string());
    for (int row = 0; row < CKestrovaApp::GetZoneCount(); ++row) {
        const uint16_t layout = CKestrovaApp::GetZoneLayout(row);
        if (CKestrovaApp::GetZoneKey(row) == kMixer) {
            auto zone = std::make_unique<CRynSectionMixerZone>(this, transportBar_, grid_, mixerPanel_);
            mixerZone_ = zone.get();
            zones_.push_back(std::move(zone));
        } else if (CKestrovaApp::GetZoneKey(row) == kTutorials) {
            zones_.push_back(CreateTutorialsZone());
        } else if (CKestrovaApp::GetZoneKey(row) == kNetwork) {
            zones_.push_back(CreateNetworkZone());
        } else if (CKestrovaApp::GetZoneKey(row) == kTrack) {
            auto zone = std::make_unique<CRynSectionTrackZone>(this, transportBar_, grid_, firstMatrix_, secondMatrix_,
                                                               lyricEditor_, melodyEditor_, rhythmEditor_, drumEditor_);
            trackZone_ = zone.get();
            trackZone_->SetSegmentBar(segmentBar_);
            zones_.push_back(std::move(zone));
        } else if (CKestrovaApp::GetZoneKey(row) == kStaff) {
            auto zone = std::make_unique<CRynStaffEditorZone>(this, transportBar_, staff_, staffBar_);
            staffZone_ = zone.get();
            zones_.push_back(std::move(zone));
        } else {
            zones_.push_back(std::make_unique<CKestrovaEmptyZone>(this, layout));
        }
        AddEntry(0, CKestrovaApp::GetZoneName(row), CKestrovaApp::GetZoneKey(row), layout, zones_.back().get());
    }
    SetFonts(InterfaceFonts());
    ShowSongSection(true);
    CreateAllLayouts();
    if (mixerZone_ != nullptr)
        mixerZone_->Initialize(true);
    if (tutorialsZone_ != nullptr) {
        CKepApp* app = KepGetApp();
        tutorialsZone_->Setup(false, app != nullptr ? app->TutorialBookmark(KEP_NONE) : KEP_NONE);
    }
    if (networkZone_ != nullptr)
        networkZone_->Start(0, false);
    SelectEntry(0, 0, true);
}

void CKestrovaView::OnAppExit()
{
    CVrxTraceScope trace(kFileId, 6);
    if (networkZone_ != nullptr)
        networkZone_->Logout(true);
}

std::unique_ptr<CKepViewZone> CKestrovaView::CreateNetworkZone()
{
    CVrxTraceScope trace(kFileId, 7);
    RynSetHtmlResourceLoader(&KepLoadHtmlResource);
    auto* browser = new CKepBrowserCtrl(kBrowserMessage, this);
    browser->Create(this, CRynNetworkZone::kBrowserId);
    auto* bar = new CRynNetworkBar(this);
    bar->Create(this, CRynNetworkBar::kBarId);
    browser->hide();
    bar->hide();
    auto zone = std::make_unique<CRynNetworkZone>(this, browser, bar);
    networkZone_ = zone.get();
    return zone;
}

std::unique_ptr<CKepViewZone> CKestrovaView::CreateTutorialsZone()
{
    CVrxTraceScope trace(kFileId, 8);
    auto* tree = new CKepTopicTreeCtrl(5377, 5376, 5378, this);
    tree->Create(this, CKepTutorialsZone::kTreeId);
    auto* page = new CKepTopicCtrl(CKepTutorialsZone::kPageCursor, this);
    page->Create(this, CKepTutorialsZone::kPageId);
    auto* bar = new CKepTopicBar(false, this);
    bar->Create(CKepTutorialsZone::kBarId);
    for (QWidget* child : std::initializer_list<QWidget*>{tree, page, bar})
        child->hide();
    auto zone = std::make_unique<CKepTutorialsZone>(this, tree, page, bar);
    tutorialsZone_ = zone.get();
    return zone;
}

CKestrovaView::~CKestrovaView()
{
    CVrxTraceScope trace(kFileId, 9);
    // The entries point at the zones: the groups go first, then the zones, then the children.
    while (GetGroupCount() > 0)
        RemoveGroup(GetGroupCount() - 1, false);
    mixerZone_ = nullptr;
    tutorialsZone_ = nullptr;
    networkZone_ = nullptr;
    trackZone_ = nullptr;
    staffZone_ = nullptr;
    zones_.clear();
}

void CKestrovaView::ShowSongSection(bool reset)
{
    CVrxTraceScope trace(kFileId, 2);
    CRynSong* song = GetSong();
    if (song == nullptr)
        return;
    CRynSection* section = song->FindSection(1);
    if (section == nullptr && song->GetSections().GetCount() > 0)
        section = song->GetSections().GetAt(0);
    if (section == nullptr) {
        grid_->ClearSection();
        staff_->ClearSection();
        return;
    }
    const CRynSongSettings& settings = song->GetSongSettings();
    std::vector<uint16_t> colours;
    std::vector<uint16_t> shades;
    settings.ListPartDisplayIds(colours, shades);
    grid_->SetSection(section, colours, shades, settings.HasProtection(kProtectGrid, false), settings.lineLength,
                      settings.cellHeight, reset);
    const bool isProtected = ShowSongTitle();
    staff_->SetStaffSettings(&song->GetStaffSettings());
    staff_->SetSection(section, colours, shades, isProtected, reset);
    transportBar_->OnUpdateControls();
}

bool CKestrovaView::ShowSongTitle()
{
    CVrxTraceScope trace(kFileId, 10);
    CRynSong* song = GetSong();
    if (song == nullptr)
        return false;
    std::string caption;
    bool isProtected = false;
    bool published = false;
    if (CRynApp* app = GetRynApp())
        app->GetSongCaption(&caption, &isProtected, &published);
    // "Music by", "Lyrics by" or "Music & Lyrics by" and the rights line; the lyricist only
    // when the shown section has a lyric track.
    const CRynSection* section = song->FindSection(1);
    if (section == nullptr && song->GetSections().GetCount() > 0)
        section = song->GetSections().GetAt(0);
    const bool lyrics = section != nullptr && section->GetParts().GetFirstIdOfKind(kKindLyric) != 0;
    std::vector<std::string> credits;
    song->GetCredits().GetCreditLines(credits, lyrics);
    grid_->SetTitle(caption, isProtected, published, credits);
    staff_->SetTitle(caption, published, credits);
    return isProtected;
}

bool CKestrovaView::ShowSection(uint16_t sectionId)
{
    CVrxTraceScope trace(kFileId, 11);
    CRynSong* song = GetSong();
    if (song == nullptr || song->FindSection(sectionId) == nullptr)
        return false;
    ShowSongSection(false);
    return true;
}

void CKestrovaView::OnSongChanged(bool replaced)
{
    CVrxTraceScope trace(kFileId, 12);
    ShowSongSection(replaced);
    if (mixerZone_ != nullptr && GetCurrentZoneObject() == mixerZone_) {
        grid_->Refresh(false, true, IsPlaying() ? 1 : 0, 0);
        mixerPanel_->Refresh();
    }
    if (trackZone_ != nullptr && GetCurrentZoneObject() == trackZone_) {
        grid_->Refresh(true, true, IsPlaying() ? 1 : 0, 0);
        trackZone_->UpdateEditors(replaced, nullptr);
    } else if (trackZone_ != nullptr) {
        // Hidden editors keep nothing of a song that may be gone; the zone hands them the
        // cursor's cell again when it shows.
        trackZone_->ClearEditors();
    }
}

CKepViewZone* CKestrovaView::GetZoneAt(int row) const
{
    CVrxTraceScope trace(kFileId, 13);
    return row >= 0 && row < static_cast<int>(zones_.size()) ? zones_[static_cast<size_t>(row)].get() : nullptr;
}

void CKestrovaView::CreateAllLayouts()
{
    CVrxTraceScope trace(kFileId, 14);
    for (const auto& zone : zones_)
        zone->CreateLayouts();
}

void CKestrovaView::OnFrameDisabled()
{
    CVrxTraceScope trace(kFileId, 15);
    CKepApp* app = KepGetApp();
    if (app != nullptr && app->IsStreamActive(true))
        app->CancelStream();
}

void CKestrovaView::RefreshLocationText()
{
    CVrxTraceScope trace(kFileId, 24);
    const auto* zone = dynamic_cast<const CRynSongZone*>(GetCurrentZoneObject());
    if (!IsPlaying() || transportBar_ == nullptr || zone == nullptr)
        return;
    transportBar_->SetLocationText(GetLocationText(zone->GetCurrentSection(), GetPositionBar()));
}

void CKestrovaView::hideEvent(QHideEvent* event)
{
    CVrxTraceScope trace(kFileId, 16);
    CRynSongView::hideEvent(event);
    OnFrameDisabled();
}

void CKestrovaView::showEvent(QShowEvent* event)
{
    CVrxTraceScope trace(kFileId, 17);
    CRynSongView::showEvent(event);
    transportBar_->OnUpdateControls();
}

void CKestrovaView::OnDividerMoved(uint16_t layoutId, int item, int percent)
{
    CVrxTraceScope trace(kFileId, 18);
    CRynSongView::OnDividerMoved(layoutId, item, percent);
    if (CKepApp* app = KepGetApp())
        app->BroadcastSettingsScope(kLayoutScope, false);
}

bool CKestrovaView::OnCmdMsg(int id)
{
    CVrxTraceScope trace(kFileId, 19);
    // Escape: the current zone cancels what it holds first (a list, a range, a tool); an
    // Escape it leaves stops this window's song and goes on to the others.
    if (id == kCmdStop) {
        if (CRynSongView::OnCmdMsg(id))
            return true;
        OnFrameDisabled();
        return false;
    }
    // The current zone may take a notice as its own: the view's windows hear of it all the same.
    const bool handled = CRynSongView::OnCmdMsg(id);
    if (id >= kFirstNotice && id <= kLastNotice)
        OnNotice(id);
    if (handled)
        return true;
    if (id == kLayoutChanged || id == kDisplayChanged) {
        CreateAllLayouts();
        update();
        return false;
    }
    // Another song came in: the zones that do not show a song give way to the Mixer.
    if (id == kSongLoaded && GetCurrentKey() != kMixer && GetCurrentKey() != kTrack && GetCurrentKey() != kStaff)
        SelectEntryByKey(kMixer, true);
    return false;
}

bool CKestrovaView::OnUpdateCmdUI(CKepCmdUI& ui)
{
    CVrxTraceScope trace(kFileId, 20);
    if (CRynSongView::OnUpdateCmdUI(ui))
        return true;
    if (ui.m_nID >= kFirstZoneCommand && ui.m_nID <= kLastZoneCommand) {
        ui.Enable(true);
        ui.SetRadio(CKestrovaApp::GetZoneKeyOfCommand(ui.m_nID) == GetCurrentKey());
        return true;
    }
    // The rest of the view's two command ranges belong to zones that are not there.
    if ((ui.m_nID >= kFirstViewCommand && ui.m_nID <= kLastViewCommand) ||
        (ui.m_nID > kLastZoneCommand && ui.m_nID <= kLastZoneRange)) {
        ui.SetCheck(0);
        ui.Enable(false);
        return true;
    }
    return false;
}

bool CKestrovaView::HasCommandHandler(int id)
{
    CVrxTraceScope trace(kFileId, 21);
    return CRynSongView::HasCommandHandler(id);
}

// The settings and song notices: the children that show what changed take it anew, whether
// or not their zone is the current one.
void CKestrovaView::OnNotice(int id)
{
    CVrxTraceScope trace(kFileId, 22);
    // The tutorials' numbering and insets changed: the topics are shown anew. Display colours
    // and fonts, or the scheme: the tree takes them, and the page is laid out again keeping the
    // reader's place.
    if (tutorialsZone_ != nullptr && id == 0xD004)
        tutorialsZone_->RefreshDisplay();
    if (tutorialsZone_ != nullptr && (id == 0xD000 || id == 0xD005)) {
        tutorialsZone_->GetTree()->ApplyDisplaySettings();
        if (id == 0xD005)
            tutorialsZone_->GetTree()->RefreshImages();
        tutorialsZone_->GetPage()->Relayout();
    }
    switch (id) {
    case 0xD000:
        grid_->OnColorsChanged();
        mixerPanel_->RefreshAll();
        // Not findChild: the panel class has no meta-object of its own, so a cast by type would
        // take any child widget for it.
        if (CRynPatrelPanel* panel = trackZone_ != nullptr ? trackZone_->FindRelationPanel() : nullptr)
            panel->OnSettingsChanged();
        staff_->RefreshColors();
        staffBar_->RefreshColors();
        segmentBar_->RefreshColors();
        // The choosers' fitted fonts come from the display elements.
        firstMatrix_->OnSettingsChanged();
        secondMatrix_->OnSettingsChanged();
        break;
    case 0xD003:
        mixerPanel_->Refresh();
        break;
    case 0xD004:
        // Smoothed staff symbols; the side of the choosers' row headings.
        staff_->RefreshTiles();
        firstMatrix_->update();
        secondMatrix_->update();
        break;
    case 0xD005:
        grid_->OnSchemeChanged();
        mixerPanel_->OnSchemeChanged();
        OnSchemeChanged();
        staff_->RefreshBannerIcons();
        break;
    case 0xD103:
        // Note names: flats or sharps, degree names, the octave of middle C.
        grid_->RepaintAll();
        staff_->RefreshAll();
        break;
    case 0xD10D:
        // The credits or the file name changed: both banners show the new title.
        ShowSongTitle();
        grid_->RepaintAll();
        staff_->RefreshTiles();
        break;
    case kSongStructure:
    case 0xD110:
        mixerPanel_->Refresh();
        break;
    case kSongLoaded:
        if (GetCurrentKey() == kMixer)
            mixerPanel_->Refresh();
        break;
    case kRynNoticeStaffChanged:
        // An undo can bring back staff settings and parts together, and this notice comes
        // first: the staff takes the song's present parts before it lays them out.
        ShowSongSection(false);
        staff_->RefreshLayout();
        break;
    case kRynNoticeStaffSame:
        ShowSongSection(false);
        staff_->RefreshArrangement();
        break;
    case 0xD108:
    case 0xD10C:
    case 0xD111:
        grid_->RepaintAll();
        mixerPanel_->Refresh();
        staff_->RefreshAll();
        break;
    case 0xD109:
        // A muted part is drawn in the mute colour; the playing stream starts again without it.
        grid_->RepaintAll();
        mixerPanel_->Refresh();
        staff_->ResetPlayAndArrangement();
        break;
    case 0xD10A:
        grid_->RepaintAll();
        mixerPanel_->Refresh();
        // Velocities as percentages or 0-127: the property lanes build their rows anew.
        for (CRynSegmentCtrl* editor : {melodyEditor_, drumEditor_, lyricEditor_, rhythmEditor_})
            editor->RefreshLaneForm();
        break;
    case 0xD10B:
        // The output's instrument definitions or the folders changed: the rows' names follow.
        for (CRynSegmentCtrl* editor : {melodyEditor_, drumEditor_, lyricEditor_, rhythmEditor_})
            editor->RefreshRows();
        break;
    case 0xD10E:
        // The word for a bar: the bars' tips take it (the frame renames the menu items).
        segmentBar_->RefreshToolTips();
        staffBar_->RefreshToolTips();
        // The menus are built again, the Edit menu's Select Bars item among them.
        if (CKepApp* app = KepGetApp())
            app->SyncFrameToZone();
        break;
    case 0xD10F:
        // The network options changed: the login page shows the stored login anew.
        if (networkZone_ != nullptr)
            networkZone_->ShowLoginPage();
        break;
    case 0xD117:
        // A new first note of the note order: the choosers' columns follow it.
        firstMatrix_->RefreshNoteOrder();
        secondMatrix_->RefreshNoteOrder();
        break;
    default:
        break;
    }
}

void CKestrovaView::OnSchemeChanged()
{
    CVrxTraceScope trace(kFileId, 23);
    // Every bar of the view and every panel takes the scheme, gradients and flat look anew,
    // the bars' look first taken from the settings (the frame hears of the change after us).
    if (CKepApp* app = KepGetApp(); app != nullptr && app->GetFrame() != nullptr)
        app->GetFrame()->ApplyMenuSettings();
    for (QObject* child : children()) {
        if (auto* bar = dynamic_cast<CKepDialogBar*>(child))
            bar->UpdateColors();
        else if (auto* panel = dynamic_cast<CRynPatrelPanel*>(child))
            panel->ApplyColorScheme();
    }
    staffBar_->RefreshColors();
}
