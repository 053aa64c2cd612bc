#include "app/shell/KestrovaView.h"

#include "app/shell/KestrovaApp.h"
#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/app/KepViewZone.h"
#include "framework/frame/KepCmdUI.h"
#include "framework/frame/KepViewLayout.h"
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
constexpr int kSongLoaded = 0xD107;
constexpr int kCmdStop = 59107;
constexpr int kFirstViewCommand = 59808;
constexpr int kLastViewCommand = 59839;
constexpr int kLastZoneRange = 60703;
constexpr uint32_t kLayoutScope = 102;
constexpr uint16_t kMixer = 201;
constexpr uint16_t kTrack = 202;
constexpr uint16_t kStaff = 203;

// A zone whose controls this program does not have yet: its page of the main window is an
// empty framed area.
class CKestrovaEmptyZone : public CKepViewZone {
public:
    CKestrovaEmptyZone(CKepView* view, uint16_t layoutId)
        : CKepViewZone(view)
        , layoutId_(layoutId)
        , area_(new QFrame(view))
    {
        area_->setAutoFillBackground(true);
        area_->setBackgroundRole(QPalette::Base);
        area_->hide();
    }
    void CreateLayouts() override
    {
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
    : CKepView(document, parent)
{
    CVrxTraceScope trace(kFileId, 1);
    SetEntryTabSide(2);
    SetGroupTabSide(0);
    AddGroup(std::string());
    std::vector<KepZoneEntry> commands;
    for (int row = 0; row < CKestrovaApp::GetZoneCount(); ++row) {
        const uint16_t layout = CKestrovaApp::GetZoneLayout(row);
        zones_.push_back(std::make_unique<CKestrovaEmptyZone>(this, layout));
        AddEntry(0, CKestrovaApp::GetZoneName(row), CKestrovaApp::GetZoneKey(row), layout, zones_.back().get());
    }
    SetFonts(InterfaceFonts());
    CreateAllLayouts();
    SelectEntry(0, 0, true);
}

CKestrovaView::~CKestrovaView()
{
    // The entries point at the zones: the groups go first.
    while (GetGroupCount() > 0)
        RemoveGroup(GetGroupCount() - 1, false);
    zones_.clear();
}

CKepViewZone* CKestrovaView::GetZoneAt(int row) const
{
    return row >= 0 && row < static_cast<int>(zones_.size()) ? zones_[static_cast<size_t>(row)].get() : nullptr;
}

void CKestrovaView::CreateAllLayouts()
{
    for (const auto& zone : zones_)
        zone->CreateLayouts();
}

void CKestrovaView::OnFrameDisabled()
{
    CKepApp* app = KepGetApp();
    if (app != nullptr && app->IsStreamActive(true))
        app->CancelStream();
}

void CKestrovaView::hideEvent(QHideEvent* event)
{
    CKepView::hideEvent(event);
    OnFrameDisabled();
}

void CKestrovaView::OnDividerMoved(uint16_t layoutId, int item, int percent)
{
    CKepView::OnDividerMoved(layoutId, item, percent);
    if (CKepApp* app = KepGetApp())
        app->BroadcastSettingsScope(kLayoutScope, false);
}

bool CKestrovaView::OnCmdMsg(int id)
{
    // Stop: this window's song stops; the command goes on to the others.
    if (id == kCmdStop)
        OnFrameDisabled();
    if (CKepView::OnCmdMsg(id))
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
    if (CKepView::OnUpdateCmdUI(ui))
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
    return CKepView::HasCommandHandler(id);
}
