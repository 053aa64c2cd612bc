#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Registry keys and values with the semantics the program relies on: two roots (the
// user's tree and the installation's machine-wide values), keys named by backslash paths
// and compared without regard to case, values of type text (REG_SZ) or 32-bit number
// (REG_DWORD), and access rights given when a key is opened. Each root is one settings
// file: the user's under the XDG config folder, the installation's inside the installation.

enum class RegRoot { CurrentUser, LocalMachine };

inline constexpr uint32_t kRegKeyRead = 0x20019;
inline constexpr uint32_t kRegKeyWrite = 0x20006;
inline constexpr uint32_t kRegKeyAllAccess = 0xF003F;
inline constexpr uint32_t kRegTypeString = 1; // REG_SZ
inline constexpr uint32_t kRegTypeDword = 4; // REG_DWORD

class CRegKey {
public:
    // An existing key; null when it does not exist or the access cannot be granted (write
    // access needs a writable settings file).
    static std::unique_ptr<CRegKey> Open(RegRoot root, std::string_view path, uint32_t access);
    // Opens the key, creating it and its parents when missing; null when that fails.
    static std::unique_ptr<CRegKey> Create(RegRoot root, std::string_view path, uint32_t access);
    ~CRegKey();
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;

    bool QueryValue(std::string_view name, uint32_t& type, std::string& data) const;
    // True only for a text value.
    bool QueryString(std::string_view name, std::string& text) const;
    bool SetString(std::string_view name, std::string_view text);
    bool SetDword(std::string_view name, uint32_t value);
    bool DeleteValue(std::string_view name);
    // The value or sub-key at an index from 0; false past the last one.
    bool EnumValue(uint32_t index, std::string& name, uint32_t& type, std::string& data) const;
    bool EnumSubKey(uint32_t index, std::string& name) const;
    // Deletes a sub-key with everything below it.
    bool DeleteSubKey(std::string_view name);

    // Every text value of the key, whatever its length, in one pass (values of other
    // types are left out).
    bool ReadStrings(std::vector<std::pair<std::string, std::string>>& values) const;
    // Deletes every value of the key and writes the texts, committed to the file once.
    bool ReplaceStrings(const std::vector<std::pair<std::string, std::string>>& values);

    RegRoot Root() const { return m_root; }
    const std::string& Path() const { return m_path; }

private:
    CRegKey(RegRoot root, std::string group, std::string path, uint32_t access);
    bool CanWrite() const { return (m_access & kRegKeyWrite & 0xFFFF) != 0; }

    RegRoot m_root;
    std::string m_group; // the key's group inside the settings file
    std::string m_path;
    uint32_t m_access;
};

// Points a root at another settings file (tests, and Setup for the installation it makes).
// An empty path restores the standard location.
void RegSetStoreFile(RegRoot root, std::string path);
std::string RegGetStoreFile(RegRoot root);
// Makes sure the machine-wide file can be written only by its owner and read by every user.
// True when it is so.
bool RegProtectMachineStore();
