/*
 * Binds the application object to the music layers below it. The constructor makes the object the
 * source of answers about part kinds, SetManagers hands it the styles and instrument definitions,
 * and InitInstance installs the hooks of the song, clipboard and undo code before the base class
 * starts up; the destructor takes back those that lead to this object or its managers. In between,
 * the methods reach the current song and the settings store through a few central lookups, pass
 * option changes on to the song, and route window messages, opened files and the welcome dialog's
 * outcome.
 */
#include "music/app/RynApp.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/app/KepAppCommands.h"
#include "framework/app/KepFrame.h"
#include "framework/app/KepView.h"
#include "framework/frame/KepPaintNow.h"
#include "framework/document/KepCommandRefresh.h"
#include "framework/document/KepDocHost.h"
#include "framework/settings/KepGeneralSettings.h"
#include "music/app/RynPartIconSink.h"
#include "music/app/RynWelcomeDlg.h"
#include "music/document/RynSong.h"
#include "music/document/RynCreditSettings.h"
#include "music/events/SegmentClipboard.h"
#include "music/services/RynDefineManager.h"
#include "music/services/RynStyleManager.h"
#include "music/song/RynUndoManager.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynExportSettings.h"
#include "music/settings/RynMidiSettings.h"
#include "music/settings/RynNetworkSettings.h"
#include "music/settings/RynRecordSettings.h"
#include "music/settings/RynSegmentSettings.h"
#include "music/settings/RynSoundSettings.h"
#include "music/basics/PartKindSource.h"
#include "music/basics/PartKindTraits.h"
#include "music/tracks/RynKindArrays.h"
#include "music/tracks/RynKindSource.h"
#include "music/song/RynSongSettings.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/song/RynPasteClipData.h"
#include "music/song/RynSectionClipboard.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaClipboard.h"
#include "music/theory/RynPattern.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/KepClipboard.h"
#include "platform/ui/KepClipboardFormats.h"
#include "platform/ui/KepClipboardFormats.h"

#include <cctype>
#include <climits>

namespace {
// The number paired with it in each trace scope belongs to one function and does not follow the
// order of the functions here.
constexpr uint16_t kFileId = 2137;
constexpr int kNoticeSegmentView = 53508;
constexpr int kNoticeSegmentDefinition = 53509;
constexpr uint16_t kItemUndoDepth = 211;
constexpr uint16_t kItemFlats = 202;
constexpr uint16_t kItemWelcome = 213;
constexpr uint16_t kItemBarTerm = 210;
constexpr uint32_t kBarTermsString = 10315;
constexpr int kCmdNetworkDownload = 60081;
} // namespace

namespace {
// This and the next two are plain functions over an untyped pointer, so the layers below can call
// the application without knowing its class. The pointer registered with them must come from a
// CRynApp pointer: the cast back from void adjusts nothing, so the address of a base part could be
// wrong.
bool AppKindIsValid(const void* app, int32_t kind)
{
    CVrxTraceScope trace(kFileId, 56);
    return static_cast<const CRynApp*>(app)->KindIsValid(kind);
}

uint32_t AppKindTraits(const void* app, int32_t kind)
{
    CVrxTraceScope trace(kFileId, 57);
    return static_cast<const CRynApp*>(app)->KindTraits(kind);
}

const RynArrayClass* AppKindArrayClass(const void* app, int32_t kind)
{
    CVrxTraceScope trace(kFileId, 58);
    return static_cast<const CRynApp*>(app)->KindArrayClass(kind);
}
} // namespace

CRynApp* GetRynApp()
{
    CVrxTraceScope trace(kFileId, 7);
    // None for the framework's own application object, under which the music layer's
    // windows also run (the tests of the levels below the application).
    return dynamic_cast<CRynApp*>(KepGetApp());
}

