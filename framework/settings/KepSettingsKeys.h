#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Keys of the numbered entries that several groups share: "Item" + decimal id.
std::string KepItemKey(uint16_t id);
// Reads a key of the form "Item%hu"; false (and id 0) when it has another form.
bool KepParseItemKey(std::string_view key, uint16_t& id);
// Reads "<prefix><n>" keys in turn: the key of entry n.
std::string KepNumberedKey(std::string_view prefix, int n);
