/*
 * Ties the topic tree, the topic page and the button bar together, with the tree's selection as
 * the leading state. Topic commands and the page's next-topic request move the tree, and its
 * selection notice then brings the page, the stored bookmark and the bar into line through
 * OnTreeNotify. Setup has to come first, because it fills the tree, gives the page its source,
 * builds the layout and shows a first topic. Printing takes its scope from the topic the page
 * shows and passes it through the stored print settings.
 */
#include "music/views/KepTutorialsZone.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/app/KepApp.h"
#include "framework/app/KepView.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/frame/KepCmdUI.h"
#include "framework/frame/KepViewLayout.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepHiddenSettings.h"
#include "framework/settings/KepLayoutSettings.h"
#include "framework/settings/KepTopicSettings.h"
#include "framework/windows/KepPrintDialog.h"
#include "music/tutorials/controls/KepTopicCtrl.h"
#include "music/tutorials/controls/KepTopicReport.h"
#include "music/tutorials/controls/KepTopicSearchDlg.h"
#include "music/tutorials/controls/KepTopicTreeCtrl.h"
#include "music/tutorials/topics/KepTopicDrawer.h"
#include "music/tutorials/topics/KepTopicManager.h"
#include "framework/app/KepZoneReport.h"
#include "music/views/KepTopicBar.h"
#include "platform/core/MulDiv.h"
#include "platform/resources/KepResources.h"

#include <QPrinter>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
constexpr uint16_t kFileId = 1108;
constexpr int kCmdPriorTopic = 58464;
constexpr int kCmdNextTopic = 58465;
constexpr int kCmdCollapseTutorial = 58466;
constexpr int kCmdExpandTutorial = 58467;
constexpr int kCmdCollapseAll = 58468;
constexpr int kCmdExpandAll = 58469;
constexpr int kCmdCancelSound = 58470;
constexpr int kCmdBookmark = 58471;
constexpr int kCmdSearch = 58472;
constexpr int kFirstCommand = 58464;
constexpr int kLastCommand = 58495;
constexpr int kCmdPrint = 57607;
constexpr int kItemNumbering = 101;
constexpr int kItemInsets = 102;
constexpr int kItemFlatFrames = 107;
constexpr uint16_t kHiddenBookmarkSwitch = 109;
constexpr uint16_t kItemTopicList = 10100;
constexpr uint16_t kItemPageWidth = 10101;
constexpr uint16_t kItemBar = 10102;
constexpr uint32_t kPlaceLeft = 0x80000;
constexpr uint32_t kPlaceTop = 0x40000;
constexpr uint32_t kPlaceBottom = 0x10000;
constexpr int kStrPreview = 6258;
constexpr int kStrTopicOf = 6259;
constexpr int kStrScopeNames = 6260;
constexpr int kStrTutorials = 6276;

// What the zone can print: the Tutorials report, with a preview.
constexpr KepZoneReport kReport{1, kStrTutorials, 5406};

// Without an application object the caller's fallback is returned, which lets the zone run on its
// own.
int32_t GeneralItem(int item, int32_t fallback)
{
    CVrxTraceScope trace(kFileId, 8);
    CKepApp* app = KepGetApp();
    return app != nullptr ? app->GetGeneralItem(item, fallback) : fallback;
}

// Null when there is no application object or it has no store, so callers test the result before
// using it.
CKepConfigManager* Store()
{
    CVrxTraceScope trace(kFileId, 9);
    CKepApp* app = KepGetApp();
    return app != nullptr ? app->GetSettingsStore() : nullptr;
}

uint32_t LayoutItem(uint16_t id, uint32_t fallback)
{
    CVrxTraceScope trace(kFileId, 10);
    CKepConfigManager* store = Store();
    return store != nullptr && store->GetLayoutSettings() != nullptr ? store->GetLayoutSettings()->GetItem(id) : fallback;
}

} // namespace

CKepTutorialsZone::CKepTutorialsZone(CKepView* view, CKepTopicTreeCtrl* tree, CKepTopicCtrl* page, CKepTopicBar* bar)
    : CKepViewZone(view)
    , tree_(tree)
    , page_(page)
    , bar_(bar)
{
}

CKepTutorialsZone::~CKepTutorialsZone() = default;