CRynApp::CRynApp(std::string appName)
    : CRynSoundApp(std::move(appName))
{
    CVrxTraceScope trace(kFileId, 59);
    // Every layer asks its kind questions of this object from now on.
    const RynKindTraitsSource traits{&AppKindTraits, this};
    RynSetKindTraitsSource(&traits);
    const RynKindClassSource classes{&AppKindIsValid, &AppKindArrayClass, this};
    RynSetKindClassSource(&classes);
}

// Undoes the registrations of the constructor and of InitInstance. The body runs before the
// members and the base class are destroyed, so no callback that holds this object or the style
// manager is still registered when they go.
CRynApp::~CRynApp()
{
    CVrxTraceScope trace(kFileId, 8);
    RynSetKindTraitsSource(nullptr);
    RynSetKindClassSource(nullptr);
    // The song outlives this level; it must not reach the managers and groups that go now.
    CRynSong::SetStyleNameCheck({});
    CRynSong::SetStyleSavedHandler({});
    CRynSong::SetStyleManager(nullptr);
    CRynSong::SetApplicationFormulas(nullptr, nullptr);
    RynSetUndoPlaceholderExpander(nullptr);
    RynSetPasteMessageHook(nullptr);
}

// The tables are static because their addresses are handed over and must stay valid after this
// returns. They refer to free functions and to lambdas that capture nothing, so the destructor can
// leave them in place.
void CRynApp::InstallClipboardAccess()
{
    CVrxTraceScope trace(kFileId, 9);
    static const RynClipboardAccess segments{&KepPutSegmentClipboard, &KepGetSegmentClipboard, &KepHasSegmentClipboard};
    static const RynClipboardAccess sections{&KepPutSectionClipboard, &KepGetSectionClipboard, &KepHasSectionClipboard};
    RynSetSegmentClipboardAccess(&segments);
    RynSetSectionClipboardAccess(&sections);
    // The flag selects one of two clipboard formats in all three functions. It must be used the
    // same way in each, or a type would be put under one format and looked for under the other.
    static const RynFormulaClipboardAccess formulas{
        [](const std::string& text, bool chord) {
            return VrxSetClipboardText(text, chord ? KepChordClipboardFormat() : KepScaleClipboardFormat());
        },
        [](std::string& text, bool chord) {
            return VrxGetClipboardText(text, chord ? KepChordClipboardFormat() : KepScaleClipboardFormat());
        },
        [](bool chord) { return VrxIsClipboardFormat(chord ? KepChordClipboardFormat() : KepScaleClipboardFormat()); }};
    RynSetFormulaClipboardAccess(&formulas);
}

namespace {
// One runner serves the whole process. Its second argument tells a query from an execution:
// CanRunTool passes true, RunTool passes false.
CRynApp::ToolRunner g_toolRunner = nullptr;
} // namespace

void CRynApp::SetToolRunner(ToolRunner runner)
{
    CVrxTraceScope trace(kFileId, 10);
    g_toolRunner = runner;
}

bool CRynApp::CanRunTool(int command)
{
    CVrxTraceScope trace(kFileId, 11);
    // The runner is called last, so it sees tool commands only, and without a runner every tool
    // counts as unavailable.
    return IsToolCommand(command) && g_toolRunner != nullptr && g_toolRunner(command, true);
}

bool CRynApp::RunTool(int command)
{
    CVrxTraceScope trace(kFileId, 12);
    return IsToolCommand(command) && g_toolRunner != nullptr && g_toolRunner(command, false);
}

// Takes ownership of both managers, and must be called before InitInstance, which connects the
// song to the styles only if they are already here. A later call is reported and ignored as soon
// as either manager is set, because the song may already hold a plain pointer to the style
// manager.
void CRynApp::SetManagers(std::unique_ptr<CRynStyleManager> styles, std::unique_ptr<CRynDefineManager> defines)
{
    CVrxTraceScope trace(kFileId, 1);
    if (styles_ || defines_) {
        AssertFail(1389);
        return;
    }
    styles_ = std::move(styles);
    defines_ = std::move(defines);
}

