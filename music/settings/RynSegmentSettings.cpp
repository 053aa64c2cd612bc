/*
 * Keeps the segment editor's view and the tool defaults of new events per track id, and falls back
 * to built-in values for tracks that have none stored. The built-ins live in one process-wide
 * store that PublishSegmentDefaults fills once; GetView and GetToolDefaults read it on a miss, so
 * publishing belongs before their first use. Stored entries travel through a text map as numbered
 * SegView and SegDef values, each a track id, a bar and the content. The grid functions convert a
 * grid index to and from its command id and to its divisions.
 */
#include "music/settings/RynSegmentSettings.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/settings/KepSettingsKeys.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentEventKinds.h"

#include <memory>
#include <vector>

namespace {
constexpr uint16_t kFileId = 2209;

struct BuiltIns {
    bool published = false;
    RynSegmentView view;
    std::array<std::unique_ptr<CKepEventKernel>, 8> toolDefaults;
};

// Created on the first call and shared by all settings objects.
BuiltIns& GetBuiltIns()
{
    CVrxTraceScope trace(kFileId, 7);
    static BuiltIns builtIns;
    return builtIns;
}

// Track 513 with an initial view becomes 513|100,100,2,1,0,0,170. ReadView takes the fields by
// position, so the order must match there. Switches go out as 0 or 1 whatever non-zero value they
// hold.
std::string ViewText(uint16_t trackId, const RynSegmentView& v)
{
    CVrxTraceScope trace(kFileId, 8);
    return VrxWordToText(trackId) + "|" + VrxIntToText(v.horizontalZoom) + "," + VrxIntToText(v.verticalZoom) + ","
        + VrxIntToText(v.grid) + "," + VrxWordToText(v.snap != 0) + "," + VrxWordToText(v.flag2 != 0) + ","
        + VrxWordToText(v.properties != 0) + "," + VrxIntToText(v.size);
}

// Splits at the first bar, so the content may hold further bars. rest points into the text behind
// value, which must stay alive while rest is used.
bool ReadTrackId(std::string_view value, uint16_t& trackId, std::string_view& rest)
{
    CVrxTraceScope trace(kFileId, 9);
    const size_t bar = value.find('|');
    if (bar == std::string_view::npos || !VrxTextToWord(trackId, value.substr(0, bar)))
        return false;
    rest = value.substr(bar + 1);
    return true;
}

bool ReadView(std::string_view text, RynSegmentView& v)
{
    CVrxTraceScope trace(kFileId, 10);
    std::vector<std::string> f;
    if (VrxSplitText(f, text, ",") < 7)
        return false;
    // The view keeps its switches as int32_t while VrxTextToBool fills a bool, hence the locals.
    // On failure v may already hold some new numbers; ReadFromMap then drops it.
    bool snap = false, flag2 = false, properties = false;
    if (!VrxTextToLong(v.horizontalZoom, f[0], 25, 400) || !VrxTextToLong(v.verticalZoom, f[1], 25, 400)
        || !VrxTextToLong(v.grid, f[2], 0, 6) || !VrxTextToBool(snap, f[3]) || !VrxTextToBool(flag2, f[4])
        || !VrxTextToBool(properties, f[5]) || !VrxTextToLong(v.size, f[6], 100, 250))
        return false;
    v.snap = snap;
    v.flag2 = flag2;
    v.properties = properties;
    return true;
}
} // namespace

// Indexes 0 to 6 map to commands 59874 to 59880; any other index asserts and yields the command of
// index 0.
int GridCommandId(int index)
{
    CVrxTraceScope trace(kFileId, 4);
    if (index < 0 || index > 6) {
        AssertFail(58);
        return 59874;
    }
    return 59874 + index;
}

int GridIndexOfCommand(int command)
{
    CVrxTraceScope trace(kFileId, 5);
    if (command < 59874 || command > 59880) {
        AssertFail(69);
        return 0;
    }
    return command - 59874;
}

// Index 2, the initial grid of a view, gives 6 divisions.
int GridDivisions(int index)
{
    CVrxTraceScope trace(kFileId, 6);
    static constexpr int kDivisions[] = { 2, 4, 6, 8, 12, 16, 24 };
    if (index < 0 || index > 6) {
        AssertFail(93);
        return 2;
    }
    return kDivisions[index];
}

// Until a view is published this one holds the member initialisers of RynSegmentView.
const RynSegmentView& DefaultSegmentView()
{
    CVrxTraceScope trace(kFileId, 11);
    return GetBuiltIns().view;
}

const CKepEventKernel* BuiltInToolDefaults(int trackKind)
{
    CVrxTraceScope trace(kFileId, 12);
    return trackKind >= 0 && trackKind < 8 ? GetBuiltIns().toolDefaults[size_t(trackKind)].get() : nullptr;
}

