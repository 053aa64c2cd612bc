#pragma once
#include <cstdint>
#include <string_view>

// Supplies the 16-byte key of an enciphered archive body for the archive's Creator text,
// or refuses. The cipher only keeps the body from being read at a glance; it protects nothing.
using KepArchiveKeySource = bool (*)(std::string_view creator, uint8_t key[16]);

bool KepGetArchiveKey(std::string_view creator, uint8_t key[16]);
// Replaces the key source (null restores the standard one: the installation's setting,
// else the built-in key).
void KepSetArchiveKeySource(KepArchiveKeySource source);