// The quiet lookup: no store, or a store of another class, gives null without a report. Code that
// can run without the music settings starts here.
CRynConfigManager* CRynApp::GetMusicConfig() const
{
    CVrxTraceScope trace(kFileId, 13);
    return dynamic_cast<CRynConfigManager*>(GetSettingsStore());
}

// The strict lookup, for callers that count on the music settings being there. A missing store and
// a store of the wrong class are reported under different numbers, and both give null.
CRynConfigManager* CRynApp::GetConfigManager() const
{
    CVrxTraceScope trace(kFileId, 45);
    CKepConfigManager* store = GetSettingsStore();
    if (store == nullptr) {
        AssertFail(1367);
        return nullptr;
    }
    auto* music = dynamic_cast<CRynConfigManager*>(store);
    if (music == nullptr)
        AssertFail(1368);
    return music;
}

// This and the settings getters after it go through the strict lookup, so calling them without a
// music store raises a report besides giving null. Callers that accept a missing store test
// GetMusicConfig first, as GetActiveFormulas and GetOutputDefinition do.
CRynFormulaSettings* CRynApp::GetFormulaSettings(bool chords) const
{
    CVrxTraceScope trace(kFileId, 46);
    CRynConfigManager* config = GetConfigManager();
    return config != nullptr ? config->GetFormulaSettings(chords) : nullptr;
}

CRynMidiSettings* CRynApp::GetMidiSettings() const
{
    CVrxTraceScope trace(kFileId, 47);
    CRynConfigManager* config = GetConfigManager();
    return config != nullptr ? config->GetMidiSettings() : nullptr;
}

CRynSoundSettings* CRynApp::GetSoundSettings() const
{
    CVrxTraceScope trace(kFileId, 48);
    CRynConfigManager* config = GetConfigManager();
    return config != nullptr ? config->GetSoundSettings() : nullptr;
}

CRynSegmentSettings* CRynApp::GetSegmentSettings() const
{
    CVrxTraceScope trace(kFileId, 49);
    CRynConfigManager* config = GetConfigManager();
    return config != nullptr ? config->GetSegmentSettings() : nullptr;
}

CRynExportSettings* CRynApp::GetExportSettings() const
{
    CVrxTraceScope trace(kFileId, 50);
    CRynConfigManager* config = GetConfigManager();
    return config != nullptr ? config->GetExportSettings() : nullptr;
}

void CRynApp::SetExportSettings(const std::string& songPath, const RynExportOptions& options)
{
    CVrxTraceScope trace(kFileId, 51);
    if (CRynConfigManager* config = GetConfigManager())
        config->SetExportOptions(songPath, options);
}

CRynRecordSettings* CRynApp::GetRecordSettings() const
{
    CVrxTraceScope trace(kFileId, 52);
    CRynConfigManager* config = GetConfigManager();
    return config != nullptr ? config->GetRecordSettings() : nullptr;
}

void CRynApp::SetRecordSettings(const CRynRecordSettings& settings)
{
    CVrxTraceScope trace(kFileId, 53);
    if (CRynConfigManager* config = GetConfigManager())
        config->SetRecordSettings(settings);
}

CRynNetworkSettings* CRynApp::GetNetworkSettings() const
{
    CVrxTraceScope trace(kFileId, 54);
    CRynConfigManager* config = GetConfigManager();
    return config != nullptr ? config->GetNetworkSettings() : nullptr;
}

// False means either that there is no music store or that the store returned false; the caller
// cannot tell the two apart.
bool CRynApp::SetNetworkSettings(const CRynNetworkSettings& settings)
{
    CVrxTraceScope trace(kFileId, 55);
    CRynConfigManager* config = GetConfigManager();
    return config != nullptr && config->SetNetworkSettings(settings);
}

// Null when no document is open and also when the open document is not a song.
CRynSong* CRynApp::GetCurrentSong() const
{
    CVrxTraceScope trace(kFileId, 14);
    return dynamic_cast<CRynSong*>(GetDocument());
}

