/*
 * Ties a song's settings, credits, staff settings, sections and undo manager together into one
 * document. The refex works on the active chord and scale sets, which UpdateFormulaSets derives
 * from the song's own sets, the spare sets and the application's sets. Saving goes through the
 * protection check and the style check before the base class writes the file, and opening ends
 * with messages to the user. The application's formulas, the style manager and the style callbacks
 * are globals shared by all songs; the constructor hands the style manager to the refex, so it has
 * to be installed before a song is made.
 */
#include "music/document/RynSong.h"

#include "common/VrxFormat.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/document/KepCommandRefresh.h"
#include "framework/foundation/KepValueMap.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSectionArray.h"
#include "music/events/RynSongParts.h"
#include "music/notation/RynStaffSettings.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoManager.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynStandardFormulas.h"
#include "platform/crypto/PasswordHash.h"
#include "platform/resources/KepResources.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr uint16_t kFileId = 2062;
constexpr uint16_t kChordWorkingSet = 3;
constexpr uint16_t kScaleWorkingSet = 2;
constexpr uint32_t kSongFileType = 10309;
constexpr uint32_t kStyleFileType = 10415;
constexpr uint32_t kStyleDisplayName = 10416;
constexpr int kMsgProtected = 10590;
constexpr int kMsgProtectedDetails = 10591;
constexpr int kMsgUnknownEvents = 10521;
constexpr uint16_t kMuteBit = 0x8000;

// These pointers are borrowed, not copied: whoever installs a set must keep it alive until another
// one, or null, replaces it.
const CRynFormulaSettings* g_applicationChords = nullptr;
const CRynFormulaSettings* g_applicationScales = nullptr;
CRynStyleManager* g_styleManager = nullptr;
CRynSong::StyleNameCheck g_styleNameCheck;
CRynSong::StyleSaved g_styleSaved;
constexpr int kMsgUnknownStyles = 10281;

// The standard types stand in for the application's sets until it installs its own.
const CRynFormulaSettings& ApplicationFormulas(bool chords)
{
    CVrxTraceScope trace(kFileId, 8);
    if (chords && g_applicationChords)
        return *g_applicationChords;
    if (!chords && g_applicationScales)
        return *g_applicationScales;
    // Chords and scales fall back separately, so installing only one set leaves the other on the
    // standard types. The standard sets are built once, on the first call that needs either of
    // them, and then live until the program ends.
    static const auto standard = [](uint16_t kind) {
        RynSetStandardFormulaTables(RYN_STANDARD_CHORD_COUNT, g_rynStandardChords, RYN_STANDARD_SCALE_COUNT,
            g_rynStandardScales);
        auto set = std::make_unique<CRynFormulaSettings>();
        set->Init(kind, 0);
        return set;
    };
    static const std::unique_ptr<CRynFormulaSettings> chordSet = standard(1);
    static const std::unique_ptr<CRynFormulaSettings> scaleSet = standard(0);
    return chords ? *chordSet : *scaleSet;
}

// Picks one part of a resource text divided by "|", counted from 0. An index past the last part
// gives an empty string.
std::string Field(uint32_t id, size_t n)
{
    CVrxTraceScope trace(kFileId, 9);
    std::vector<std::string> fields;
    VrxSplitText(fields, KepLoadString(id), "|");
    return n < fields.size() ? fields[n] : std::string();
}

std::unique_ptr<CRynFormulaSettings> NewFormulaSet(uint16_t kind)
{
    CVrxTraceScope trace(kFileId, 10);
    auto set = std::make_unique<CRynFormulaSettings>();
    set->Init(kind, 0);
    return set;
}

// Makes an object through its settings class and checks that it really is a T. On a mismatch the
// first pointer still owns the object and destroys it, and the caller gets null.
template <class T>
std::unique_ptr<T> Create(const KepSettingsClass& settingsClass)
{
    CVrxTraceScope trace(kFileId, 6);
    std::unique_ptr<CKepSettings> created = settingsClass.create();
    T* typed = dynamic_cast<T*>(created.get());
    if (!typed) {
        AssertFail(46);
        return nullptr;
    }
    // Ownership is given up only after the cast has succeeded, so exactly one pointer deletes the
    // object.
    created.release();
    return std::unique_ptr<T>(typed);
}

} // namespace

