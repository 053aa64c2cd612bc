/*
 * Builds the options sheet on detached copies of six settings groups, so that editing leaves the
 * live groups alone until the sheet applies. The constructor makes the copies first and then fills
 * the page slots, since the pages are handed pointers into those copies. Pages put questions to
 * the sheet as KEP_PAGE_ASK_SHEET messages; OnMessage passes them to Answer, which reads the
 * copies and so reports values still pending on another page. Page factories are consulted only
 * during construction, so a factory has to be registered before the sheet it should affect is
 * created.
 */
#include "app/shell/WorkspaceSheet.h"

#include "app/product/GeneralSettings.h"
#include "app/shell/GeneralPage.h"
#include "common/VrxTraceScope.h"
#include "framework/app/KepApp.h"
#include "framework/controls/KepDisplayPage.h"
#include "framework/settings/KepDisplaySettings.h"
#include "framework/settings/KepConfigManager.h"
#include "framework/settings/KepItemSettings.h"
#include "music/optionpages/RynMidiPage.h"
#include "music/optionpages/RynSoundPage.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynSoundSettings.h"
#include "music/songdialogs/RynFormulaPage.h"
#include "music/theory/RynFormulaSettings.h"
#include "platform/resources/KepResources.h"

#include <array>

namespace {
constexpr uint16_t kFileId = 9222;
constexpr uint32_t kCaption = 26629;
constexpr size_t kTitleWidth = 12;
// One working copy is made for each id here. GetCopy returns null for an id that is not listed, so
// a page for a further group needs its id added.
constexpr uint16_t kGroups[] = {101, 103, 201, 202, 203, 204};

// The table is a function-local static, built on the first call, so registration also works from
// another file's static initialiser. It is shared by all sheets in the process.
std::array<CWorkspaceSheet::PageFactory, CWorkspaceSheet::SlotCount>& Factories()
{
    CVrxTraceScope trace(kFileId, 3);
    static std::array<CWorkspaceSheet::PageFactory, CWorkspaceSheet::SlotCount> factories;
    return factories;
}
} // namespace

// Slots outside 0 to SlotCount - 1 are ignored, which keeps the index below valid. A later call
// for the same slot replaces the earlier factory, and an empty function brings the standard page
// back.
void CWorkspaceSheet::SetPageFactory(Slot slot, PageFactory factory)
{
    CVrxTraceScope trace(kFileId, 4);
    if (slot >= 0 && slot < SlotCount)
        Factories()[static_cast<size_t>(slot)] = std::move(factory);
}

CWorkspaceSheet::CWorkspaceSheet(const CKepConfigManager& config, QWidget* parent, int startPage)
    : CKepPropertySheet(KepLoadString(kCaption), parent, startPage)
    , config_(config)
{
    CVrxTraceScope trace(kFileId, 1);
    for (uint16_t group : kGroups) {
        // A group that cannot be created is recorded with a null copy, and the sheet's own page
        // for it is then left out. Without a live group the copy keeps the state it was created
        // with.
        std::unique_ptr<CKepSettings> copy = config.CreateGroupObject(group);
        if (const CKepSettings* live = config.GetGroup(group); copy && live != nullptr)
            copy->CopyFrom(*live, true);
        copies_.emplace_back(group, std::move(copy));
    }
    for (int slot = 0; slot < SlotCount; ++slot) {
        std::unique_ptr<CKepPropertyPage> page;
        // The General slot is tested before the table, so a factory registered for it is never
        // called.
        if (slot == GeneralPage) {
            auto* general = dynamic_cast<CGeneralSettings*>(GetCopy(103));
            if (general != nullptr) {
                auto own = std::make_unique<CGeneralPage>(general);
                general_ = own.get();
                page = std::move(own);
            }
        } else if (const PageFactory& factory = Factories()[static_cast<size_t>(slot)]) {
            // The factory receives a sheet still under construction: all copies are ready, but
            // GetSlotPage returns null for this slot and the later ones. A null result leaves the
            // slot empty, with no fall back to the standard page.
            page = factory(*this);
        } else {
            page = CreateStandardPage(static_cast<Slot>(slot));
        }
        if (page) {
            // An empty slot adds no page, so slot numbers and page positions can differ: with only
            // DisplayPage empty, ChordTypesPage is slot 3 but the page at index 2. Both raw
            // pointers are taken before the move, which leaves page null.
            slotPages_[static_cast<size_t>(slot)] = page.get();
            AddPage(page.get());
            pages_.push_back(std::move(page));
        }
    }
    PadPageTitles(kTitleWidth);
}

// Defined here because the header only forward-declares CKepSettings, which the owning pointers
// need complete. Members go in reverse order of declaration, so pages_ is destroyed before the
// copies_ its pages point into.
CWorkspaceSheet::~CWorkspaceSheet() = default;