CRynSongSettings* CRynApp::GetCurrentSongSettings() const
{
    CVrxTraceScope trace(kFileId, 15);
    CRynSong* song = GetCurrentSong();
    return song != nullptr ? &song->GetSongSettings() : nullptr;
}

// Needs an open song, as do the getters below it down to the timing ticks: they return a reference
// or a plain number and have no way to say that there is none. Callers that are not sure ask
// GetCurrentSong first.
CRynCreditSettings& CRynApp::GetCurrentCredits() const
{
    CVrxTraceScope trace(kFileId, 16);
    return GetCurrentSong()->GetCredits();
}

CRynStaffSettings& CRynApp::GetCurrentStaffSettings() const
{
    CVrxTraceScope trace(kFileId, 17);
    return GetCurrentSong()->GetStaffSettings();
}

int32_t CRynApp::GetCurrentTempoOrVolume(bool tempo) const
{
    CVrxTraceScope trace(kFileId, 18);
    const CRynSongSettings& settings = GetCurrentSong()->GetSongSettings();
    return tempo ? settings.GetTempo() : int32_t(settings.GetVolume());
}

int32_t CRynApp::GetCurrentSongReverb() const
{
    CVrxTraceScope trace(kFileId, 19);
    return GetCurrentSong()->GetSongSettings().songReverb;
}

int32_t CRynApp::GetCurrentTimingTicks(bool prefix) const
{
    CVrxTraceScope trace(kFileId, 20);
    return GetCurrentSong()->GetSongSettings().GetTimingTicks(prefix);
}

bool CRynApp::GetSoundAction() const
{
    CVrxTraceScope trace(kFileId, 21);
    const CRynConfigManager* store = GetMusicConfig();
    return store != nullptr && store->GetSoundSettings() != nullptr && store->GetSoundSettings()->action;
}

// Only the low byte of a kind counts here and in the other kind methods, so 0x0104 is treated as
// kind 4. Callers may pass a value with more in its upper bits.
bool CRynApp::KindIsValid(int32_t kind) const
{
    CVrxTraceScope trace(kFileId, 22);
    return RynStandardKindIsValid(kind & 0xFF);
}

uint32_t CRynApp::KindTraits(int32_t kind) const
{
    CVrxTraceScope trace(kFileId, 23);
    return RynStandardKindTraits(kind & 0xFF);
}

// The page is given by its class name; null means that the kind has no range page of its own.
const char* CRynApp::KindRangePageClass(int32_t kind) const
{
    CVrxTraceScope trace(kFileId, 24);
    switch (kind & 0xFF) {
    case 1:
        return "CRynChordRangePage";
    case 4:
        return "CRynMelodyRangePage";
    case 5:
        return "CRynDrumRangePage";
    case 6:
        return "CRynLyricRangePage";
    default:
        return nullptr;
    }
}

const RynArrayClass* CRynApp::KindArrayClass(int32_t kind) const
{
    CVrxTraceScope trace(kFileId, 25);
    return RynStandardKindArrayClass(kind & 0xFF);
}

// Can be called without a CRynApp, as when the framework's own application object is running: the
// question then goes to the free function of the lower level, with the same reduction to the low
// byte.
bool CRynApp::IsKindValid(int32_t kind)
{
    CVrxTraceScope trace(kFileId, 26);
    const CRynApp* app = GetRynApp();
    return app != nullptr ? app->KindIsValid(kind) : RynKindIsValid(kind & 0xFF);
}

const RynArrayClass* CRynApp::GetKindArrayClass(int32_t kind)
{
    CVrxTraceScope trace(kFileId, 27);
    const CRynApp* app = GetRynApp();
    return app != nullptr ? app->KindArrayClass(kind) : RynGetKindArrayClass(kind & 0xFF);
}

