/*
 * Passes questions about styles on to a table of functions installed at run time. Each call needs
 * a manager, a style name and an installed function; if one is absent, the answer is the one for a
 * missing style: null, false or no action. The table is shared by the whole program.
 */
#include "music/song/RynStyleLookup.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2367;
}  // namespace

namespace {
// Its pointers start out null, so lookups made before RynSetStyleLookup already get the answers
// for a missing style.
RynStyleLookup g_lookup;
} // namespace

void RynSetStyleLookup(const RynStyleLookup* lookup)
{
    CVrxTraceScope trace(kFileId, 1);
    // The table is copied, so the caller's struct may go away afterwards.
    g_lookup = lookup ? *lookup : RynStyleLookup{};
}

const RynPartRecord* RynFindStylePart(CRynStyleManager* manager, const std::string& name, uint8_t slot, int32_t kind)
{
    CVrxTraceScope trace(kFileId, 2);
    if (!manager || name.empty() || !g_lookup.findStylePart)
        return nullptr;
    return g_lookup.findStylePart(manager, name, slot, kind);
}

const CRynSongSettings* RynGetStyleSongSettings(CRynStyleManager* manager, const std::string& name)
{
    CVrxTraceScope trace(kFileId, 3);
    if (!manager || name.empty() || !g_lookup.getSongSettings)
        return nullptr;
    return g_lookup.getSongSettings(manager, name);
}

const CRynStaffSettings* RynGetStyleStaffSettings(CRynStyleManager* manager, const std::string& name)
{
    CVrxTraceScope trace(kFileId, 4);
    if (!manager || name.empty() || !g_lookup.getStaffSettings)
        return nullptr;
    return g_lookup.getStaffSettings(manager, name);
}

void RynForgetStyleProblem(CRynStyleManager* manager, const std::string& name)
{
    CVrxTraceScope trace(kFileId, 5);
    if (manager && !name.empty() && g_lookup.forgetProblem)
        g_lookup.forgetProblem(manager, name);
}

bool RynStyleFollowsTempo(CRynStyleManager* manager, const std::string& name)
{
    CVrxTraceScope trace(kFileId, 6);
    return manager && !name.empty() && g_lookup.followsTempo && g_lookup.followsTempo(manager, name);
}
