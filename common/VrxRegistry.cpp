/*
 * Finds the installation's machine-wide settings in the registry and falls back to built-in values
 * where they are missing or unusable. Key paths are built from the maker and product names, opened
 * under the local machine root, and read as text through one small reader. The web bases and the
 * archive key are kept in function-level statics after the first lookup, so a later change in the
 * registry is not seen by the running process.
 */
#include "common/VrxRegistry.h"

#include "common/VrxProduct.h"
#include "platform/core/HexText.h"

#include <cstring>

namespace {

std::string OwnProductName()
{
    return VrxGetProductName(VrxGetProductCode(), false);
}

// A text value of the product's machine-wide key, at most maxLength bytes.
bool ReadInstallText(const char* name, size_t maxLength, std::string& text)
{
    // The text is assigned only after each test passes, so a caller can preload a default and keep
    // it on failure. An empty value counts as missing.
    const auto key = VrxOpenInstallKey(OwnProductName(), false);
    std::string value;
    if (!key || !VrxReadRegString(*key, name, value) || value.empty() || value.size() > maxLength)
        return false;
    text = std::move(value);
    return true;
}

} // namespace

std::unique_ptr<CRegKey> VrxOpenRegKey(RegRoot root, std::string_view subKey, uint32_t access, bool create)
{
    auto key = CRegKey::Open(root, subKey, access);
    if (!key && create)
        key = CRegKey::Create(root, subKey, access);
    return key;
}

bool VrxCreateOpenMachineKey(std::string_view subKey)
{
    // The opened key is a temporary that is released before the store is protected, so a caller
    // that needs the key must open it again.
    if (!VrxOpenRegKey(RegRoot::LocalMachine, subKey, kRegKeyAllAccess, true))
        return false;
    return RegProtectMachineStore();
}

bool VrxBuildSoftwareKeyPath(std::string& path, size_t size, const char* part1, const char* part2, const char* part3,
    const char* part4, const char* part5)
{
    std::string built = "Software";
    if (built.size() + 1 > size)
        return false;
    for (const char* part : { part1, part2, part3, part4, part5 }) {
        if (part == nullptr)
            break;
        if (*part == '\0')
            continue;
        // The two added ones are the backslash and the terminating NUL. A first part of 3
        // characters needs 8 + 1 + 3 + 1 = 13, so size 12 fails, and path is left untouched.
        if (built.size() + 1 + std::strlen(part) + 1 > size)
            return false;
        built.append("\\").append(part);
    }
    path = std::move(built);
    return true;
}

bool VrxReadRegString(const CRegKey& key, std::string_view name, std::string& text)
{
    return key.QueryString(name, text);
}

std::unique_ptr<CRegKey> VrxOpenInstallKey(std::string_view productName, bool writable)
{
    std::string path;
    const std::string product(productName);
    if (!VrxBuildSoftwareKeyPath(path, 260, VrxGetMakerKeyName().c_str(), product.c_str()))
        return nullptr;
    return CRegKey::Open(RegRoot::LocalMachine, path, writable ? 0x3001Fu : kRegKeyRead);
}

bool VrxReadAppFolder(std::string& folder, std::string_view productName)
{
    folder.clear();
    const auto key = VrxOpenInstallKey(productName, false);
    std::string value;
    if (!key || !VrxReadRegString(*key, "AppFolder", value))
        return false;
    // Stored text may carry a NUL; the folder ends before the first one. Without a NUL, find gives
    // npos and the whole value is kept.
    folder = value.substr(0, value.find('\0'));
    return true;
}

std::string VrxGetWebBase(bool community)
{
    static std::string cache[2];
    std::string& base = cache[community ? 1 : 0];
    // An empty slot means that nothing has been looked up yet. A failed read leaves it empty, so
    // the default fills it.
    if (base.empty() && !ReadInstallText(community ? "NtxUrl" : "CmxUrl", 100, base))
        base = VrxGetDefaultWebBase(community);
    return base;
}

void VrxGetArchiveKey(uint8_t key[16])
{
    static bool known = false;
    static uint8_t cached[16];
    if (!known) {
        // The built-in key goes in first, so a missing, short or malformed setting simply leaves
        // it in place.
        VrxGetDefaultArchiveKey(cached);
        std::string hex;
        if (ReadInstallText("ArchiveKey", 32, hex) && hex.size() == 32) {
            uint8_t setting[16];
            bool valid = true;
            for (size_t i = 0; i < 16 && valid; ++i) {
                const int high = HexDigitValue(hex[2 * i]);
                const int low = HexDigitValue(hex[2 * i + 1]);
                // The first digit of a pair is the high half: "1F" gives 1 * 16 + 15 = 31.
                // Decoding into a local array keeps a half-read key out of the cache.
                valid = high >= 0 && low >= 0;
                setting[i] = static_cast<uint8_t>(high * 16 + low);
            }
            if (valid)
                std::memcpy(cached, setting, 16);
        }
        known = true;
    }
    std::memcpy(key, cached, 16);
}
