#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CRynSongParts;

// The rules of the paste choices, apart from the form that shows them.

// The destinations one copied track can be given: "(none)" (0) first, then the target's tracks
// of the copied track's kind, in the target's order.
struct RynDestinationList {
    std::vector<int32_t> values;
    std::vector<std::string> texts;
};
using RynDestinationLists = std::map<int32_t, RynDestinationList>;

// One list per track kind of the target, and under kind 0 a list of only "(none)".
RynDestinationLists RynBuildDestinationLists(const CRynSongParts& parts, const std::string& noneText);
// The list for a copied track: its kind's, or the kind-0 list when the target has none of it.
const RynDestinationList& RynDestinationsFor(const RynDestinationLists& lists, uint16_t sourceId);
// Row `edited` was given its value: every other row with the same destination moves to the last
// destination of that kind no row has, or to "(none)" when every one is taken.
void RynResolveDestinations(std::vector<int32_t>& destinations, size_t edited, const RynDestinationLists& lists);

// What the form offers for the chosen operation.
struct RynPasteChoiceState {
    bool controlEvents = false;
    bool repeatEvents = false;
    bool autostyleEvents = false;
    bool alignment = false; // the Align Bars list and its label
    std::vector<uint16_t> alignments; // the bar alignments offered, in order
};
struct RynPasteChoiceFacts {
    uint16_t operation = 1;
    bool singleCell = false;
    bool metersDiffer = false;
    uint16_t barAlignment = 0;
    bool alignmentAllowed = false; // stretch or shrink, pad or trim
    bool noAlignmentAllowed = false; // "(none)"
    bool hasRepeats = false;
    bool hasAutostyles = false;
    bool targetIsStyle = false;
};
RynPasteChoiceState RynGetPasteChoiceState(const RynPasteChoiceFacts& facts);
