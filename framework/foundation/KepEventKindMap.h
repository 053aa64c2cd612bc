#pragma once
#include <cstdint>
#include <unordered_map>

// The process-wide kind registry: every registered event kind code with its order key.
// Each event family registers its kinds once at start-up; the last step of that chain
// hands the finished map to the event state and the event list, which order events of one
// tick by it when built as ordered.
using KepEventKindMap = std::unordered_map<uint32_t, int32_t>;

// Enters a kind; registering a kind a second time is an internal fault (the first key stays).
void KepRegisterEventKind(uint32_t type, int32_t orderKey);

// Hands the registry to CKepEventState and CKepEventArray; each accepts it once.
void KepShareEventKindMap();

// The registered order key of a kind in a map, 0 for a kind that was never registered.
int32_t KepGetEventOrderKey(const KepEventKindMap& map, uint32_t type);