// The order matters: hooks, styles and formulas first, then the base class, and last the options,
// which need the song the base class has made. If the base class fails, the hooks stay installed
// until the destructor clears them.
bool CRynApp::InitInstance(const std::vector<std::string>& args)
{
    CVrxTraceScope trace(kFileId, 2);
    InstallClipboardAccess();
    // A paste the clipboard's cells cannot make says why.
    RynSetPasteMessageHook([](int32_t messageId) {
        if (CKepApp* app = KepGetApp())
            app->ShowMessage(messageId, {}, kKepMbOk | kKepMbIconExclamation);
    });
    // The undo menu's texts name bars or measures as the options say.
    RynSetUndoPlaceholderExpander([](const std::string& text) {
        const CRynApp* app = GetRynApp();
        return app != nullptr ? app->ExpandPlaceholders(text) : text;
    });
    // The song is made and the command line's file opened by the level below: the styles and
    // the chord and scale types must be in place before.
    if (CRynStyleManager* styles = styles_.get()) {
        CRynStyleManager::InstallAutostyleRenderer();
        // The song gets a plain pointer and the name check below captures the same one; ownership
        // stays with styles_.
        CRynSong::SetStyleManager(styles);
        CRynSong::SetStyleNameCheck(
            [styles](const std::string& name) { return styles->FindStyleName(name) != INT32_MIN; });
        // A style saved from here is listed at once, and the other instances rescan too.
        CRynSong::SetStyleSavedHandler([this] {
            RefreshStyles();
            BroadcastSettingsScope(kKepScopeMusic, false);
        });
    }
    // The chord types are passed first and the scale types second. The quiet lookup lets the
    // program start without a music store.
    if (CRynConfigManager* config = GetMusicConfig())
        CRynSong::SetApplicationFormulas(config->GetFormulaSettings(true), config->GetFormulaSettings(false));
    if (!CRynSoundApp::InitInstance(args))
        return false;
    ApplySongOptions();
    CRynPartIconSink::ColourSongIcons(*this);
    return true;
}

// The types of the open song take precedence over those in the settings. With neither a song nor a
// music store the result is null, so callers must test it.
CRynFormulaSettings* CRynApp::GetActiveFormulas(bool chords) const
{
    CVrxTraceScope trace(kFileId, 28);
    if (const CRynSong* song = GetCurrentSong())
        return &song->GetActiveFormulas(chords);
    return GetMusicConfig() != nullptr ? GetFormulaSettings(chords) : nullptr;
}

const CRynDefineDevice* CRynApp::FindInstrumentDefinition(const std::string& name) const
{
    CVrxTraceScope trace(kFileId, 29);
    if (!defines_)
        return nullptr;
    const int index = defines_->FindName(name);
    // INT32_MIN is the mark for a name that was not found. Such a name gets the default
    // definition, so null is returned only when there is no definition manager at all.
    return index == INT32_MIN ? &defines_->GetDefaultDefinition() : &defines_->GetDefinition(index);
}

const CRynDefineDevice* CRynApp::GetOutputDefinition(bool drums) const
{
    CVrxTraceScope trace(kFileId, 30);
    const CRynMidiSettings* midi = GetMusicConfig() != nullptr ? GetMidiSettings() : nullptr;
    // Without MIDI settings the search runs with an empty name instead of stopping, so here too
    // null means only that the definition manager is absent.
    return FindInstrumentDefinition(midi != nullptr ? midi->GetDefinitionName(drums) : std::string());
}

// A position in the result is not an index of the manager. If definitions 0 and 2 are melodic and
// 1 is for drums, asking for the melodic ones gives two names, the second of which is definition
// 2. Look a chosen entry up by its name.
int CRynApp::ListInstrumentDefinitions(std::vector<std::string>& names, bool drums) const
{
    CVrxTraceScope trace(kFileId, 31);
    names.clear();
    if (defines_) {
        for (int i = 0; i < defines_->GetCount(); ++i) {
            if (defines_->IsDrumDefinition(i) == drums)
                names.push_back(defines_->GetName(i));
        }
    }
    return static_cast<int>(names.size());
}

