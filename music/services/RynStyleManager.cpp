/*
 * Keeps a list of the styles found in a folder, loads their files on demand into a cache, and lays
 * a style part out over the cells of a track. GetStyle is the gate for the lookups, previews and
 * renderings: it answers from m_cache, or goes through LoadStyle unless the file is known to have
 * failed. m_names and m_cache are separate, so a style can be loaded without being listed, and
 * Refresh brings both up to date with the folder. InstallAutostyleRenderer hands free functions to
 * the song layer, which pass their calls on to a manager.
 */
#include "music/services/RynStyleManager.h"

#include "common/VrxProduct.h"
#include "framework/foundation/KepArchive.h"
#include "framework/foundation/KepFileUtility.h"
#include "music/compiler/RynStyle.h"
#include "music/events/RynPartRecord.h"
#include "music/basics/PartKindTraits.h"
#include "music/events/RynSegment.h"
#include "music/events/SegmentEventValues.h"
#include "music/song/RynStyleContext.h"
#include "music/song/RynStyleLookup.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/tracks/RynSegmentArray.h"
#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"
#include "platform/shell/DiskFile.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {
constexpr uint16_t kFileId = 2212;
}  // namespace

namespace {

constexpr uint32_t kStringNone = 6144;

// Semitones above the root of the 21 scale candidates, in order.
constexpr int kCandidateRows = 21;
constexpr uint8_t kCandidates[kCandidateRows][7] = {
    {0, 2, 4, 5, 7, 9, 11}, {0, 2, 3, 5, 7, 9, 10}, {0, 1, 3, 5, 7, 8, 10}, {0, 2, 4, 6, 7, 9, 11},
    {0, 2, 4, 5, 7, 9, 10}, {0, 2, 3, 5, 7, 8, 10}, {0, 1, 3, 5, 6, 8, 10}, {0, 2, 3, 5, 7, 9, 11},
    {0, 1, 3, 5, 7, 9, 10}, {0, 2, 4, 6, 8, 9, 11}, {0, 2, 4, 6, 7, 9, 10}, {0, 2, 4, 5, 7, 8, 10},
    {0, 2, 3, 5, 6, 8, 10}, {0, 1, 3, 4, 6, 8, 10}, {0, 2, 3, 5, 7, 8, 11}, {0, 1, 3, 5, 6, 9, 10},
    {0, 2, 4, 5, 8, 9, 11}, {0, 2, 3, 6, 7, 9, 10}, {0, 1, 4, 5, 7, 8, 10}, {0, 3, 4, 6, 7, 9, 11},
    {0, 1, 3, 4, 6, 8, 9}};

bool LessNoCase(const std::string& a, const std::string& b)
{
    CVrxTraceScope trace(kFileId, 1);
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// A name that could leave the styles folder is never a style name.
bool IsPlainName(const std::string& name)
{
    CVrxTraceScope trace(kFileId, 2);
    return !name.empty() && name.find_first_of("/\\") == std::string::npos && name.find("..") == std::string::npos
        && name.find('\0') == std::string::npos;
}

int64_t FileTime(const std::string& path, bool& exists)
{
    CVrxTraceScope trace(kFileId, 3);
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    exists = !error;
    return exists ? int64_t(time.time_since_epoch().count()) : 0;
}

int64_t FileSize(const std::string& path)
{
    CVrxTraceScope trace(kFileId, 4);
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : int64_t(size);
}

void RenderWithManager(CRynStyleManager* manager, CRynSegmentArray& rendering, const RynStyleContext& context,
                       int32_t pickupBars)
{
    CVrxTraceScope trace(kFileId, 5);
    if (manager != nullptr) {
        manager->RenderStylePart(rendering, context, pickupBars);
        return;
    }
    // Without a library no style is known: one empty cell per cell of the track.
    rendering.RemoveAll();
    if (context.track == nullptr)
        return;
    for (int i = 0; i < context.track->GetCount(); ++i) {
        std::unique_ptr<CRynSegment> cell = rendering.CreateSegment();
        cell->SetLength(context.track->GetLength(i), context.resolution);
        rendering.Add(*cell);
    }
}

const RynPartRecord* FindPartWithManager(CRynStyleManager* manager, const std::string& name, uint8_t slot, int32_t kind)
{
    CVrxTraceScope trace(kFileId, 6);
    return manager->FindStylePart(name, slot, kind);
}

const CRynSongSettings* SongSettingsWithManager(CRynStyleManager* manager, const std::string& name)
{
    CVrxTraceScope trace(kFileId, 7);
    return manager->GetStyleSongSettings(name);
}

const CRynStaffSettings* StaffSettingsWithManager(CRynStyleManager* manager, const std::string& name)
{
    CVrxTraceScope trace(kFileId, 8);
    return manager->GetStyleStaffSettings(name);
}
} // namespace

CRynStyleManager::CRynStyleManager(const KepSettingsClass& songSettingsClass, const KepSettingsClass& staffSettingsClass,
                                   const RynRefexClass& refexClass, std::string folder)
    : m_songSettingsClass(songSettingsClass), m_staffSettingsClass(staffSettingsClass), m_refexClass(refexClass),
      m_folder(std::move(folder))
{
    CVrxTraceScope trace(kFileId, 9);
    InstallAutostyleRenderer();
    // Scanning reads file names and loads no style, so the scale candidates can be built after it;
    // they must be ready before the first LoadStyle, which passes them to the style.
    ScanStyles();
    m_scaleCandidates = std::make_unique<CRynFormulaSettings>();
    m_scaleCandidates->Init(2, 0);
    for (const auto& row : kCandidates) {
        // Bit 31 stands for the root and each lower bit for one semitone more: the row 0, 2, 4, 5,
        // 7, 9, 11 gives 0xAD500000.
        uint32_t present = 0;
        for (uint8_t semitone : row)
            present |= 0x80000000u >> semitone;
        CRynFormula formula;
        formula.Set(false, present, 0, 0, "");
        formula.SetActive(true);
        m_scaleCandidates->Add(formula);
    }
}

CRynStyleManager::~CRynStyleManager()
{
    CVrxTraceScope trace(kFileId, 10);
    UnloadStyle(nullptr);
}

void CRynStyleManager::ScanStyles()
{
    CVrxTraceScope trace(kFileId, 11);
    m_names.clear();
    std::vector<std::string> files;
    KepListFolder(files, m_folder, false, false, false);
    for (const std::string& file : files) {
        const size_t dot = file.rfind('.');
        // The ending is matched in lower case only and taken after the last dot, so "a.b.vry" is
        // listed as "a.b" and "a.VRY" is not listed.
        if (dot == std::string::npos || file.compare(dot + 1, std::string::npos, "vry") != 0)
            continue;
        // Style names are the program's text, as songs store them; a file name the file
        // system spells in UTF-8 is read into that text.
        const std::string name = FileNameToCp1252(file.substr(0, dot));
        if (!IsPlainName(name))
            continue;
        const auto place = std::upper_bound(m_names.begin(), m_names.end(), name, LessNoCase);
        m_names.insert(place, name);
    }
    // Raised on every scan, even when the names came out the same, so SyncStyleList copies the
    // list again after each scan.
    ++m_listVersion;
}

std::string CRynStyleManager::GetStyleName(int index) const
{
    CVrxTraceScope trace(kFileId, 12);
    if (index < 0 || index >= GetStyleCount()) {
        AssertFail(180);
        return {};
    }
    return m_names[size_t(index)];
}

// The match is byte for byte while the list is ordered without case, so the names are searched one
// by one. INT32_MIN means absent, the same value FillStyleList gives its entry for no style.
int CRynStyleManager::FindStyleName(std::string_view name) const
{
    CVrxTraceScope trace(kFileId, 13);
    const auto found = std::find(m_names.begin(), m_names.end(), name);
    return found == m_names.end() ? INT32_MIN : int(found - m_names.begin());
}

std::string CRynStyleManager::GetValidStyleName(const char* name) const
{
    CVrxTraceScope trace(kFileId, 14);
    if (m_names.empty())
        return {};
    if (name != nullptr && FindStyleName(name) != INT32_MIN)
        return name;
    return m_names.front();
}

void CRynStyleManager::FillStyleList(std::vector<int32_t>& indices, std::vector<std::string>& texts, bool withNone) const
{
    CVrxTraceScope trace(kFileId, 15);
    indices.clear();
    texts.clear();
    if (withNone) {
        indices.push_back(INT32_MIN);
        texts.push_back(KepLoadString(kStringNone));
    }
    for (size_t i = 0; i < m_names.size(); ++i) {
        indices.push_back(int32_t(i));
        texts.push_back(m_names[i]);
    }
}

// Each caller keeps its own stamp, so several lists can follow the names independently; a copy is
// made only when the stamp differs from the current version.
bool CRynStyleManager::SyncStyleList(int32_t& stamp, std::vector<std::string>& list) const
{
    CVrxTraceScope trace(kFileId, 16);
    if (stamp == m_listVersion)
        return false;
    stamp = m_listVersion;
    list = m_names;
    return true;
}

std::string CRynStyleManager::PathOf(const std::string& name) const
{
    CVrxTraceScope trace(kFileId, 17);
    std::string path = m_folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    // The file of a name with letters above 127 is spelled in UTF-8; a file that an older
    // system wrote in the program's own text is found by that spelling.
    const std::string spelled = path + Cp1252ToUtf8(name) + ".vry";
    // Equal lengths mean that the conversion added no bytes, so the disk is not asked. "Café" is
    // four bytes in the program's text and five in UTF-8, so there the UTF-8 file is looked for,
    // and used if it exists.
    std::error_code error;
    if (spelled.size() != path.size() + name.size() + 4 && std::filesystem::exists(spelled, error))
        return spelled;
    return path + name + ".vry";
}

bool CRynStyleManager::LoadStyle(const std::string& name)
{
    CVrxTraceScope trace(kFileId, 18);
    // The old copy goes first, so a load that fails leaves no outdated style in the cache; holders
    // of a shared pointer keep theirs.
    UnloadStyle(name.c_str());
    // Loading goes by the file, not by the list: a style saved or copied into the folder
    // since the last scan is found at once.
    if (!IsPlainName(name))
        return false;
    const std::string path = PathOf(name);
    CDiskFile file;
    if (!file.Open(path, CDiskFile::Mode::Read)) {
        // A song naming a style that is not in the folder is no problem to tell of.
        std::error_code error;
        // A missing file is not recorded as a failure, so GetStyle tries again on each request and
        // finds the style once the file appears.
        return std::filesystem::exists(path, error) ? FailLoad(name, path, kKepArchiveReadError) : false;
    }
    bool exists = false;
    // Taken before the content is read: if the file is replaced after this point, the stored time
    // is the older one and Refresh sees the difference. Load receives it as low and high 32-bit
    // halves.
    const uint64_t time = uint64_t(FileTime(path, exists));
    CKepArchive archive(VrxGetArchiveSignature());
    if (const int problem = archive.Read(file, 0); problem != 0)
        return FailLoad(name, path, problem);
    if (archive.GetType() != "vry")
        return FailLoad(name, path, kKepArchiveWrongType);
    // The style enters the cache only after Load succeeds, so GetStyle never hands out a half-read
    // one.
    auto style = std::make_shared<CRynStyle>(m_songSettingsClass, m_staffSettingsClass, &m_refexClass);
    if (!style->Load(archive, uint32_t(time), uint32_t(time >> 32), m_scaleCandidates.get()))
        return FailLoad(name, path, kKepArchiveBadLayout);
    m_failures.erase(name);
    m_cache[name] = std::move(style);
    return true;
}

// A style that cannot be loaded is not used without a word: its problem is told once for
// each version of its file, so that the renderings that ask again and again stay quiet.
bool CRynStyleManager::FailLoad(const std::string& name, const std::string& path, int messageId)
{
    CVrxTraceScope trace(kFileId, 19);
    bool exists = false;
    LoadFailure failure { messageId, FileTime(path, exists), FileSize(path) };
    const auto known = m_failures.find(name);
    const bool told = known != m_failures.end() && known->second.messageId == messageId
        && known->second.time == failure.time && known->second.size == failure.size;
    // Stored before the reporter is called, so that a reporter which asks for the style again
    // meets a known failure instead of a second load and report.
    m_failures[name] = failure;
    if (!told && m_reporter)
        m_reporter(name, messageId);
    return false;
}

bool CRynStyleManager::IsKnownFailure(const std::string& name) const
{
    CVrxTraceScope trace(kFileId, 20);
    const auto known = m_failures.find(name);
    if (known == m_failures.end())
        return false;
    bool exists = false;
    const std::string path = PathOf(name);
    return known->second.time == FileTime(path, exists) && known->second.size == FileSize(path);
}

int CRynStyleManager::GetLoadProblem(const std::string& name) const
{
    CVrxTraceScope trace(kFileId, 21);
    const auto known = m_failures.find(name);
    return known != m_failures.end() && IsKnownFailure(name) ? known->second.messageId : 0;
}

// A null or empty name empties the whole cache. Styles are shared, so one still held elsewhere
// lives until its last holder lets go.
void CRynStyleManager::UnloadStyle(const char* name)
{
    CVrxTraceScope trace(kFileId, 22);
    if (name == nullptr || *name == '\0')
        m_cache.clear();
    else
        m_cache.erase(name);
}

std::shared_ptr<const CRynStyle> CRynStyleManager::GetStyle(const std::string& name)
{
    CVrxTraceScope trace(kFileId, 23);
    auto found = m_cache.find(name);
    // A file that failed is read again only once it has changed.
    if (found == m_cache.end() && !IsKnownFailure(name) && LoadStyle(name))
        found = m_cache.find(name);
    return found == m_cache.end() ? nullptr : found->second;
}

bool CRynStyleManager::Refresh()
{
    CVrxTraceScope trace(kFileId, 24);
    ScanStyles();
    bool changed = false;
    // The names are copied first because UnloadStyle and LoadStyle change m_cache, which must not
    // happen while it is being walked.
    std::vector<std::string> cached;
    for (const auto& entry : m_cache)
        cached.push_back(entry.first);
    for (const std::string& name : cached) {
        bool exists = false;
        const int64_t time = FileTime(PathOf(name), exists);
        if (!exists) {
            UnloadStyle(name.c_str());
            changed = true;
        } else if (time != m_cache[name]->GetFileTime()) {
            LoadStyle(name);
            // Counts as a change even if the load fails, since the old style has left the cache by
            // then.
            changed = true;
        }
    }
    return changed;
}

// The local shared pointer ends with the call, so it is the cache that keeps the style behind the
// result alive. Do not hold the pointer across UnloadStyle, LoadStyle or Refresh; the same goes
// for the two settings getters below.
const RynPartRecord* CRynStyleManager::FindStylePart(const std::string& name, uint8_t slot, int32_t kind)
{
    CVrxTraceScope trace(kFileId, 25);
    const auto style = GetStyle(name);
    return style ? style->FindStylePart(slot, kind) : nullptr;
}

const CRynSongSettings* CRynStyleManager::GetStyleSongSettings(const std::string& name)
{
    CVrxTraceScope trace(kFileId, 26);
    const auto style = GetStyle(name);
    return style ? style->GetSongSettings() : nullptr;
}

const CRynStaffSettings* CRynStyleManager::GetStyleStaffSettings(const std::string& name)
{
    CVrxTraceScope trace(kFileId, 27);
    const auto style = GetStyle(name);
    return style ? style->GetStaffSettings() : nullptr;
}

uint16_t CRynStyleManager::GetCommonSubstyles(const std::vector<std::string>& names)
{
    CVrxTraceScope trace(kFileId, 28);
    if (names.empty())
        return 0;
    // Starts with the top four bits set and keeps those that every style has: masks 0xB000 and
    // 0xE000 leave 0xA000. An empty list or a style that does not load gives 0.
    uint16_t mask = 0xF000;
    for (const std::string& name : names) {
        const auto style = GetStyle(name);
        if (!style)
            return 0;
        mask &= style->GetSubstyleMask();
    }
    return mask;
}

bool CRynStyleManager::CompileStylePart(CKepMidiStream& stream, const std::string& name, const RynPartRecord* part,
                                        int32_t substyle)
{
    CVrxTraceScope trace(kFileId, 31);
    const auto style = GetStyle(name);
    return style && style->CompilePreview(stream, part, substyle);
}

void CRynStyleManager::RenderStylePart(CRynSegmentArray& rendering, const RynStyleContext& context, int32_t pickupBars)
{
    CVrxTraceScope trace(kFileId, 29);
    rendering.RemoveAll();
    if (context.track == nullptr || context.part == nullptr)
        return;
    // Sections only ask for the parts that name a style.
    if (context.part->styleName.empty()) {
        AssertFail(384);
        return;
    }
    const auto style = GetStyle(context.part->styleName);
    // One segment as long as the whole track is filled first and cut into cells afterwards, so the
    // style is applied once across the cell borders. When the style cannot be had, the segment is
    // cut unfilled and the cells keep their lengths.
    std::unique_ptr<CRynSegment> filled = rendering.CreateSegment();
    int32_t total = 0;
    for (int i = 0; i < context.track->GetCount(); ++i)
        total += context.track->GetLength(i);
    filled->SetLength(total, context.resolution);
    if (style)
        style->ApplyToSegment(*filled, context, pickupBars);
    const int cells = context.track->GetCount();
    // The direct cut below handles only several cells of positive length holding plain events.
    // Harmony, other fill modes and cells of zero length go through SplitAt, which cuts at the
    // start of each cell after the first.
    bool plain = cells > 1 && filled->GetFillMode() == CRynSegment::kFillEvents && !KindIsHarmony(rendering.GetTraits());
    for (int i = 0; i < cells && plain; ++i)
        plain = context.track->GetLength(i) > 0;
    if (!plain) {
        rendering.Add(std::move(filled));
        for (int i = 1; i < cells; ++i)
            rendering.SplitAt(context.track->GetStart(i));
        return;
    }
    // The filled track is cut into the track's cells in one pass, as splitting it cell by
    // cell would cut it (durations held within each cell): a split copies all that follows
    // it, so splitting cell by cell copied the rest of the track at every cell.
    int k = 0;
    for (int i = 0; i < cells; ++i) {
        const int32_t from = context.track->GetStart(i);
        const int32_t length = context.track->GetLength(i);
        std::unique_ptr<CRynSegment> empty = rendering.CreateSegment();
        empty->SetLength(length, filled->GetResolution());
        CRynSegment* cell = empty.get();
        rendering.Add(std::move(empty));
        // The cell's events are known before they are copied: its lists are sized once.
        cell->Reserve(filled->FindTime(from + length) - std::max(k, filled->FindTime(from)));
        // k is not reset between cells: events come in time order, so the one that stops this loop
        // is the first to try for the next cell.
        for (; k < filled->GetCount() && filled->GetTime(k) < from + length; ++k) {
            const int32_t tick = filled->GetTime(k);
            if (tick < from)
                continue;
            const CKepEventKernel* event = filled->GetEvent(k);
            if (RynHasDuration(event->GetType()) && RynGetDuration(*event) > length) {
                // Only a copy is shortened. The limit is the cell's full length, not the rest
                // after the event: in a cell from 960 of length 480, an event at 1200 with
                // duration 600 goes in at 240 with duration 480.
                CKepEventKernel cut = *event;
                RynSetValue(cut, RYN_ATTR_DURATION, length);
                cell->Insert(tick - from, &cut, false);
            } else {
                cell->Insert(tick - from, event, false);
            }
        }
    }
}

// The lookup is static because its address is kept in use after this call. The functions take the
// manager as an argument and hold no state, so installing them again for another manager changes
// nothing.
void CRynStyleManager::InstallAutostyleRenderer()
{
    CVrxTraceScope trace(kFileId, 30);
    RynSetAutostyleRenderer(RenderWithManager);
    // The song layer asks for style parts and a style's settings the same way.
    static const RynStyleLookup lookup{FindPartWithManager, SongSettingsWithManager, StaffSettingsWithManager,
        [](CRynStyleManager* manager, const std::string& name) { manager->ForgetLoadProblem(name); },
        [](CRynStyleManager* manager, const std::string& name) {
            // A style that cannot be loaded counts as not following the tempo.
            const auto style = manager->GetStyle(name);
            return style && style->FollowsTempo();
        }};
    RynSetStyleLookup(&lookup);
}