// The application's manager is preferred. The local one is built on the first call that finds none
// and lives until the process ends, so callers get a pointer they must not delete.
CKepTopicManager* CKepTutorialsZone::GetTopicManager()
{
    CVrxTraceScope trace(kFileId, 11);
    if (const CKepApp* app = KepGetApp(); app != nullptr && app->GetTopicManager() != nullptr)
        return app->GetTopicManager();
    // Without the application's (a zone shown on its own) the library is read once here.
    static std::unique_ptr<CKepTopicManager> manager = std::make_unique<CKepTopicManager>();
    return manager.get();
}

CKepTopicDrawer* CKepTutorialsZone::GetTopicDrawer() const
{
    CVrxTraceScope trace(kFileId, 12);
    return page_->GetDrawer();
}

// Fills both controls before choosing a topic, since ShowTopic needs a filled tree. The requested
// start topic counts only in the first running instance and only if the library knows it;
// otherwise the library's first topic is taken, and with an empty library the number stays
// KEP_NONE.
void CKepTutorialsZone::Setup(bool focus, int32_t startTopic)
{
    CVrxTraceScope trace(kFileId, 1);
    CKepTopicManager* manager = GetTopicManager();
    const int numbering = GeneralItem(kItemNumbering, 2);
    const bool insets = GeneralItem(kItemInsets, 1) != 0;
    tree_->Fill(manager, numbering, true);
    page_->SetSource(manager, insets, numbering);
    CreateLayouts();
    CKepApp* app = KepGetApp();
    const bool first = app == nullptr || app->IsFirstInstance();
    int32_t topic = KEP_NONE;
    if (first && startTopic != KEP_NONE && manager->FindTopic(startTopic) != KEP_NONE)
        topic = startTopic;
    else if (manager->GetTopicCount() > 0)
        topic = manager->GetTopicNumber(0);
    ShowTopic(topic);
    if (focus)
        tree_->setFocus();
}

// The page follows only if the tree accepts the number, so an unknown topic leaves the page as it
// was.
void CKepTutorialsZone::ShowTopic(int32_t number)
{
    CVrxTraceScope trace(kFileId, 13);
    if (tree_->SelectTopic(number))
        page_->ShowTopic(number);
}

void CKepTutorialsZone::RefreshDisplay(bool keepPlace)
{
    CVrxTraceScope trace(kFileId, 2);
    const int numbering = GeneralItem(kItemNumbering, 2);
    const bool insets = GeneralItem(kItemInsets, 1) != 0;
    const CKepTopicDrawer* drawer = GetTopicDrawer();
    const int32_t selected = tree_->GetSelectedTopic();
    // Worked out before the page gets its source and fonts again, so it tells what the page showed
    // on entry. A page without a topic counts as different, and then keepPlace has no effect.
    const bool sameTopic = drawer->IsTopicSet() && drawer->GetTopicNumber() == selected;
    tree_->RefreshTitles(numbering);
    tree_->ApplyDisplaySettings();
    tree_->RefreshImages();
    page_->SetSource(GetTopicManager(), insets, numbering);
    page_->ApplyFonts();
    page_->ShowTopic(selected, keepPlace && sameTopic);
}

void CKepTutorialsZone::Search()
{
    CVrxTraceScope trace(kFileId, 3);
    CKepTopicSearchDlg dialog(GetView());
    dialog.Setup(GetTopicManager(), GeneralItem(kItemNumbering, 2));
    // A chosen topic of 0 means that nothing was picked, even if the dialog was closed with OK.
    if (dialog.DoModal() == IDOK && dialog.GetChosenTopic() != 0)
        ShowTopic(dialog.GetChosenTopic());
}

void CKepTutorialsZone::UpdateBar()
{
    CVrxTraceScope trace(kFileId, 14);
    if (bar_ == nullptr || !bar_->HasPreview())
        return;
    const CKepTopicDrawer* drawer = GetTopicDrawer();
    // The numbers match the print scopes: 2 for all tutorials from the cover, 1 for a tutorial
    // from its heading, 0 for a plain topic. The cover is tested first and wins if both tests
    // hold.
    const int field = drawer->IsCoverTopic() ? 2 : drawer->IsTutorialHeading() ? 1 : 0;
    char text[128];
    // The loaded string serves as the format and has to take exactly one string. snprintf cuts the
    // result to 127 characters and a terminator.
    std::snprintf(text, sizeof text, KepLoadString(kStrPreview).c_str(), VrxListField(KepLoadString(kStrScopeNames), field).c_str());
    bar_->SetPreviewText(text);
}