uint8_t CRynApp::GetPartCentrePitch(uint16_t trackId) const
{
    CVrxTraceScope trace(kFileId, 32);
    const CRynSong* song = GetCurrentSong();
    // 128 lies just above the highest MIDI pitch, 127, so it cannot be mistaken for a real centre
    // when no song is open.
    return song != nullptr ? song->GetSongSettings().GetPartCentrePitch(trackId) : 128;
}

uint32_t CRynApp::GetCopyFormulaLabel(bool scale, bool image)
{
    CVrxTraceScope trace(kFileId, 33);
    // The image label wins over the other two, so the scale flag does not matter when an image is
    // copied.
    return image ? 5398 : scale ? 10612 : 10613;
}

void CRynApp::CopyFormulaToClipboard(bool scale, uint32_t pattern) const
{
    CVrxTraceScope trace(kFileId, 34);
    // The lookup takes a chord flag, hence the negation. The type is found by the pattern's mask
    // alone, and the root is used only when the text is written. An unknown pattern returns before
    // the clipboard is touched, which keeps its contents.
    const CRynFormulaSettings* types = GetActiveFormulas(!scale);
    const CRynFormula* type = types != nullptr ? types->FindById(RynGetPatternMask(pattern)) : nullptr;
    if (type == nullptr)
        return;
    VrxSetClipboardText(type->WriteClipboardText(static_cast<int>(RynGetPatternRoot(pattern))),
        scale ? KepScaleClipboardFormat() : KepChordClipboardFormat());
}

// Each output pointer may be null if the caller does not need that value. Without a song the
// result is false and none of the outputs is written.
bool CRynApp::GetSongCaption(std::string* text, bool* isProtected, bool* published) const
{
    CVrxTraceScope trace(kFileId, 35);
    const CRynSong* song = GetCurrentSong();
    if (song == nullptr)
        return false;
    if (text != nullptr)
        *text = song->GetDisplayName(song->GetCredits().GetTitle());
    if (isProtected != nullptr)
        *isProtected = song->GetSongSettings().protectionFlags != 0;
    if (published != nullptr)
        *published = song->GetSongSettings().publisher != 0;
    return true;
}

void CRynApp::SetSegmentView(uint16_t trackId, const RynSegmentView* view)
{
    CVrxTraceScope trace(kFileId, 36);
    // Stored first and announced afterwards, so that whoever handles the notice finds the new
    // view. Without a music store there is nothing to announce. SetSegmentDefinition works the
    // same way.
    if (CRynConfigManager* config = GetMusicConfig()) {
        config->SetSegmentView(trackId, view);
        PostAppCommand(kNoticeSegmentView, false);
    }
}

void CRynApp::SetSegmentDefinition(uint16_t trackId, const CKepEventKernel* definition)
{
    CVrxTraceScope trace(kFileId, 37);
    if (CRynConfigManager* config = GetMusicConfig()) {
        config->SetSegmentDefinition(trackId, definition);
        PostAppCommand(kNoticeSegmentDefinition, false);
    }
}

void CRynApp::ApplySongOptions()
{
    CVrxTraceScope trace(kFileId, 3);
    CRynConfigManager* config = GetMusicConfig();
    const CKepGeneralSettings* general = config != nullptr ? config->GetGeneralSettings() : nullptr;
    if (general == nullptr)
        return;
    // The flats mask belongs to the song class, not to one song, so it is set even when no song is
    // open. An option that is not stored leaves the present value alone, here and for the undo
    // depth.
    if (general->IsItem(kItemFlats))
        CRynSong::SetFlatsMask(static_cast<uint16_t>(general->GetItem(kItemFlats)));
    if (CRynSong* song = GetCurrentSong()) {
        if (general->IsItem(kItemUndoDepth))
            song->SetUndoDepth(general->GetItem(kItemUndoDepth));
        // Runs whether or not an undo depth is stored, so that the song takes up changed chord and
        // scale types.
        song->UpdateFormulaSets();
    }
}

