#pragma once
#include <cstdint>
#include <string_view>

// Supplies the 16-byte key of an enciphered archive body for the archive's Creator text,
// or refuses. The cipher only keeps the body from being read at a glance; it protects nothing.
using KepArchiveKeySource = bool (*)(std::string_view creator, uint8_t key[16]);

bool KepGetArchiveKey(std::string_view creator, uint8_t key[16]);
// Replaces the key source (null restores the standard one).
void KepSetArchiveKeySource(KepArchiveKeySource source);
// The standard source: the built-in key, unless the program names its own here (the program
// uses the installation's setting, KepUseInstallationArchiveKey; null restores the built-in key).
// Reading archives thus does not bring the installation's settings store into every program.
void KepSetStandardArchiveKeySource(KepArchiveKeySource source);
