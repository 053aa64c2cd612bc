// The packaged copy of a song, protection removal and taking an imported song.
#include "music/document/RynSong.h"
#include "music/document/RynProtectionPassword.h"

#include "common/VrxTraceScope.h"
#include "framework/foundation/KepArchive.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSectionArray.h"
#include "music/notation/RynStaffSettings.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoManager.h"
#include "music/theory/RynFormulaSettings.h"
#include "common/VrxProduct.h"
#include "platform/crypto/PasswordHash.h"

namespace {

constexpr uint16_t kFileId = 2065;
constexpr uint16_t kVelocityOperation = 2;
// One value shared by all songs in the process, read by WriteToMemory when it flattens the
// sections.
uint16_t g_flatsMask = 0x10A0;

} // namespace

void CRynSong::SetFlatsMask(uint16_t mask)
{
    CVrxTraceScope trace(kFileId, 6);
    g_flatsMask = mask;
}

// Builds the package from copies of the settings, credits and sections, so flattening, detaching
// styles and adding protection leave the open song as it was. Staff settings and formula sets need
// no change and are written straight from the song.
bool CRynSong::WriteToMemory(CPlatformFile& file, const RynPackageOptions& options)
{
    CVrxTraceScope trace(kFileId, 1);
    std::unique_ptr<CKepSettings> settingsBase = m_songSettings->CreateCopy();
    auto* settings = dynamic_cast<CRynSongSettings*>(settingsBase.get());
    if (!settings)
        return false;
    CRynCreditSettings credits;
    credits.Init(0, 0);
    credits.CopyFrom(*m_credits, true);
    CRynSectionArray sections(m_refex.get(), nullptr);
    sections.CopyFrom(*m_sections);

    RynAdjustStats stats;
    // Measured over the whole song before any section is flattened, so that all sections are
    // adjusted against the same highest and lowest values.
    if (options.optimizeVelocities)
        m_sections->GetSongStatistics(stats, kVelocityOperation, 0);
    for (int i = 0; i < sections.GetCount(); ++i) {
        sections.GetAt(i)->FlattenAll(options.detachStyles, options.joinSegments, options.fixNoteNames ? 1 : 0, g_flatsMask,
            options.optimizeVelocities, stats.highest, stats.lowest);
    }
    // The title given in the options wins, then the one in the credits, and the document title
    // fills in only when both are empty.
    if (!options.title.empty())
        credits.SetTitle(options.title);
    else if (credits.GetTitle().empty())
        credits.SetTitle(GetTitle());
    if (options.detachStyles) {
        std::vector<uint16_t> changed;
        settings->AssignStyle({}, true, changed);
    }
    // A song that is already protected or published keeps its own values, its password only
    // as a check.
    RynHashPlainPassword(settings->protectionPassword);
    // Values from the options are taken only by a song without protection. One with flags 1 stays
    // at 1 even if the options ask for 3, and its password stays too.
    if (settings->protectionFlags == 0) {
        settings->protectionFlags = options.protectionFlags;
        settings->protectionPassword = options.password.empty() ? std::string() : PasswordHashCreate(options.password);
    }
    if (settings->publisher == 0)
        settings->publisher = options.publisher;

    CKepArchive archive(VrxGetArchiveSignature());
    // Must follow the protection step, because the last argument reflects the final flags and
    // ReadArchive rejects a file whose mark and flags differ.
    archive.SetHeader(settings->isStyle ? "vry" : "vrs", 0, VrxGetBuildWord(),
        VrxGetProductName(VrxGetProductCode(), false) + " " + VrxFormatVersion(VrxGetBuildWord()), m_credits->GetAuthorLine(),
        settings->protectionFlags != 0 ? 1 : 0);
    KepStringMap map;
    // Names and order have to match kChunkNames in the song file code, or ReadArchive will not
    // find the chunks.
    const std::pair<const char*, const CKepSettings*> parts[] = {{"Song", settings}, {"Credits", &credits},
        {"Staff", m_staffSettings.get()}, {"Chords", m_songChords.get()}, {"Scales", m_songScales.get()}};
    for (const auto& [name, part] : parts) {
        part->WriteToMap(map);
        archive.AddSection(name, map);
    }
    for (int i = 0; i < sections.GetCount(); ++i)
        sections.WriteChunks(i, archive);
    return archive.Write(file);
}

