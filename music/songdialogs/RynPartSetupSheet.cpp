/*
 * Runs the set-up dialog of one part. Setup copies the part's context and creates the pages its
 * kind calls for, DoModal shows them, and the Get methods hand the results back. While the dialog
 * runs, pages ask for shared values, such as the test octave held by the range page, through
 * OnPageQuery. OK and Apply both commit the pages, but only a song-bound sheet reports this to the
 * application. Setup has to come before DoModal, since the pages and the caption come from it.
 */
#include "music/songdialogs/RynPartSetupSheet.h"

#include "common/VrxTrace.h"
#include "framework/app/KepApp.h"
#include "music/app/RynApp.h"
#include "music/events/RynPartRecord.h"
#include "music/events/RynSegmentEvent.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynMidiSettings.h"
#include "music/songdialogs/RynChordRangePage.h"
#include "music/songdialogs/RynDrumRangePage.h"
#include "music/songdialogs/RynFormulaPage.h"
#include "music/songdialogs/RynLyricRangePage.h"
#include "music/songdialogs/RynMelodyRangePage.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/RynPartSetupPage.h"
#include "music/songdialogs/SongDialogText.h"
#include "music/songedits/PartRangeRules.h"
#include "platform/ui/UiDefs.h"
#include "common/VrxTraceScope.h"

#include <string_view>
#include <utility>

namespace {
constexpr uint16_t kFileId = 2121;
}  // namespace

namespace {
constexpr uint16_t kCheckNotSongBound = 349;
constexpr int kCaptionFormat = 10311;
constexpr int kApplyCommand = 49411;
constexpr uint16_t kPaleElement = 231;
constexpr uint16_t kChordSet = 3;
constexpr uint16_t kScaleSet = 2;
constexpr uint8_t kDrumChannel = 9;

// Maps a kind to a class name and the name to an object. The built-in table serves only when there
// is no application object; an application that names no page for the kind gets null. So does a
// name not tested below, and Setup then goes on without a range page.
std::unique_ptr<CRynPartRangePage> MakeRangePage(int kind)
{
    CVrxTraceScope trace(kFileId, 1);
    // The application names each kind's range page, so a product may change the table.
    static const std::pair<int, const char*> kStandard[] = {
        {1, "CRynChordRangePage"}, {4, "CRynMelodyRangePage"}, {5, "CRynDrumRangePage"}, {6, "CRynLyricRangePage"}};
    const char* name = nullptr;
    if (const CRynApp* app = GetRynApp()) {
        name = app->KindRangePageClass(kind);
    } else {
        for (const auto& [standardKind, standardName] : kStandard)
            if (standardKind == (kind & 0xFF))
                name = standardName;
    }
    if (name == nullptr)
        return nullptr;
    // The view compares the characters; comparing the two char pointers would compare addresses.
    const std::string_view page(name);
    if (page == "CRynChordRangePage")
        return std::make_unique<CRynChordRangePage>();
    if (page == "CRynMelodyRangePage")
        return std::make_unique<CRynMelodyRangePage>();
    if (page == "CRynDrumRangePage")
        return std::make_unique<CRynDrumRangePage>();
    if (page == "CRynLyricRangePage")
        return std::make_unique<CRynLyricRangePage>();
    return nullptr;
}
} // namespace

CRynPartSetupSheet::CRynPartSetupSheet(bool songBound, bool pageOnly, QWidget* parent)
    : CKepPropertySheet(std::string(), parent)
    , m_songBound(songBound)
    , m_pageOnly(pageOnly)
{
    CVrxTraceScope trace(kFileId, 2);
    SetHasApply(songBound);
}

CRynPartSetupSheet::~CRynPartSetupSheet() = default;