// Builds a new layout from the stored options and hands it to the view. The list is added first,
// which makes it item 0, the index that GetDividerLimits and OnDividerMoved test for; a changed
// order here needs a change there.
void CKepTutorialsZone::CreateLayouts()
{
    CVrxTraceScope trace(kFileId, 4);
    auto* layout = new CKepViewLayout(GeneralItem(kItemFlatFrames, 0) == 0);
    // The layout options give the page's share of the width; the list takes the rest.
    const int pageShare = static_cast<int>(LayoutItem(kItemPageWidth, 70));
    // With the default page share of 70 the list gets 100 - 70 = 30 percent. A stored place other
    // than left puts the list at place 3.
    layout->AddItem(tree_, LayoutItem(kItemTopicList, kPlaceLeft) == kPlaceLeft ? 1 : 3, 2, 100 - pageShare);
    const uint32_t barPlace = LayoutItem(kItemBar, kPlaceBottom);
    // The bar knows two places, top and bottom. With another stored value it is hidden and stays
    // out of the layout.
    if (bar_ != nullptr && (barPlace == kPlaceTop || barPlace == kPlaceBottom))
        layout->AddItem(bar_, barPlace == kPlaceTop ? 2 : 4, 0, 0);
    else if (bar_ != nullptr)
        bar_->hide();
    layout->AddItem(page_, 0, 2, 0);
    GetView()->SetLayout(kLayoutId, layout);
}

void CKepTutorialsZone::GetStatusPanes(std::vector<std::string>& texts, std::vector<uint32_t>& ids)
{
    CVrxTraceScope trace(kFileId, 15);
    char position[64];
    // The format receives the selected position first and the topic count second, so the string
    // resource must use them in that order.
    std::snprintf(position, sizeof position, KepLoadString(kStrTopicOf).c_str(), tree_->GetSelectedPosition(),
                  tree_->GetTopicCount());
    texts = {tree_->GetSelectedText(), position};
    ids = {0, 0};
}

void CKepTutorialsZone::OnViewFocus(QWidget*)
{
    CVrxTraceScope trace(kFileId, 16);
    tree_->setFocus();
}

// The answer is yes in every case and the arguments play no part; the question merely marks the
// moment to stop the sound.
bool CKepTutorialsZone::CanActivate(int, int)
{
    CVrxTraceScope trace(kFileId, 17);
    // Leaving the zone silences the sound it started.
    CKepApp* app = KepGetApp();
    if (app != nullptr && app->IsStreamActive(true))
        app->CancelStream();
    return true;
}

void CKepTutorialsZone::OnActivate(int group, int entry)
{
    CVrxTraceScope trace(kFileId, 18);
    CKepViewZone::OnActivate(group, entry);
    // The zone shows the settings as they are now, and the reader stays where they were.
    RefreshDisplay(true);
    tree_->setFocus();
}

// The setting holds the page's share while the divider works in the list's share, so the two ends
// swap: the largest page leaves the smallest list. The fallback range of 60 to 80 becomes 100 - 80
// = 20 in the low word and 100 - 60 = 40 in the high word.
bool CKepTutorialsZone::GetDividerLimits(uint32_t& limits, uint16_t layoutId, int item)
{
    CVrxTraceScope trace(kFileId, 19);
    if (layoutId != kLayoutId || item != 0)
        return CKepViewZone::GetDividerLimits(limits, layoutId, item);
    const KepLayoutItemDef* def = CKepLayoutSettings::GetItemDef(kItemPageWidth);
    const uint32_t range = def != nullptr ? def->maskOrRange : (60u | 80u << 16);
    // The page's range of shares, turned into the list's.
    limits = (100 - (range >> 16)) | (100 - (range & 0xFFFF)) << 16;
    return true;
}

// The percentage is the list's, but the page's share is stored: 30 is saved as 70, which
// CreateLayouts turns back into 30. The base class hears of the move in either case.
void CKepTutorialsZone::OnDividerMoved(uint16_t layoutId, int item, int percent)
{
    CVrxTraceScope trace(kFileId, 20);
    if (layoutId == kLayoutId && item == 0) {
        if (CKepConfigManager* store = Store())
            store->SetLayoutItem(kItemPageWidth, static_cast<uint32_t>(100 - percent));
    }
    CKepViewZone::OnDividerMoved(layoutId, item, percent);
}

// A notice from the tree or the page counts as handled even when its code leads to no action.
bool CKepTutorialsZone::OnControlCommand(int id, uint16_t code)
{
    CVrxTraceScope trace(kFileId, 21);
    if (id == kTreeId) {
        OnTreeNotify(code);
        return true;
    }
    if (id == kPageId) {
        OnPageNotify(code);
        return true;
    }
    return false;
}