// A missing copy, or one of another class, fails the cast and yields null, which the constructor
// treats as an empty slot.
std::unique_ptr<CKepPropertyPage> CWorkspaceSheet::CreateStandardPage(Slot slot)
{
    CVrxTraceScope trace(kFileId, 5);
    switch (slot) {
    case MidiPage:
        if (auto* midi = dynamic_cast<CRynMidiSettings*>(GetCopy(203)))
            return std::make_unique<CRynMidiPage>(midi, 0);
        break;
    case DisplayPage:
        if (auto* display = dynamic_cast<CKepDisplaySettings*>(GetCopy(101)))
            return std::make_unique<CKepDisplayPage>(display);
        break;
    case ChordTypesPage:
    case ScaleTypesPage: {
        const bool chords = slot == ChordTypesPage;
        if (auto* types = dynamic_cast<CRynFormulaSettings*>(GetCopy(chords ? 201 : 202))) {
            auto page = std::make_unique<CRynFormulaPage>();
            page->AttachWorkspace(chords, types);
            return page;
        }
        break;
    }
    case SoundsPage:
        if (auto* sound = dynamic_cast<CRynSoundSettings*>(GetCopy(204)))
            return std::make_unique<CRynSoundPage>(sound, false);
        break;
    default:
        break;
    }
    return nullptr;
}

CKepPropertyPage* CWorkspaceSheet::GetSlotPage(Slot slot) const
{
    CVrxTraceScope trace(kFileId, 6);
    return slot >= 0 && slot < SlotCount ? slotPages_[static_cast<size_t>(slot)] : nullptr;
}

CKepSettings* CWorkspaceSheet::GetCopy(uint16_t group) const
{
    CVrxTraceScope trace(kFileId, 7);
    for (const auto& [id, copy] : copies_) {
        if (id == group)
            return copy.get();
    }
    return nullptr;
}

void CWorkspaceSheet::Broadcast()
{
    CVrxTraceScope trace(kFileId, 8);
    if (CKepApp* app = KepGetApp())
        app->BroadcastSettingsScope(kKepScopeWorkspace, false);
}

bool CWorkspaceSheet::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 9);
    if (id == ID_APPLY_NOW) {
        Apply();
        CancelToClose();
        Broadcast();
        return true;
    }
    // A failed Apply consumes the command but leaves the sheet open and sends no broadcast.
    if (id == IDOK) {
        // The pages store their copies as they apply; the others hear of it afterwards.
        if (!Apply())
            return true;
        Broadcast();
        EndDialog(IDOK);
        return true;
    }
    return CKepPropertySheet::OnCommand(id, code, lParam);
}

LRESULT CWorkspaceSheet::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 10);
    if (message == KEP_PAGE_ASK_SHEET)
        return Answer(wParam, lParam);
    return CKepPropertySheet::OnMessage(message, wParam, lParam);
}

// Item questions read the working copy of group 103, not the live group, and give 0 when that copy
// is missing. Unknown codes also give 0 and are not passed on to the base sheet.
LRESULT CWorkspaceSheet::Answer(WPARAM code, LPARAM value)
{
    CVrxTraceScope trace(kFileId, 2);
    const auto* general = dynamic_cast<const CKepItemSettings*>(GetCopy(103));
    const auto item = [general](uint16_t id) -> LRESULT { return general != nullptr ? general->GetItem(id) : 0; };
    switch (code) {
    case 3:
        return item(108);
    case 1010: {
        // The MIDI page knows what is not applied yet: output, timer or master volume.
        if (const auto* page = dynamic_cast<const CRynMidiPage*>(GetSlotPage(MidiPage)))
            return page->IsChangePending() ? 1 : 0;
        // Reached when the MIDI slot is empty or holds a page of another class. Only the output
        // device is compared then: 2 in the copy against 1 in the live group answers 1.
        const auto* midi = dynamic_cast<const CRynMidiSettings*>(GetCopy(203));
        const auto* live = dynamic_cast<const CRynMidiSettings*>(config_.GetGroup(203));
        return midi != nullptr && live != nullptr && midi->outputDevice != live->outputDevice ? 1 : 0;
    }
    case 1011:
        return item(209);
    case 1012:
        return item(208);
    case 1013: {
        // The voice names of the chosen output, written into the text whose address is given.
        const auto* midi = dynamic_cast<const CRynMidiSettings*>(GetCopy(203));
        // The caller must pass the address of a living std::string in value. The return is 0
        // either way, and without a MIDI copy the text stays untouched.
        if (value != 0 && midi != nullptr)
            *reinterpret_cast<std::string*>(value) = midi->GetDefinitionName(false);
        return 0;
    }
    case 1014:
        return item(202);
    case 1015:
        return item(212);
    case 1016:
        return item(216);
    case 1017: {
        const auto* sound = dynamic_cast<const CRynSoundSettings*>(GetCopy(204));
        return sound != nullptr ? sound->globalReverb : 0;
    }
    case kKepAskResetTypesToLevel:
        // The chord and scale type pages take the level; the others ignore the question.
        for (Slot slot : {ChordTypesPage, ScaleTypesPage}) {
            if (CKepPropertyPage* page = slotPages_[static_cast<size_t>(slot)])
                page->WindowProc(KEP_PAGE_ASK_SHEET, code, value);
        }
        return 0;
    default:
        return 0;
    }
}