// A null part ends the set-up early, with no pages and no caption. The context's values are
// copied, but the part itself and the follower state stay borrowed and must outlive the sheet's
// use of them.
void CRynPartSetupSheet::Setup(const RynPartContext& context, const CKepMidiMap& notes,
                               CRynFormulaSettings* formulas, int page, int option, bool readOnly)
{
    CVrxTraceScope trace(kFileId, 3);
    m_part = context.part;
    m_partId = m_part != nullptr ? m_part->trackId : 0;
    m_followerState = context.followerState;
    m_values[0] = context.values[0];
    m_values[1] = context.values[1];
    m_values[2] = context.values[2];
    m_defaultRange = context.record;
    m_defaultSetup.Copy(context.state);
    m_notes = notes;
    if (m_part == nullptr)
        return;
    const int kind = m_partId >> 8;
    const KepColor text = rynpart::DisplayColor(m_values[0], 0x000000);
    // Flag 0x8000 in the part's state replaces its own background element with the pale one;
    // 0xFFFFFF is passed along as the fallback colour.
    const KepColor back =
        rynpart::DisplayColor((m_part->stateFlags & 0x8000) != 0 ? kPaleElement : m_values[1], 0xFFFFFF);
    char caption[256];
    std::snprintf(caption, sizeof caption, RynDialogText(kCaptionFormat).c_str(), m_part->name.c_str());
    m_caption = caption;
    const RynPartPages pages = RynPartPagesOf(kind);
    if (pages.setup) {
        m_setupPage = std::make_unique<CRynPartSetupPage>();
        // Here page is used as the section id and option as the bar; page 0 means no section, so
        // the bar becomes INT32_MIN and the bar tests are disabled. The sheet's read-only flag
        // arrives as the protected flag, which turns off Reset and the change and repeat rows but
        // leaves level, pan, bank and voice editable. m_segment is read here, so it must be set
        // beforehand.
        m_setupPage->Attach(m_part, m_part->controllerState, &m_defaultSetup, text, back, static_cast<uint16_t>(page),
                            page != 0 ? option : INT32_MIN, m_segment, false, readOnly, m_pageOnly);
        AddPage(m_setupPage.get());
    }
    if (pages.range) {
        m_rangePage = MakeRangePage(kind);
        if (m_rangePage) {
            // The page gets the address of the sheet's own note map, not the caller's. It is kept
            // even when it is not added to the dialog, because OnPageQuery and GetRangeEvents
            // still read from it.
            m_rangePage->Attach(m_part, text, back, m_values[0], &m_notes, m_followerState, readOnly);
            if (!m_pageOnly)
                AddPage(m_rangePage.get());
        }
    }
    if (pages.formulas) {
        const bool chords = kind == 1;
        m_formulas.Init(chords ? kChordSet : kScaleSet, 0);
        // The formula page works on this copy, so the caller's formulas change only when
        // GetFormulas is called with them.
        if (formulas != nullptr)
            m_formulas.CopyFrom(*formulas, true);
        m_formulaPage = std::make_unique<CRynFormulaPage>();
        const CRynApp* app = GetRynApp();
        const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
        m_formulaPage->AttachSong(chords, &m_formulas, store != nullptr ? store->GetFormulaSettings(chords) : nullptr,
                                  text, back, m_partId, readOnly);
        if (!m_pageOnly)
            AddPage(m_formulaPage.get());
    }
    PadPageTitles(12);
}

bool CRynPartSetupSheet::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 4);
    CKepPropertySheet::OnInitDialog();
    OnPageReady();
    return true;
}

// The caption goes on the window when the first page is ready; later pages change nothing.
void CRynPartSetupSheet::OnPageReady()
{
    CVrxTraceScope trace(kFileId, 13);
    if (m_captionShown)
        return;
    m_captionShown = true;
    SetTitle(m_caption);
}

void CRynPartSetupSheet::DoModal()
{
    CVrxTraceScope trace(kFileId, 5);
    m_result = CKepPropertySheet::DoModal();
}

void CRynPartSetupSheet::SendApply()
{
    CVrxTraceScope trace(kFileId, 6);
    // The count goes up even without an application object, when no command is posted.
    ++m_applied;
    if (CKepApp* app = KepGetApp())
        app->PostAppCommand(kApplyCommand, false);
}

bool CRynPartSetupSheet::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 7);
    if (code == BN_CLICKED && id == ID_APPLY_NOW) {
        OnApplyNow();
        return true;
    }
    if (code == BN_CLICKED && id == IDOK) {
        OnOK();
        return true;
    }
    return CKepPropertySheet::OnCommand(id, code, lParam);
}