const void* CKepTutorialsZone::GetReportInfo(int& count, uint16_t& flags)
{
    CVrxTraceScope trace(kFileId, 22);
    count = 1;
    flags = 3;
    // The address of one constant record, matching the count of 1. The caller has to read it as a
    // KepZoneReport and must not free it.
    return &kReport;
}

// The single path by which a moved selection reaches the page, so the commands that call
// MoveSelection need not touch the page themselves.
void CKepTutorialsZone::OnTreeNotify(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 23);
    if (code != CKepTopicTreeCtrl::kNotifySelection)
        return;
    const int32_t topic = tree_->GetSelectedTopic();
    page_->ShowTopic(topic);
    if (CKepApp* app = KepGetApp())
        app->TutorialBookmark(topic);
    // Comes after ShowTopic, because the bar's text is derived from the drawer of the page, not
    // from the tree.
    UpdateBar();
}

// The next-topic request moves the tree instead of the page, so the bookmark and the bar follow by
// way of OnTreeNotify.
void CKepTutorialsZone::OnPageNotify(uint16_t code)
{
    CVrxTraceScope trace(kFileId, 24);
    if (code == CKepTopicCtrl::kNotifyNextTopic)
        tree_->MoveSelection(true);
    else if (code == CKepTopicCtrl::kNotifyHotSpot)
        PlaySound(page_->GetClickedSound());
}

// Wave sounds go straight to the manager. Note lists are loaded into a stream, which needs an
// application with a MIDI output; without one the click stays silent.
void CKepTutorialsZone::PlaySound(uint16_t sound)
{
    CVrxTraceScope trace(kFileId, 5);
    const CKepTopicManager* manager = GetTopicManager();
    if (!manager->IsNoteListSound(sound)) {
        manager->PlayWaveSound(sound);
        return;
    }
    CKepApp* app = KepGetApp();
    if (app == nullptr || !app->HasMidiOut(true))
        return;
    // Held by a smart pointer so that a failed load or a refused start frees the stream on return.
    auto stream = std::make_unique<CKepMidiStream>();
    // Multiplying by 129 copies the 7-bit volume into both halves of a 14-bit value: 127 becomes
    // 16383, the highest such value, and 64 becomes 8256. The mask keeps the product within that
    // range.
    const auto volume = static_cast<uint16_t>((app->GetPreviewVolume() & 0x7F) * 129);
    if (!manager->LoadSoundTrack(*stream, sound, volume, app->GetDefaultReverb(), app->GetPreviewChannel(0),
                                 app->GetPreviewChannel(1)))
        return;
    // No window hears of the stream (the song view would take its end for its own); once
    // started or queued the application owns it.
    if (app->StartStream(stream.get(), nullptr, 0, true, 0))
        stream.release();
}

// Runs a command and returns true, or returns false so that the caller can look elsewhere.
// Printing is tested first because its number lies outside the zone's command range.
bool CKepTutorialsZone::OnCmdMsg(int id)
{
    CVrxTraceScope trace(kFileId, 6);
    if (id == kCmdPrint) {
        Print();
        return true;
    }
    if (id < kFirstCommand || id > kLastCommand)
        return false;
    CKepApp* app = KepGetApp();
    switch (id) {
    case kCmdPriorTopic: tree_->MoveSelection(false); return true;
    case kCmdNextTopic: tree_->MoveSelection(true); return true;
    case kCmdCollapseTutorial: tree_->ExpandSelected(false); return true;
    case kCmdExpandTutorial: tree_->ExpandSelected(true); return true;
    case kCmdCollapseAll: tree_->ExpandAll(false); return true;
    case kCmdExpandAll: tree_->ExpandAll(true); return true;
    case kCmdCancelSound:
        if (app != nullptr)
            app->CancelStream();
        return true;
    case kCmdBookmark:
        if (CKepConfigManager* store = Store()) {
            const CKepHiddenSettings* hidden = store->GetHiddenSettings();
            // Missing hidden settings read as off, so the first use of the command switches the
            // bookmark on.
            const bool on = hidden != nullptr && hidden->GetItem(kHiddenBookmarkSwitch) != 0;
            store->SetHiddenItem(kHiddenBookmarkSwitch, on ? 0 : 1);
        }
        return true;
    case kCmdSearch: Search(); return true;
    default: return false;
    }
}

