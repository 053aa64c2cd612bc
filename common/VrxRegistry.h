#pragma once
#include "platform/registry/RegKey.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Registry helpers of the common library, the installation's machine-wide values among
// them. Lowest helpers of the common library: no trace scope.

// Opens the key, or creates it when asked and opening failed; null when neither works.
std::unique_ptr<CRegKey> VrxOpenRegKey(RegRoot root, std::string_view subKey, uint32_t access, bool create);
// Opens or creates the machine-wide key and makes sure only its owner can change it
// (never world-writable). False when the key cannot be had or protected.
bool VrxCreateOpenMachineKey(std::string_view subKey);
// "Software" and each non-empty part behind a backslash, up to the first null part; false
// when the text and its terminating NUL would not fit in size characters.
bool VrxBuildSoftwareKeyPath(std::string& path, size_t size, const char* part1, const char* part2 = nullptr,
    const char* part3 = nullptr, const char* part4 = nullptr, const char* part5 = nullptr);
// True only for a text value.
bool VrxReadRegString(const CRegKey& key, std::string_view name, std::string& text);
// The product's machine-wide key, Software\<maker>\<product>, for reading or for reading
// and writing.
std::unique_ptr<CRegKey> VrxOpenInstallKey(std::string_view productName, bool writable);
// The installation folder ("AppFolder"); emptied and false on failure.
bool VrxReadAppFolder(std::string& folder, std::string_view productName);

// The base web address of the community service (true) or of the maker's site (false):
// the installation's "NtxUrl" or "CmxUrl" when set, else the built-in default. Cached.
std::string VrxGetWebBase(bool community);
// The 16-byte key of enciphered archives: the installation's "ArchiveKey" (32 hexadecimal
// digits) when it holds a valid key, else the built-in key. Cached.
void VrxGetArchiveKey(uint8_t key[16]);