// Songs that already exist keep their active sets until their next UpdateFormulaSets.
void CRynSong::SetApplicationFormulas(const CRynFormulaSettings* chords, const CRynFormulaSettings* scales)
{
    CVrxTraceScope trace(kFileId, 11);
    g_applicationChords = chords;
    g_applicationScales = scales;
}

void CRynSong::SetStyleManager(CRynStyleManager* manager)
{
    CVrxTraceScope trace(kFileId, 12);
    g_styleManager = manager;
}

void CRynSong::SetStyleNameCheck(StyleNameCheck check)
{
    CVrxTraceScope trace(kFileId, 13);
    g_styleNameCheck = std::move(check);
}

void CRynSong::SetStyleSavedHandler(StyleSaved handler)
{
    CVrxTraceScope trace(kFileId, 14);
    g_styleSaved = std::move(handler);
}

// The order matters: the settings must be ready before Rebuild reads them, and the refex and undo
// manager must exist before the sections that borrow them. UpdateFormulaSets comes last because it
// collects the chords and scales used in the sections.
CRynSong::CRynSong(bool interactive, const KepSettingsClass& songSettingsClass, const KepSettingsClass& staffSettingsClass,
                   const RynRefexClass& refexClass)
    : CKepDoc(interactive)
    , m_songSettingsClass(songSettingsClass)
    , m_staffSettingsClass(staffSettingsClass)
    , m_refexClass(refexClass)
{
    CVrxTraceScope trace(kFileId, 1);
    m_songSettings = Create<CRynSongSettings>(songSettingsClass);
    m_songSettings->Init(0, 0);
    m_credits = std::make_unique<CRynCreditSettings>();
    m_credits->Init(0, 0);
    m_staffSettings = Create<CRynStaffSettings>(staffSettingsClass);
    m_staffSettings->Init(1, 0);
    m_songChords = NewFormulaSet(kChordWorkingSet);
    m_songScales = NewFormulaSet(kScaleWorkingSet);
    m_activeChords = NewFormulaSet(kChordWorkingSet);
    m_activeScales = NewFormulaSet(kScaleWorkingSet);
    m_spareChords = NewFormulaSet(kChordWorkingSet);
    m_spareScales = NewFormulaSet(kScaleWorkingSet);
    m_refex = refexClass.create();
    m_refex->SetStyleManager(g_styleManager);
    // The refex keeps working with these two objects, so later updates change their content in
    // place and never replace the objects. Kind 1 is chords and kind 3 scales.
    m_refex->SetFormulaSet(1, m_activeChords.get());
    m_refex->SetFormulaSet(3, m_activeScales.get());
    m_undo = std::make_unique<CRynUndoManager>();
    m_sections = std::make_unique<CRynSectionArray>(m_refex.get(), m_undo.get());
    m_sections->Rebuild(*m_songSettings);
    UpdateFormulaSets();
}

CRynSong::~CRynSong()
{
    CVrxTraceScope trace(kFileId, 15);
    // Sections borrow the refex and the formula sets: they go first.
    m_sections.reset();
}

bool CRynSong::IsStyle() const
{
    CVrxTraceScope trace(kFileId, 16);
    return m_songSettings->isStyle;
}

bool CRynSong::IsProtected() const
{
    CVrxTraceScope trace(kFileId, 17);
    return m_songSettings->protectionFlags != 0;
}

bool CRynSong::IsPublished() const
{
    CVrxTraceScope trace(kFileId, 18);
    return m_songSettings->publisher != 0;
}

CRynSection* CRynSong::FindSection(uint16_t sectionId) const
{
    CVrxTraceScope trace(kFileId, 19);
    return m_sections->FindSection(sectionId);
}

// An unknown part id is an internal fault and counts as not muted.
bool CRynSong::IsPartMuted(uint16_t partId) const
{
    CVrxTraceScope trace(kFileId, 7);
    const RynPartRecord* part = m_songSettings->GetParts().Lookup(partId);
    if (!part) {
        AssertFail(889);
        return false;
    }
    return (part->stateFlags & kMuteBit) != 0;
}

// The depth is also remembered here, because DeleteContents sets the limit again after clearing
// the undo manager.
void CRynSong::SetUndoDepth(int32_t depth)
{
    CVrxTraceScope trace(kFileId, 20);
    m_undoDepth = depth;
    m_undo->SetLimit(depth);
}