bool CKepTutorialsZone::OnUpdateCmdUI(CKepCmdUI& ui)
{
    CVrxTraceScope trace(kFileId, 25);
    const int id = ui.m_nID;
    if (id == kCmdPrint) {
        // Print works from the page's drawer, so the command is offered only while a topic is set
        // there.
        ui.Enable(GetTopicDrawer()->IsTopicSet());
        return true;
    }
    // The whole range is claimed here, unlike in OnCmdMsg, which returns false for numbers in it
    // that have no case.
    if (id < kFirstCommand || id > kLastCommand)
        return false;
    CKepApp* app = KepGetApp();
    switch (id) {
    case kCmdPriorTopic:
    case kCmdNextTopic:
    case kCmdSearch: ui.Enable(true); break;
    case kCmdCollapseTutorial: ui.Enable(tree_->CanExpandSelected(false)); break;
    case kCmdExpandTutorial: ui.Enable(tree_->CanExpandSelected(true)); break;
    case kCmdCollapseAll: ui.Enable(tree_->CanExpandAll(false)); break;
    case kCmdExpandAll: ui.Enable(tree_->CanExpandAll(true)); break;
    case kCmdCancelSound: ui.Enable(app != nullptr && app->IsStreamActive(true)); break;
    case kCmdBookmark: {
        ui.Enable(true);
        CKepConfigManager* store = Store();
        const CKepHiddenSettings* hidden = store != nullptr ? store->GetHiddenSettings() : nullptr;
        ui.SetCheck(hidden != nullptr && hidden->GetItem(kHiddenBookmarkSwitch) != 0 ? 1 : 0);
        break;
    }
    default: break;  // the rest of the range is the zone's, left as it is
    }
    return true;
}

bool CKepTutorialsZone::HasCommandHandler(int id)
{
    CVrxTraceScope trace(kFileId, 26);
    // Relies on the nine command numbers from prior topic to search being consecutive, 58464 to
    // 58472. A command added outside that run needs its own test.
    return (id >= kCmdPriorTopic && id <= kCmdSearch) || id == kCmdPrint;
}

// With stored settings the scope is capped at 2, the widest one, so a stored 7 prints all
// tutorials. Without them the scope comes from the topic on screen and the breaks keep the
// defaults of KepTopicPrintOptions.
KepTopicPrintOptions CKepTutorialsZone::GetPrintOptions() const
{
    CVrxTraceScope trace(kFileId, 27);
    KepTopicPrintOptions options;
    CKepConfigManager* store = Store();
    if (const CKepTopicSettings* settings = store != nullptr ? store->GetTopicSettings() : nullptr) {
        options.topicBreak = settings->topicBreak;
        options.tutorialBreak = settings->tutorialBreak;
        options.scope = std::min<uint16_t>(settings->scope, 2);
    } else {
        options.scope = CKepTopicReport::ScopeFor(*GetTopicDrawer());
    }
    return options;
}

void CKepTutorialsZone::SyncPrintScope()
{
    CVrxTraceScope trace(kFileId, 28);
    // All tutorials from the cover, a tutorial from its heading, else the topic.
    CKepConfigManager* store = Store();
    const CKepTopicSettings* settings = store != nullptr ? store->GetTopicSettings() : nullptr;
    const uint16_t scope = CKepTopicReport::ScopeFor(*GetTopicDrawer());
    if (settings == nullptr || settings->scope == scope)
        return;
    // The stored settings are read-only here, so a copy is changed and stored as a whole, which
    // keeps the page breaks. The cast below relies on CreateCopy returning the same settings type.
    const std::unique_ptr<CKepSettings> copy = settings->CreateCopy();
    auto* topics = static_cast<CKepTopicSettings*>(copy.get());
    topics->scope = scope;
    store->SetTopicSettings(*topics);
}

void CKepTutorialsZone::Print()
{
    CVrxTraceScope trace(kFileId, 7);
    QPrinter printer(QPrinter::HighResolution);
    CKepPrintDialog dialog(false, CKepPrintDialog::kPrinting, &printer, GetView());
    dialog.SetTitle(QString::fromStdString(KepLoadString(kStrTutorials)));
    // Must come before the dialog, which is to start from the scope of the topic on screen.
    // GetPrintOptions is called only after the dialog is accepted, so that options changed
    // meanwhile are used.
    SyncPrintScope();
    if (dialog.DoModal() == 1)
        CKepTopicReport::Print(printer, *GetTopicDrawer(), GetPrintOptions());
}