void CRynPartSetupSheet::OnApplyNow()
{
    CVrxTraceScope trace(kFileId, 14);
    if (!m_songBound) {
        AssertFail(kCheckNotSongBound);
        return;
    }
    // A failed Apply leaves the dialog open and nothing is reported. The command is sent after the
    // pages are committed, so that whoever handles it can read finished values.
    if (!Apply())
        return;
    ApplyAllPages(true);
    SendApply();
    CancelToClose();
}

void CRynPartSetupSheet::OnOK()
{
    CVrxTraceScope trace(kFileId, 15);
    if (!Apply())
        return;
    ApplyAllPages(true);
    if (m_songBound)
        SendApply();
    EndDialog(IDOK);
}

LRESULT CRynPartSetupSheet::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 8);
    if (message == KEP_PAGE_ASK_SHEET)
        return OnPageQuery(wParam, lParam);
    return CKepPropertySheet::OnMessage(message, wParam, lParam);
}

LRESULT CRynPartSetupSheet::OnPageQuery(WPARAM code, LPARAM out)
{
    CVrxTraceScope trace(kFileId, 9);
    // The result is 1 on every path, even for a null target or an unknown code, so it does not
    // tell whether something was written. The asking page has to preset its variable, as the
    // Controls page does with octave 5.
    if (out == 0)
        return 1;
    switch (code) {
    case kRynAskSetupEvents: {
        auto* events = reinterpret_cast<CKepEventState*>(out);
        events->RemoveAll();
        // A part without a Controls page (chord, scale, lyric) still sounds with its stored set-up.
        if (m_setupPage && m_setupPage->HasWindow())
            events->Copy(m_setupPage->GetPartSettings());
        else if (m_part != nullptr)
            events->Copy(m_part->controllerState);
        break;
    }
    case kRynAskTestOctave:
        *reinterpret_cast<int32_t*>(out) = m_rangePage ? m_rangePage->GetOctave() : 5;
        break;
    case kRynAskDefaultRange: {
        auto* range = reinterpret_cast<CKepEventKernel*>(out);
        *range = m_defaultRange;
        // Widens the asker's copy to cover the notes the part uses; m_defaultRange itself stays as
        // Setup received it, so repeated questions start from the same setting.
        WidenRangeSetting(range, &m_notes);
        break;
    }
    case kRynAskDefinition: {
        auto* name = reinterpret_cast<std::string*>(out);
        const CRynApp* app = GetRynApp();
        const CRynConfigManager* store = app != nullptr ? app->GetMusicConfig() : nullptr;
        // Channels count from 0, so kDrumChannel, 9, is MIDI channel 10, the usual drum channel;
        // it selects the drum definition instead of the melodic one.
        const CRynMidiSettings* midi = store != nullptr ? store->GetMidiSettings() : nullptr;
        *name = midi != nullptr && m_part != nullptr ? midi->GetDefinitionName(m_part->channel == kDrumChannel)
                                                     : std::string();
        break;
    }
    default:
        break;
    }
    return 1;
}

void CRynPartSetupSheet::GetRangeEvents(CKepEventKernel& range) const
{
    CVrxTraceScope trace(kFileId, 10);
    // Read into a copy: the caller may pass the very record the page reads from.
    CKepEventKernel read;
    if (m_rangePage)
        m_rangePage->GetRangeSetting(read);
    range = read;
}

void CRynPartSetupSheet::GetSetupEvents(CKepEventState& events) const
{
    CVrxTraceScope trace(kFileId, 11);
    // Collected before the target is emptied, because the target may be the very set the page
    // reads from. Without a Controls page the target ends up empty.
    CKepEventState read{false};
    if (m_setupPage)
        read.Copy(m_setupPage->GetPartSettings());
    events.RemoveAll();
    events.Copy(read);
}

void CRynPartSetupSheet::GetFormulas(CRynFormulaSettings& formulas) const
{
    CVrxTraceScope trace(kFileId, 12);
    // The sheet's copy is what the formula page edits, so it is the result; without that page the
    // caller's formulas are cleared rather than left alone.
    if (m_formulaPage)
        formulas.CopyFrom(m_formulas, true);
    else
        formulas.RemoveAll();
}