// Clears flags, password and publisher together. The settings are recorded as a whole beforehand,
// so undo brings all three back.
void CRynSong::RemoveProtection()
{
    CVrxTraceScope trace(kFileId, 2);
    m_undo->RecordSongSettings(m_songSettings.get());
    m_songSettings->protectionFlags = 0;
    m_songSettings->protectionPassword.clear();
    m_songSettings->publisher = 0;
    SendNotice(kRynNoticeSongStructure);
    SendNotice(kRynNoticeCredits);
    SetModifiedFlag(true);
}

// Replaces the document with one imported section and its settings. If the base class declines to
// start a new document, nothing of the import is copied.
bool CRynSong::ApplyImport(const CRynSection& section, const CRynSongSettings& settings, std::string_view title,
    std::string_view copyright, std::string_view comments)
{
    CVrxTraceScope trace(kFileId, 3);
    if (!CKepDoc::OnNewDocument())
        return false;
    m_songSettings->CopyFrom(settings, false);
    // The section list is rebuilt from the imported settings first, since the section contents
    // need an entry to go into. Only the first entry is filled.
    m_sections->Rebuild(*m_songSettings);
    if (m_sections->GetCount() > 0)
        m_sections->GetAt(0)->CopyFrom(section);
    m_credits->SetImportedCredits(title, copyright, comments);
    UpdateFormulaSets();
    SetModifiedFlag(true);
    SendNotice(kRynNoticeContentsReplaced);
    return true;
}

// Converts between song and style when the chosen extension asks for the other kind, then leaves
// the writing to the base class. Turning a song into a style is confirmed first if the document is
// interactive, and a refusal returns false with nothing converted or written.
bool CRynSong::WriteToFile(CPlatformFile& file, std::string_view path, std::string_view extension)
{
    CVrxTraceScope trace(kFileId, 4);
    std::string type(extension);
    // Accepts the extension with or without its dot, so ".vry" and "vry" compare alike.
    if (!type.empty() && type.front() == '.')
        type.erase(0, 1);
    if (!IsStyle() && type == "vry") {
        if (IsInteractive() && Message(kRynMsgConvertToStyle, {}, kKepMbYesNo | kKepMbIconQuestion) != kKepIdYes)
            return false;
        ConvertSongStyle(true);
    } else if (IsStyle() && type == "vrs") {
        ConvertSongStyle(false);
    }
    // Brings the formula sets up to date before they are written, as ReadArchive refuses a file
    // whose sections use a type missing from them.
    UpdateFormulaSets();
    // Save As tells the new title once the document holds its new path.
    return CKepDoc::WriteToFile(file, path, extension);
}

// Changes the kind of the document in place. The undo history is dropped and nothing is recorded,
// so the step cannot be undone. Going to a style also clears fill modes, substyles and the
// assigned style; going back to a song changes only the flag.
void CRynSong::ConvertSongStyle(bool toStyle)
{
    CVrxTraceScope trace(kFileId, 5);
    m_undo->Clear();
    if (toStyle) {
        for (int i = 0; i < m_sections->GetCount(); ++i) {
            CRynSection* section = m_sections->GetAt(i);
            section->SetFillMode(section->GetWholeRange(false), RynFillMode::kClear);
            section->ClearSubstyles();
        }
        std::vector<uint16_t> changed;
        m_songSettings->AssignStyle({}, true, changed);
    }
    m_songSettings->isStyle = toStyle;
    // Comes last, so the sections are refreshed with both the new kind and the cleared style in
    // the settings.
    RefreshAllSections();
}
