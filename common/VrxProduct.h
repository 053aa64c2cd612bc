#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The identity of the running product and of the maker's product family: the product
// table, the record of this program, its build word and version text, and the texts
// that the program keeps scrambled (names, web addresses, the archive signature).
// These are the lowest helpers of the common library and open no trace scope.

// The record of the running product.
struct VrxProductRecord {
    uint32_t productCode; // four characters, the first in the high byte
    uint8_t productNumber; // sent as "eid" in web requests
    uint16_t buildWord; // major (bits 12-15), minor (8-11), release flag (7), index (0-6)
    uint32_t multiUser; // default of the network settings' multi-user flag
    uint32_t lockSwitch; // 0: hidden items 105 and 110 default to 1
};

const VrxProductRecord& VrxGetProductRecord();
uint32_t VrxGetProductCode();
uint32_t VrxGetProductNumber();
uint16_t VrxGetBuildWord();

// Selector 1-11 of a product's record; 0 for another selector or an unknown code.
uint32_t VrxGetProductValue(uint32_t productCode, int selector);

// The first (name), second (title) and third (alternative) name texts of a product.
// With withMaker, and selector 3 of the record 0, the maker's name and one blank come
// first. Empty for a code that is not in the table (the original answers null).
bool VrxIsKnownProduct(uint32_t productCode);
std::string VrxGetProductName(uint32_t productCode, bool withMaker);
std::string VrxGetProductTitle(uint32_t productCode, bool withMaker);
std::string VrxGetProductAltName(uint32_t productCode);
// The application's display name: the title, with the maker when selector 2 is set.
std::string VrxGetAppDisplayName(uint32_t productCode);
// The four-letter tag of a family key; empty for an unknown key.
std::string VrxGetFamilyTag(uint8_t familyKey);

// "v3.0", "v3.01e", "v2.5-beta-3": the version text of a build word.
std::string VrxFormatVersion(uint16_t buildWord);

const std::string& VrxGetMakerKeyName();
const std::string& VrxGetMakerName();
const std::string& VrxGetCommunityName();
const std::string& VrxGetArchiveSignature();
const std::string& VrxGetErrorReportBase();
const std::string& VrxGetAboutText();

// Path of web page 1-12 and whether it lies on the community site (page 5 only);
// empty for another index.
std::string VrxGetWebPagePath(bool& onCommunitySite, int page);
// The built-in base address of the community service (true) or the maker's site (false).
// VrxGetWebBase (common/VrxRegistry.h) prefers the installation's configured address.
std::string VrxGetDefaultWebBase(bool community);

// The built-in 16-byte key of enciphered archives, used when no setting replaces it.
void VrxGetDefaultArchiveKey(uint8_t key[16]);

// Scrambling is its own inverse: bytes below 0x20 stay, every other byte b becomes
// 0x1F - b (mod 256), which keeps it at or above 0x20.
std::string UnscrambleText(std::string_view stored);

// How the version code of the running system is derived (Windows semantics, kept for the
// about box and the fault report). platformId: 1 the 9x family, 2 the NT family.
uint16_t VrxOsVersionCode(uint32_t platformId, uint32_t major, uint32_t minor);
// The running system's code: this system is none of the listed ones, so 0 ("Unknown").
uint16_t VrxGetOsVersion();
// The name of a code; null above 10.
const char* VrxOsVersionName(uint16_t code);
// The name of one machine-wide install value by index 0-10; null for another index.
const char* InstallValueName(int index);
