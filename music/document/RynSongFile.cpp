// Song and style files: the header, the five fixed chunks and the section chunks.
#include "music/document/RynSong.h"
#include "music/document/RynProtectionPassword.h"

#include "common/VrxFormat.h"
#include "common/VrxProduct.h"
#include "common/VrxTraceScope.h"
#include "framework/foundation/KepArchive.h"
#include "framework/foundation/KepStatusProgress.h"
#include "framework/foundation/KepValueMap.h"
#include "music/basics/RynLoadProblem.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSectionArray.h"
#include "music/events/RynSongParts.h"
#include "music/notation/RynStaffSettings.h"
#include "music/song/RynSectionRefex.h"
#include "music/song/RynSongSettings.h"
#include "music/song/RynUndoManager.h"
#include "music/theory/RynFormulaSettings.h"
#include "platform/resources/KepResources.h"

namespace {

constexpr uint16_t kFileId = 2063;
constexpr uint32_t kReportLine = 10522;
constexpr uint32_t kUnknownTrack = 10428;
constexpr uint32_t kControlTrack = 10310;
// Both the write order and the read order of the fixed chunks. WriteArchive and ReadArchive index
// this table in step with their own arrays, so an entry can move only if all three change
// together, and files already written would no longer match.
constexpr const char* kChunkNames[] = {"Song", "Credits", "Staff", "Chords", "Scales"};

// Divides to the nearest integer, halves going up for the non-negative values used here, and gives
// 0 for a zero denominator. Rounded(88, 5) is (176 + 5) / 10, which is 18.
int32_t Rounded(int64_t numerator, int64_t denominator)
{
    CVrxTraceScope trace(kFileId, 3);
    return denominator == 0 ? 0 : static_cast<int32_t>((2 * numerator + denominator) / (2 * denominator));
}

std::string Creator()
{
    CVrxTraceScope trace(kFileId, 4);
    return VrxGetProductName(VrxGetProductCode(), false) + " " + VrxFormatVersion(VrxGetBuildWord());
}

// Checks that each chord or scale type collected from the sections can be found by id in the given
// set. Sections that use none pass. ReadArchive runs it once per set and turns a miss into problem
// 110.
bool UsesOnlyDefined(const CRynSectionArray& sections, const CRynFormulaSettings& set, bool chords)
{
    CVrxTraceScope trace(kFileId, 5);
    CKepValueMap used;
    for (int i = 0; i < sections.GetCount(); ++i)
        sections.GetAt(i)->CollectHarmonyMasks(used, !chords);
    for (int i = 0; i < used.GetCount(); ++i) {
        if (set.FindById(used.GetKeyAt(i)) == nullptr)
            return false;
    }
    return true;
}

} // namespace

// Writes the five fixed chunks and then the chunks of each section, the order ReadArchive demands.
void CRynSong::WriteArchive(CKepArchive& archive)
{
    CVrxTraceScope trace(kFileId, 1);
    // Has to run before the Song settings go into the map, since the archive stores the field as
    // it stands then. It works on the live settings, not on a copy.
    RynHashPlainPassword(m_songSettings->protectionPassword);
    // Type and encryption mark repeat what the Song chunk says. ReadArchive compares them and
    // refuses the file with problem 108 or 109 if they disagree.
    archive.SetHeader(IsStyle() ? "vry" : "vrs", 0, VrxGetBuildWord(), Creator(), m_credits->GetAuthorLine(),
        m_songSettings->protectionFlags != 0 ? 1 : 0);
    KepStringMap map;
    const CKepSettings* parts[] = {m_songSettings.get(), m_credits.get(), m_staffSettings.get(), m_songChords.get(),
        m_songScales.get()};
    for (size_t i = 0; i < std::size(parts); ++i) {
        parts[i]->WriteToMap(map);
        archive.AddSection(kChunkNames[i], map);
    }
    for (int i = 0; i < m_sections->GetCount(); ++i)
        m_sections->WriteChunks(i, archive);
}

