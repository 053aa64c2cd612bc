/*
 * Computes what the paste form may offer, without touching any controls. Destination lists are
 * built from the target's parts, looked up by the kind of each copied track, and used again to
 * separate rows that ended up with the same destination. Independently of those lists, the state
 * function turns facts about the paste into enabled options.
 */
#include "music/songdialogs/PasteChoiceRules.h"

#include "music/events/RynPartRecord.h"
#include "music/events/RynSongParts.h"
#include "common/VrxTraceScope.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2053;
}  // namespace

RynDestinationLists RynBuildDestinationLists(const CRynSongParts& parts, const std::string& noneText)
{
    CVrxTraceScope trace(kFileId, 1);
    RynDestinationLists lists;
    for (int i = 0; i < parts.GetCount(); ++i) {
        const RynPartRecord& part = *parts.GetAt(i);
        RynDestinationList& list = lists[RynTrackKind(part.trackId)];
        // The first part of a kind creates its list, and 0 goes in first, so index 0 means
        // "(none)" in every list.
        if (list.values.empty()) {
            list.values.push_back(0);
            list.texts.push_back(noneText);
        }
        list.values.push_back(part.trackId);
        list.texts.push_back(part.name);
    }
    // Kind 0 holds no tracks: its list is only "(none)".
    lists[0] = RynDestinationList { { 0 }, { noneText } };
    return lists;
}

// The fallback needs the kind 0 entry that RynBuildDestinationLists adds. The reference points
// into lists and lives no longer than it.
const RynDestinationList& RynDestinationsFor(const RynDestinationLists& lists, uint16_t sourceId)
{
    CVrxTraceScope trace(kFileId, 2);
    const auto found = lists.find(RynTrackKind(sourceId));
    return found != lists.end() ? found->second : lists.at(0);
}

void RynResolveDestinations(std::vector<int32_t>& destinations, size_t edited, const RynDestinationLists& lists)
{
    CVrxTraceScope trace(kFileId, 3);
    // Zero is exempt, since any number of rows may have no destination.
    if (edited >= destinations.size() || destinations[edited] == 0)
        return;
    const int32_t value = destinations[edited];
    const RynDestinationList& list = RynDestinationsFor(lists, uint16_t(value));
    const auto taken = [&destinations](int32_t candidate) {
        return std::find(destinations.begin(), destinations.end(), candidate) != destinations.end();
    };
    for (size_t row = 0; row < destinations.size(); ++row) {
        if (row == edited || destinations[row] != value)
            continue;
        int32_t next = 0;
        // Searches from the end and stops before index 0. With list {0, a, b, c} and rows {b, b},
        // editing row 0 moves row 1 to c. As taken reads the live vector, a further duplicate
        // would then get a.
        for (size_t k = list.values.size(); k-- > 1;) {
            if (!taken(list.values[k])) {
                next = list.values[k];
                break;
            }
        }
        destinations[row] = next;
    }
}

RynPasteChoiceState RynGetPasteChoiceState(const RynPasteChoiceFacts& facts)
{
    CVrxTraceScope trace(kFileId, 4);
    RynPasteChoiceState state;
    const bool ins = facts.operation == 3 || facts.operation == 4;
    // Operations 3 and 4 always allow control events. Others need more than a single cell and, if
    // the meters differ, a bar alignment other than 0.
    state.controlEvents = ins || (!facts.singleCell && !(facts.metersDiffer && facts.barAlignment == 0));
    state.repeatEvents = facts.hasRepeats;
    state.autostyleEvents = !facts.targetIsStyle && facts.hasAutostyles;
    state.alignment = facts.metersDiffer && !ins;
    const bool limited = !ins && facts.metersDiffer;
    // Unless limited, all of 0, 1 and 2 are offered. When limited, 0 and the pair 1 and 2 depend
    // on separate flags, so alignmentAllowed alone gives {1, 2}.
    for (uint16_t k = 0; k <= 2; ++k) {
        if (limited && (k == 0 ? !facts.noAlignmentAllowed : !facts.alignmentAllowed))
            continue;
        state.alignments.push_back(k);
    }
    return state;
}