void PublishSegmentDefaults(const RynSegmentView& view, const std::array<const CKepEventKernel*, 8>& toolDefaults)
{
    CVrxTraceScope trace(kFileId, 13);
    BuiltIns& builtIns = GetBuiltIns();
    if (builtIns.published)
        return;
    builtIns.published = true;
    builtIns.view = view;
    for (size_t kind = 0; kind < toolDefaults.size(); ++kind) {
        // The store makes its own kernel, so the caller keeps ownership of what it passed. A null
        // entry leaves that kind without built-in defaults.
        if (toolDefaults[kind] != nullptr)
            builtIns.toolDefaults[kind] = std::make_unique<CKepEventKernel>(*toolDefaults[kind]);
    }
}

bool SegmentDefaultsPublished()
{
    CVrxTraceScope trace(kFileId, 14);
    return GetBuiltIns().published;
}

void CRynSegmentSettings::Clear()
{
    CVrxTraceScope trace(kFileId, 15);
    m_views.clear();
    m_toolDefaults.clear();
}

void CRynSegmentSettings::WriteToMap(KepStringMap& map) const
{
    CVrxTraceScope trace(kFileId, 1);
    map.clear();
    int n = 0;
    // Numbers run from 0 without a gap because ReadFromMap stops at the first missing one.
    for (const auto& [trackId, view] : m_views)
        map[KepNumberedKey("SegView", n++)] = ViewText(trackId, view);
    n = 0;
    for (const auto& [trackId, kernel] : m_toolDefaults) {
        std::string text;
        kernel.ToText(text);
        map[KepNumberedKey("SegDef", n++)] = VrxWordToText(trackId) + "|" + text;
    }
}

bool CRynSegmentSettings::ReadFromMap(const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 2);
    Clear();
    for (int n = 0;; ++n) {
        const auto found = map.find(KepNumberedKey("SegView", n));
        if (found == map.end())
            break;
        uint16_t trackId = 0;
        std::string_view rest;
        RynSegmentView view;
        // A malformed entry ends the read with false; entries taken before it stay in the object.
        if (!ReadTrackId(found->second, trackId, rest) || !ReadView(rest, view))
            return false;
        // If two entries name the same track, the one with the higher number wins.
        m_views[trackId] = view;
    }
    for (int n = 0;; ++n) {
        const auto found = map.find(KepNumberedKey("SegDef", n));
        if (found == map.end())
            break;
        uint16_t trackId = 0;
        std::string_view rest;
        CKepEventKernel kernel;
        if (!ReadTrackId(found->second, trackId, rest) || !kernel.FromText(rest))
            return false;
        // A kernel stored under another event type is accepted only if CRynSegmentEvent can
        // upgrade it to RYN_SEG_TOOL_DEFAULTS.
        if (kernel.GetType() != RYN_SEG_TOOL_DEFAULTS) {
            CRynSegmentEvent upgraded;
            if (!upgraded.Upgrade(&kernel) || upgraded.GetType() != RYN_SEG_TOOL_DEFAULTS)
                return false;
            kernel.Copy(*upgraded.GetKernel());
        }
        m_toolDefaults[trackId] = std::move(kernel);
    }
    return true;
}

void CRynSegmentSettings::CopyFrom(const CKepSettings& other, bool copyVariant)
{
    CVrxTraceScope trace(kFileId, 3);
    const auto* source = dynamic_cast<const CRynSegmentSettings*>(&other);
    if (source == nullptr) {
        AssertFail(420);
        return;
    }
    CKepSettings::CopyFrom(other, copyVariant);
    m_views = source->m_views;
    m_toolDefaults = source->m_toolDefaults;
}

// The reference points into m_views or into the shared built-ins. A stored view is gone after
// Clear, a new read or SetView with null, so do not hold the reference across those.
const RynSegmentView& CRynSegmentSettings::GetView(uint16_t trackId) const
{
    CVrxTraceScope trace(kFileId, 16);
    const auto found = m_views.find(trackId);
    return found == m_views.end() ? DefaultSegmentView() : found->second;
}

// Null removes the entry, after which GetView returns the default view again.
void CRynSegmentSettings::SetView(uint16_t trackId, const RynSegmentView* view)
{
    CVrxTraceScope trace(kFileId, 17);
    if (view == nullptr)
        m_views.erase(trackId);
    else
        m_views[trackId] = *view;
}

const CKepEventKernel* CRynSegmentSettings::GetToolDefaults(uint16_t trackId) const
{
    CVrxTraceScope trace(kFileId, 18);
    const auto found = m_toolDefaults.find(trackId);
    // The high byte is the kind: track 0x0203 asks for kind 2. Kinds from 8 up have no slot and
    // give null.
    return found != m_toolDefaults.end() ? &found->second : BuiltInToolDefaults(trackId >> 8);
}

void CRynSegmentSettings::SetToolDefaults(uint16_t trackId, const CKepEventKernel* kernel)
{
    CVrxTraceScope trace(kFileId, 19);
    if (kernel == nullptr)
        m_toolDefaults.erase(trackId);
    else
        m_toolDefaults[trackId].Copy(*kernel);
}