// Accepts whatever count it is given. ReadArchive asks before creating the first section, and a
// false here would end the load with kKepArchiveBadLayout.
bool CRynSong::AcceptsSectionCount(int) const
{
    CVrxTraceScope trace(kFileId, 6);
    return true;
}

// Loads an archive and returns 0, or an error code with the present song still intact, apart from
// the load report, which is cleared early. It reads the fixed chunks, then the sections,
// cross-checks the result and only then replaces the contents. A nonzero progressStart turns on
// progress steps.
int CRynSong::ReadArchive(const CKepArchive& archive, int progressStart, bool optionalStaff)
{
    CVrxTraceScope trace(kFileId, 2);
    const std::string& type = archive.GetType();
    if (type != "vrs" && type != "vry")
        return kKepArchiveWrongType;
    const bool style = type == "vry";
    const bool encrypted = archive.GetEncrypt() != 0;
    RynRecordLoadProblem(-1, 0, 0, 0);
    CKepValueMap tally;
    m_loadReport.clear();

    // Everything is read into temporaries; the song changes only when all of it is good.
    std::unique_ptr<CKepSettings> songBase = m_songSettingsClass.create();
    auto* songSettings = dynamic_cast<CRynSongSettings*>(songBase.get());
    std::unique_ptr<CKepSettings> staffBase = m_staffSettingsClass.create();
    auto* staff = dynamic_cast<CRynStaffSettings*>(staffBase.get());
    if (!songSettings || !staff)
        return kKepArchiveBadLayout;
    songSettings->Init(0, 0);
    staff->Init(1, 0);
    CRynCreditSettings credits;
    credits.Init(0, 0);
    CRynFormulaSettings chords;
    chords.Init(3, 0);
    CRynFormulaSettings scales;
    scales.Init(2, 0);
    std::unique_ptr<CRynSectionRefex> refex = m_refexClass.create();
    refex->SetStyleManager(m_refex->GetStyleManager());
    // The reference object keeps pointers to these local sets. They are declared before it and
    // before the section array, so they are destroyed after both.
    refex->SetFormulaSet(1, &chords);
    refex->SetFormulaSet(3, &scales);
    CRynSectionArray sections(refex.get(), nullptr);

    CKepSettings* fixed[] = {songSettings, &credits, staff, &chords, &scales};
    // Index of the next unread chunk, advanced only when one is consumed. If an optional Staff
    // chunk is absent it stays at 2, and Chords is then looked for there.
    int chunk = 0;
    bool ok = true;
    for (size_t i = 0; i < std::size(fixed) && ok; ++i) {
        // Without its chunk the staff settings keep their defaults.
        if (fixed[i] == staff && optionalStaff
            && (chunk >= archive.GetSectionCount() || archive.GetSectionName(chunk) != kChunkNames[i]))
            continue;
        if (chunk >= archive.GetSectionCount() || archive.GetSectionName(chunk) != kChunkNames[i]) {
            // The problem number follows the table position, so a missing Song gives 101 and a
            // missing Scales 105. The call's result becomes ok, here and in the checks below.
            ok = RynRecordLoadProblem(101 + static_cast<int32_t>(i), -1, -1, 0xFFFF);
            break;
        }
        ok = fixed[i]->ReadFromMap(archive.GetSectionMap(chunk));
        ++chunk;
        // Only the first chunk holds parts. What is dropped is counted in tally, which becomes the
        // load report at the end.
        if (i == 0)
            songSettings->DropUnknownEvents(tally);
    }

    int32_t base = 0;
    if (ok && progressStart != 0) {
        // A fifth of the remaining progress goes to the fixed chunks. Starting at 12, the base is
        // 12 + 18 = 30.
        base = progressStart + Rounded(100 - progressStart, 5);
        KepStepStatusProgress(base);
    }
    const int described = ok ? songSettings->GetSections().GetCount() : 0;
    if (ok && !AcceptsSectionCount(described))
        return kKepArchiveBadLayout;
    int read = 0;
    // Stops at whichever ends first, the chunks or the sections described by the Song chunk. The
    // two checks after the loop tell the cases apart: chunks left over give 106, sections without
    // chunks 107.
    for (; ok && chunk < archive.GetSectionCount() && read < described; ++read) {
        CRynSection* section = sections.AddNew();
        section->SetSuspendUpdates(true);
        section->SetBatchMode(true);
        // Sets the new section up from the song settings before its chunks are read into it.
        sections.RefreshSection(read, *songSettings, 0, nullptr);
        int32_t low = 0;
        int32_t high = 0;
        if (progressStart != 0) {
            // Each section gets its own slice of the progress, and neighbours share a border. With
            // base 30 and three sections the slices are 30 to 53, 53 to 77 and 77 to 100.
            low = base + Rounded(static_cast<int64_t>(100 - base) * read, described);
            high = base + Rounded(static_cast<int64_t>(100 - base) * (read + 1), described);
        }
        ok = sections.ReadChunks(read, archive, chunk, tally, low, high);
    }
    if (ok && chunk != archive.GetSectionCount())
        ok = RynRecordLoadProblem(106, -1, -1, 0xFFFF);
    if (ok && read != described)
        ok = RynRecordLoadProblem(107, -1, -1, 0xFFFF);
    if (ok && songSettings->isStyle != style)
        ok = RynRecordLoadProblem(108, -1, -1, 0xFFFF);
    if (ok && (songSettings->protectionFlags != 0) != encrypted)
        ok = RynRecordLoadProblem(109, -1, -1, 0xFFFF);
    if (ok && !UsesOnlyDefined(sections, chords, true))
        ok = RynRecordLoadProblem(110, -1, -1, 1);
    if (ok && !UsesOnlyDefined(sections, scales, false))
        ok = RynRecordLoadProblem(110, -1, -1, 0);
    if (!ok)
        return kKepArchiveBadLayout;
    // A song saved with its parts out of the layout's order opens in it, tracks and all.
    if (songSettings->SortPartsByLayout()) {
        for (int i = 0; i < sections.GetCount(); ++i)
            sections.RefreshSection(i, *songSettings, KEP_NONE, nullptr);
    }

    // The point of no return: no failure is reported below, so any new check that can reject a
    // file belongs above this line.
    DeleteContents();
    RynHashPlainPassword(songSettings->protectionPassword);
    m_songSettings->CopyFrom(*songSettings, false);
    m_credits->CopyFrom(credits, false);
    m_staffSettings->CopyFrom(*staff, false);
    m_songChords->CopyFrom(chords, false);
    m_songScales->CopyFrom(scales, false);
    m_sections->TakeFrom(sections);
    // The put-aside types belong to the previous song and must be gone before UpdateFormulaSets
    // sorts the loaded sets.
    m_spareChords->RemoveAll();
    m_spareScales->RemoveAll();
    UpdateFormulaSets();
    // Ends the suspension begun when each section was created, now that the sections belong to the
    // song and its formula sets are settled.
    for (int i = 0; i < m_sections->GetCount(); ++i) {
        CRynSection* section = m_sections->GetAt(i);
        section->SetBatchMode(false);
        section->SetSuspendUpdates(false);
    }

    std::vector<uint32_t> ids;
    tally.GetSortedKeys(ids, true);
    // Adds one report line per track that lost events, with its name and count. Id 0 is the
    // control track, and an id with no part gets a general name. Lookup uses the song's own parts,
    // which are already the loaded ones.
    for (uint32_t id : ids) {
        std::string name;
        if (id == 0)
            name = KepLoadString(kControlTrack);
        else if (const RynPartRecord* part = m_songSettings->GetParts().Lookup(static_cast<uint16_t>(id)))
            name = part->name;
        else
            name = KepLoadString(kUnknownTrack);
        m_loadReport += VrxFormatText(KepLoadString(kReportLine), {name, tally.GetValue(id)});
    }
    return 0;
}