void CRynApp::RefreshStyles()
{
    CVrxTraceScope trace(kFileId, 4);
    if (!styles_)
        return;
    // The styles are reread before the song renders again, otherwise the new renderings would
    // still come from the old styles.
    styles_->Refresh();
    if (CRynSong* song = GetCurrentSong())
        song->RefreshRenderings();
}

bool CRynApp::ReloadSettingsScope(uint32_t scope)
{
    CVrxTraceScope trace(kFileId, 38);
    // The base class reloads first and its answer is returned unchanged; the styles are refreshed
    // even if that answer is false.
    const bool reloaded = CRynSoundApp::ReloadSettingsScope(scope);
    if (scope == kKepScopeMusic)
        RefreshStyles();
    return reloaded;
}

std::string CRynApp::ExpandPlaceholders(const std::string& text) const
{
    CVrxTraceScope trace(kFileId, 39);
    std::string expanded = CRynSoundApp::ExpandPlaceholders(text);
    const CRynConfigManager* config = GetMusicConfig();
    // Most work is skipped when no '#' is left after the base class has expanded its own
    // placeholders.
    if (config == nullptr || expanded.find('#') == std::string::npos)
        return expanded;
    const CKepGeneralSettings* general = config->GetGeneralSettings();
    const bool bar = general != nullptr && general->IsItem(kItemBarTerm) && general->GetItem(kItemBarTerm) != 0;
    const std::string terms = KepLoadString(kBarTermsString);
    const size_t split = terms.find('|');
    // The resource holds two words split by '|', the second for a nonzero option. With
    // "measure|bar" the option 1 gives "bar", and 0 or a missing option gives "measure". Without a
    // '|' the whole text serves as the first word and the second is empty.
    std::string term = bar ? (split == std::string::npos ? std::string() : terms.substr(split + 1)) : terms.substr(0, split);
    std::string capital = term;
    if (!capital.empty())
        capital[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(capital[0])));
    const auto replaceAll = [&expanded](const std::string& from, const std::string& to) {
        // The search goes on behind the inserted text, so a term that itself contained the
        // placeholder could not make the loop run forever.
        for (size_t at = expanded.find(from); at != std::string::npos; at = expanded.find(from, at + to.size()))
            expanded.replace(at, from.size(), to);
    };
    replaceAll("#bar#", term);
    replaceAll("#Bar#", capital);
    return expanded;
}

bool CRynApp::OnHelpMenuCommand(int id)
{
    CVrxTraceScope trace(kFileId, 40);
    // Deactivation arrives as a command and is handled here, before the base class can see it.
    if (id == kKepCmdAppDeactivated) {
        OnActivateApp(false);
        return true;
    }
    return CRynSoundApp::OnHelpMenuCommand(id);
}

bool CRynApp::OpenDocumentFile(const std::string& path)
{
    CVrxTraceScope trace(kFileId, 41);
    // Handled whatever happens: the recent-file list keeps its entry.
    if (GetDocument() == nullptr)
        return true;
    // A running stream is only cancelled and the file is not opened; it has to be asked for again.
    // The result is still true, for the reason given above.
    if (IsStreamActive(false)) {
        CancelStream();
        return true;
    }
    CRynSoundApp::OpenDocumentFile(path);
    return true;
}