std::string CRynSong::KindWord() const
{
    CVrxTraceScope trace(kFileId, 21);
    std::string word = Field(IsStyle() ? kStyleFileType : kSongFileType, 1);
    // The cast to unsigned char is needed because tolower is undefined for negative values.
    for (char& c : word)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

// Without a user or a document host nothing is sent, so callers need not check for either.
void CRynSong::SendNotice(int notice, bool post) const
{
    CVrxTraceScope trace(kFileId, 22);
    if (!IsInteractive())
        return;
    if (CKepDocHost* host = KepGetDocHost())
        host->SendAppCommand(notice, post);
}

// The mask holds the protections that concern the caller's operation: with flags 5 and mask 4 only
// flag 4 blocks. A document that is not interactive is let through, as nobody could answer a
// message. The message names just the first blocking flag that has a name. Yes opens the
// protection command, but the answer is still false, so the caller must give up the operation.
bool CRynSong::CheckEditAllowed(uint32_t mask, bool offerDetails)
{
    CVrxTraceScope trace(kFileId, 2);
    const uint32_t blocked = m_songSettings->protectionFlags & mask;
    if (blocked == 0 || !IsInteractive())
        return true;
    std::string name;
    for (int i = 0; i < RynProtectionFlagCount && name.empty(); ++i) {
        if ((blocked & RynProtectionFlag(i)) != 0)
            name = RynProtectionFlagName(RynProtectionFlag(i));
    }
    const int answer = Message(offerDetails ? kMsgProtectedDetails : kMsgProtected, {KindWord(), name},
        (offerDetails ? kKepMbYesNo : kKepMbOk) | kKepMbIconProtection);
    if (offerDetails && answer == kKepIdYes)
        SendNotice(kRynCommandSongProtection, true);
    return false;
}

bool CRynSong::CheckProtectionPassword(std::string_view password) const
{
    CVrxTraceScope trace(kFileId, 23);
    return PasswordHashVerify(m_songSettings->protectionPassword, password);
}

// Brings the chord or the scale sets in line with what the sections use. It collects the ids from
// all sections, merges the spare set into the song's set and rebuilds that set for these ids. The
// active set then becomes the song's set with the spare and application formulas merged in, so it
// offers more than the song itself uses.
void CRynSong::UpdateFormulaSet(bool chords, bool& ok)
{
    CVrxTraceScope trace(kFileId, 24);
    CRynFormulaSettings& song = chords ? *m_songChords : *m_songScales;
    CRynFormulaSettings& spare = chords ? *m_spareChords : *m_spareScales;
    CRynFormulaSettings& active = chords ? *m_activeChords : *m_activeScales;
    const CRynFormulaSettings& application = ApplicationFormulas(chords);
    CKepValueMap used;
    for (int i = 0; i < m_sections->GetCount(); ++i)
        m_sections->GetAt(i)->CollectHarmonyMasks(used, !chords);
    std::vector<uint32_t> ids;
    for (int i = 0; i < used.GetCount(); ++i)
        ids.push_back(used.GetKeyAt(i));
    song.Merge(&spare, nullptr);
    // Once a rebuild has failed, a later call with the same flag skips its own rebuild but still
    // refreshes its active set.
    if (ok)
        ok = song.RebuildForSong(ids, application, spare);
    active.CopyFrom(song, false);
    active.Merge(&spare, &application);
}

bool CRynSong::UpdateFormulaSets()
{
    CVrxTraceScope trace(kFileId, 3);
    bool ok = true;
    UpdateFormulaSet(true, ok);
    UpdateFormulaSet(false, ok);
    return ok;
}

// Outside a recording this does nothing. The record holds the song's set and the spare set merged,
// since a formula may sit in either.
void CRynSong::RecordFormulaSet(bool chords)
{
    CVrxTraceScope trace(kFileId, 25);
    if (!m_undo->IsRecording())
        return;
    CRynFormulaSettings whole;
    whole.CopyFrom(chords ? *m_songChords : *m_songScales, true);
    whole.Merge(chords ? m_spareChords.get() : m_spareScales.get(), nullptr);
    m_undo->RecordFormulas(chords, &whole);
}

// Null leaves that kind's set alone. The final update is needed to carry the added formulas into
// the active sets.
void CRynSong::SetSongFormulas(const CRynFormulaSettings* chords, const CRynFormulaSettings* scales)
{
    CVrxTraceScope trace(kFileId, 26);
    if (chords)
        m_songChords->AddMissing(chords, m_activeChords.get());
    if (scales)
        m_songScales->AddMissing(scales, m_activeScales.get());
    UpdateFormulaSets();
}

// Suspending and resuming at once serves to trigger each section's update. Afterwards updates are
// on in every section, even if one was suspended before.
void CRynSong::RefreshRenderings()
{
    CVrxTraceScope trace(kFileId, 27);
    for (int i = 0; i < m_sections->GetCount(); ++i) {
        CRynSection* section = m_sections->GetAt(i);
        section->SetSuspendUpdates(true);
        section->SetSuspendUpdates(false);
    }
    SendNotice(kRynNoticeRenderings);
}

bool CRynSong::OnNewDocument()
{
    CVrxTraceScope trace(kFileId, 28);
    if (!CKepDoc::OnNewDocument())
        return false;
    // The year is set after the base call because DeleteContents resets the credits and would wipe
    // it.
    m_credits->SetCopyrightYear();
    // The views showed the emptied song already: they take the new copyright line now.
    SendNotice(kRynNoticeCredits);
    return true;
}

bool CRynSong::OnOpenDocument(std::string_view path)
{
    CVrxTraceScope trace(kFileId, 29);
    if (!CKepDoc::OnOpenDocument(path))
        return false;
    PostOpenReport();
    return true;
}

bool CRynSong::OpenFromFile(CPlatformFile& file, std::string_view name)
{
    CVrxTraceScope trace(kFileId, 30);
    if (!CKepDoc::OpenFromFile(file, name))
        return false;
    PostOpenReport();
    return true;
}

// Shows up to three messages in a fixed order: events of unknown kinds, unknown styles, and the
// song's comments if they are marked to be shown. It runs only after a successful load.
void CRynSong::PostOpenReport()
{
    CVrxTraceScope trace(kFileId, 4);
    if (!IsInteractive())
        return;
    // Each message finds the window's commands as the newly opened song leaves them.
    if (!m_loadReport.empty()) {
        KepRefreshCommandStates();
        Message(kMsgUnknownEvents, {KindWord(), m_loadReport}, kKepMbOk | kKepMbIconExclamation);
        // The report is cleared so that it appears once. The song counts as changed because it no
        // longer matches its file.
        m_loadReport.clear();
        SetModifiedFlag(true);
    }
    if (g_styleNameCheck) {
        std::vector<std::string> unknown;
        const CRynSongParts& parts = m_songSettings->GetParts();
        for (int i = 0; i < parts.GetCount(); ++i) {
            const std::string& name = parts.GetAt(i)->styleName;
            // Parts without a style are passed over and each unknown name is listed once, however
            // many parts use it.
            if (!name.empty() && !g_styleNameCheck(name) && std::find(unknown.begin(), unknown.end(), name) == unknown.end())
                unknown.push_back(name);
        }
        if (!unknown.empty()) {
            std::string list;
            for (const std::string& name : unknown)
                list += "- " + name + "\r\n";
            KepRefreshCommandStates();
            Message(kMsgUnknownStyles, {list}, kKepMbOk | kKepMbIconExclamation);
        }
    }
    if (m_credits->GetShowComments() && !m_credits->GetComments().empty()) {
        KepRefreshCommandStates();
        Message(0, {GetDisplayName(m_credits->GetTitle()) + "\n\n" + m_credits->GetComments()}, kKepMbOk | kKepMbIconInformation);
    }
}

// Each stage can stop the save, and the checks come first so that a refused save leaves the file
// untouched.
bool CRynSong::DoFileSave()
{
    CVrxTraceScope trace(kFileId, 31);
    if (!CheckEditAllowed(RYN_PROTECT_PREVENT_RESAVE, true))
        return false;
    // Without a path, Save As verifies the style as one not saved yet.
    if (!GetPath().empty() && !VerifyStyleBeforeSave(GetPath()))
        return false;
    if (!CKepDoc::DoFileSave())
        return false;
    AnnounceSavedStyle();
    return true;
}

bool CRynSong::DoSaveAs(std::string_view path)
{
    CVrxTraceScope trace(kFileId, 32);
    if (!CheckEditAllowed(RYN_PROTECT_PREVENT_RESAVE, true))
        return false;
    // Before the new name is asked for, the style is shown by the file it was last saved as.
    if (!VerifyStyleBeforeSave(path.empty() ? GetPath() : std::string(path)))
        return false;
    // A copy is needed here, as the base call below may change the path.
    const std::string previous = GetPath();
    if (!CKepDoc::DoSaveAs(path))
        return false;
    // Without a title of its own the song is shown by its file name: sent once the document
    // has the new name, so that whoever shows the title reads it.
    if (GetPath() != previous && m_credits->GetTitle().empty())
        SendNotice(kRynNoticeCredits);
    AnnounceSavedStyle();
    return true;
}

// Called once the file is in place, so that a rescan of the styles folder finds it.
void CRynSong::AnnounceSavedStyle() const
{
    CVrxTraceScope trace(kFileId, 33);
    if (IsStyle() && IsInteractive() && g_styleSaved)
        g_styleSaved();
}

// Sections carry their own changed flags, so one changed section is enough to make the whole song
// count as changed.
bool CRynSong::IsModified() const
{
    CVrxTraceScope trace(kFileId, 34);
    for (int i = 0; i < m_sections->GetCount(); ++i) {
        if (m_sections->GetAt(i)->IsModified())
            return true;
    }
    return CKepDoc::IsModified();
}

// Clearing has to reach every section, or IsModified would go on answering true. Setting marks
// only the document itself.
bool CRynSong::SetModifiedFlag(bool modified)
{
    CVrxTraceScope trace(kFileId, 35);
    if (!modified) {
        for (int i = 0; i < m_sections->GetCount(); ++i)
            m_sections->GetAt(i)->SetModified(false);
    }
    return CKepDoc::SetModifiedFlag(modified);
}

// A song that may not be saved again still asks before its changes are dropped: Yes then
// meets the protection message and keeps the song open, No discards the changes.
bool CRynSong::SaveModified()
{
    CVrxTraceScope trace(kFileId, 36);
    return CKepDoc::SaveModified();
}

std::string CRynSong::GetDefaultName() const
{
    CVrxTraceScope trace(kFileId, 37);
    return m_credits != nullptr ? m_credits->GetTitle() : std::string();
}

std::string CRynSong::GetDisplayName(std::string_view text) const
{
    CVrxTraceScope trace(kFileId, 38);
    const std::string name = CKepDoc::GetDisplayName(text);
    if (!IsStyle())
        return name;
    return VrxFormatText(KepLoadString(kStyleDisplayName), {name});
}

// Both file types are offered whatever the document is; only the type name depends on it.
std::vector<KepFileFilter> CRynSong::GetFileFilter(int& folderId, std::string& typeName, bool) const
{
    CVrxTraceScope trace(kFileId, 39);
    folderId = 0;
    typeName = Field(IsStyle() ? kStyleFileType : kSongFileType, 1);
    return {{static_cast<int>(kSongFileType), 0}, {static_cast<int>(kStyleFileType), 0}};
}

// The result, 0 for a song and 1 for a style, matches the order of the list in GetFileFilter.
int CRynSong::GetTypeNames(std::string& typeName, std::string& extension) const
{
    CVrxTraceScope trace(kFileId, 40);
    const uint32_t type = IsStyle() ? kStyleFileType : kSongFileType;
    typeName = Field(type, 1);
    extension = Field(type, 0);
    return IsStyle() ? 1 : 0;
}

// The settings are reset before Rebuild, which takes the section descriptors from them. The spare
// sets must be emptied along with the song's sets, because UpdateFormulaSets would otherwise merge
// the old formulas back in. That update runs last, when the sections already hold their new
// content.
void CRynSong::DeleteContents()
{
    CVrxTraceScope trace(kFileId, 5);
    CKepDoc::DeleteContents();
    m_undo->Clear();
    m_undo->SetLimit(m_undoDepth);
    m_songSettings->ResetDefaults();
    m_credits->ResetDefaults();
    m_staffSettings->ResetDefaults();
    m_sections->Rebuild(*m_songSettings);
    m_loadReport.clear();
    m_songChords->RemoveAll();
    m_songScales->RemoveAll();
    m_spareChords->RemoveAll();
    m_spareScales->RemoveAll();
    UpdateFormulaSets();
}

void CRynSong::OnDocumentReplaced()
{
    CVrxTraceScope trace(kFileId, 41);
    SendNotice(kRynNoticeContentsReplaced);
}

void CRynSong::WriteContents(CKepArchive& archive)
{
    CVrxTraceScope trace(kFileId, 42);
    WriteArchive(archive);
}

int CRynSong::ReadContents(CKepArchive& archive, int progressSpan)
{
    CVrxTraceScope trace(kFileId, 43);
    return ReadArchive(archive, progressSpan);
}