// Sorts messages for the main window. 0x140A to 0x140D go to the stream sink and 0x1410 to the
// input sink, both ahead of the test for a view, so they arrive even when there is none. If the
// sink is missing, such a message goes on to the view like any other: 0x140B without a stream sink
// ends in the view's WindowProc. Other windows, and a main window without a view, are left to the
// base class.
int64_t CRynApp::SendToWindow(KepWindow window, uint32_t message, uint64_t first, int64_t second)
{
    CVrxTraceScope trace(kFileId, 42);
    CKepFrame* frame = GetFrame();
    CKepView* view = frame != nullptr ? frame->GetView() : nullptr;
    if (streamSink_ != nullptr && window != 0 && window == GetMainWindowHandle() && message >= 0x140A && message <= 0x140D)
        return streamSink_->WindowProc(message, static_cast<WPARAM>(first), static_cast<LPARAM>(second));
    if (inputSink_ != nullptr && window != 0 && window == GetMainWindowHandle() && message == 0x1410)
        return inputSink_->WindowProc(message, static_cast<WPARAM>(first), static_cast<LPARAM>(second));
    // Zero is tested on its own because the main window's handle may be zero too, and the two
    // would then compare equal.
    if (window == 0 || window != GetMainWindowHandle() || view == nullptr)
        return CRynSoundApp::SendToWindow(window, message, first, second);
    return view->WindowProc(message, static_cast<WPARAM>(first), static_cast<LPARAM>(second));
}

void CRynApp::ShowWelcome()
{
    CVrxTraceScope trace(kFileId, 43);
    ShowWelcome(0);
}

bool CRynApp::OpenWelcome(int value)
{
    CVrxTraceScope trace(kFileId, 44);
    auto* dialog = new CRynWelcomeDlg(value != 0, GetFrame());
    // The dialog deletes itself once closed, so no pointer to it may be kept beyond the handler
    // below.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With the dialog as context the connection ends with it. Its result, command and check box
    // are read while it still exists.
    QObject::connect(dialog, &QDialog::finished, dialog, [this, dialog](int) {
        // The keys go back to the main window, not to a window of the program's own that
        // stood beside it, such as the help opened at start-up.
        if (QWidget* frame = dialog->parentWidget(); frame != nullptr && frame->isVisible())
            frame->activateWindow();
        EndWelcome(dialog->GetResult() == kKepIdOk, dialog->GetCommand(), dialog->GetShowAtStartup());
    });
    if (!dialog->Create()) {
        // A dialog that was never shown is never closed either, so it must be deleted by hand.
        delete dialog;
        return false;
    }
    // Modal to the main window while it waits for the user, without a nested event loop; a
    // window of its own, such as the help opened at start-up, still takes input.
    dialog->hide();
    // Qt applies a change of modality only to a hidden window, hence the hide before and the show
    // after. Without a parent there is no window to block, so the whole application is blocked
    // instead.
    dialog->setWindowModality(dialog->parentWidget() != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->show();
    // Painted before the start-up work that follows holds the event loop, which would leave it
    // an empty black window meanwhile.
    KepPaintNow(*dialog);
    // True means that the dialog is open, not that it has been answered; the answer comes later
    // through EndWelcome.
    return true;
}

void CRynApp::ShowWelcome(int value)
{
    CVrxTraceScope trace(kFileId, 5);
    CRynConfigManager* config = GetMusicConfig();
    const CKepGeneralSettings* general = config != nullptr ? config->GetGeneralSettings() : nullptr;
    // Missing settings count as a welcome switched off.
    if (general == nullptr || general->GetItem(kItemWelcome) == 0)
        return;
    // The menus and bars behind the box show what can be done when it closes.
    KepRefreshCommandStates();
    OpenWelcome(value);
}

void CRynApp::EndWelcome(bool chosen, int command, bool showAtStartup)
{
    CVrxTraceScope trace(kFileId, 6);
    if (chosen && command != 0) {
        // The download command first brings up the network zone and is then posted like any other
        // choice. A command of 0 means that nothing was picked.
        if (command == kCmdNetworkDownload)
            ShowNetworkZone();
        PostAppCommand(command, true);
    }
    // Applies to a cancelled dialog as well: clearing the check box stores 0, and ShowWelcome then
    // returns early next time. A box left ticked writes nothing.
    if (!showAtStartup) {
        if (CRynConfigManager* config = GetMusicConfig())
            config->SetGeneralItem(kItemWelcome, 0);
    }
}
