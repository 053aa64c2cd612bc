/*
 * Answers questions about product identity from two constant sources: the record of the running
 * program and the stored identity with its product, family and text tables. Product queries look
 * the code up through FindProduct and give 0, false or an empty string when it is absent. Stored
 * texts pass through UnscrambleText on their way out, and fixed ones are kept in function-local
 * statics after the first call. The version helpers at the end work on their arguments alone.
 */
#include "common/VrxProduct.h"
#include "common/VrxProductTable.h"

#include <cstring>

namespace {

// The result points into the stored table, so callers must not free it; null means that no entry
// has the code.
const VrxProductEntry* FindProduct(uint32_t productCode)
{
    const VrxStoredIdentity& data = VrxStoredIdentityData();
    for (size_t i = 0; i < data.productCount; ++i) {
        if (data.products[i].code == productCode)
            return &data.products[i];
    }
    return nullptr;
}

// Position of each selector 1-11 in the stored order 2, 3, 6, 9, 7, 1, 8, 4, 5, 10, 11.
constexpr int kSelectorSlot[12] = { -1, 5, 0, 1, 7, 8, 2, 4, 6, 3, 9, 10 };

std::string NameWithMaker(const VrxProductEntry& entry, const char* stored, bool withMaker)
{
    std::string name = UnscrambleText(stored);
    // A nonzero selector 3 keeps the maker out even when the caller asks for it.
    if (!withMaker || entry.values[kSelectorSlot[3]] != 0)
        return name;
    std::string full = VrxGetMakerName();
    full.push_back(' ');
    full.append(name);
    return full;
}

} // namespace

std::string UnscrambleText(std::string_view stored)
{
    std::string text(stored);
    for (char& c : text) {
        // Plain char may be signed, and bytes from 0x80 up would then compare as negative and stay
        // scrambled. For example, 0xD4 becomes 0x1F - 0xD4 = 0x4B modulo 256.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20)
            c = static_cast<char>(static_cast<unsigned char>(0x1F - b));
    }
    return text;
}

uint32_t VrxGetProductCode()
{
    return VrxGetProductRecord().productCode;
}

uint32_t VrxGetProductNumber()
{
    return VrxGetProductRecord().productNumber;
}

uint16_t VrxGetBuildWord()
{
    return VrxGetProductRecord().buildWord;
}

uint32_t VrxGetProductValue(uint32_t productCode, int selector)
{
    const VrxProductEntry* entry = FindProduct(productCode);
    // The range check must precede the lookup, because slot 0 holds -1. A result of 0 can also be
    // a stored value; VrxIsKnownProduct tells the two apart.
    if (entry == nullptr || selector < 1 || selector > 11)
        return 0;
    return entry->values[kSelectorSlot[selector]];
}

bool VrxIsKnownProduct(uint32_t productCode)
{
    return FindProduct(productCode) != nullptr;
}

std::string VrxGetProductName(uint32_t productCode, bool withMaker)
{
    const VrxProductEntry* entry = FindProduct(productCode);
    return entry ? NameWithMaker(*entry, entry->name, withMaker) : std::string();
}

std::string VrxGetProductTitle(uint32_t productCode, bool withMaker)
{
    const VrxProductEntry* entry = FindProduct(productCode);
    return entry ? NameWithMaker(*entry, entry->title, withMaker) : std::string();
}

std::string VrxGetProductAltName(uint32_t productCode)
{
    const VrxProductEntry* entry = FindProduct(productCode);
    return entry ? UnscrambleText(entry->altName) : std::string();
}

std::string VrxGetAppDisplayName(uint32_t productCode)
{
    // Two selectors decide together: selector 2 asks for the maker, and NameWithMaker still drops
    // it when selector 3 is nonzero.
    return VrxGetProductTitle(productCode, VrxGetProductValue(productCode, 2) != 0);
}

std::string VrxGetFamilyTag(uint8_t familyKey)
{
    const VrxStoredIdentity& data = VrxStoredIdentityData();
    for (size_t i = 0; i < data.familyCount; ++i) {
        if (data.families[i].key == familyKey)
            return UnscrambleText(data.families[i].tag);
    }
    return {};
}

// 0x3099 splits into major 3, minor 0, the release flag and index 25. 25 / 22 is 1 and 25 % 22 is
// 3, the letter "e", so the text is "v3.01e". 0x2503 has no release flag and gives "v2.5-beta-3".
std::string VrxFormatVersion(uint16_t buildWord)
{
    const int major = buildWord >> 12;
    const int minor = (buildWord >> 8) & 0xF;
    const int index = buildWord & 0x7F;
    std::string text = "v";
    text.append(std::to_string(major)).append(".").append(std::to_string(minor));
    if ((buildWord & 0x80) == 0)
        return text.append("-beta-").append(std::to_string(index));
    // The 22 letters leave out b, l, o and x. Their number must match the divisor 22 and the limit
    // 21 below.
    static constexpr char kLetters[] = "acdefghijkmnpqrstuvwyz";
    if (index > 21)
        text += std::to_string(index / 22);
    text += kLetters[index % 22];
    return text;
}

const std::string& VrxGetMakerKeyName()
{
    // The static is filled once, on the first call, so the returned reference stays valid for
    // later callers. The getters below work the same way.
    static const std::string text = UnscrambleText(VrxStoredIdentityData().maker);
    return text;
}

const std::string& VrxGetMakerName()
{
    static const std::string text = UnscrambleText(VrxStoredIdentityData().maker);
    return text;
}

const std::string& VrxGetCommunityName()
{
    static const std::string text = UnscrambleText(VrxStoredIdentityData().community);
    return text;
}

const std::string& VrxGetArchiveSignature()
{
    static const std::string text = UnscrambleText(VrxStoredIdentityData().archiveSignature);
    return text;
}

const std::string& VrxGetErrorReportBase()
{
    static const std::string text = UnscrambleText(VrxStoredIdentityData().errorReportBase);
    return text;
}

const std::string& VrxGetAboutText()
{
    static const std::string text = UnscrambleText(VrxStoredIdentityData().aboutText);
    return text;
}

std::string VrxGetWebPagePath(bool& onCommunitySite, int page)
{
    // An index out of range returns before onCommunitySite is set, so the caller's value stays as
    // it was.
    if (page < 1 || page > 12)
        return {};
    onCommunitySite = page == 5;
    return UnscrambleText(VrxStoredIdentityData().pagePaths[page - 1]);
}

std::string VrxGetDefaultWebBase(bool community)
{
    const VrxStoredIdentity& data = VrxStoredIdentityData();
    return UnscrambleText(community ? data.communityBase : data.makerBase);
}

void VrxGetDefaultArchiveKey(uint8_t key[16])
{
    // The array parameter is only a pointer: the caller must provide room for 16 bytes.
    std::memcpy(key, VrxStoredIdentityData().archiveKey, 16);
}

// The codes are indexes into the names of VrxOsVersionName, so both must change together. Family 2
// with 6.1 gives 8 + 1 = 9, "Windows 7", while 6.3 gives 0.
uint16_t VrxOsVersionCode(uint32_t platformId, uint32_t major, uint32_t minor)
{
    if (platformId == 1) {
        if (major < 4)
            return 0;
        // The minor number separates the 9x systems: 0 gives 1, 10 gives 2 and 90 gives 3.
        return minor < 10 ? 1 : minor < 90 ? 2 : 3;
    }
    if (platformId != 2)
        return 0;
    if (major == 4)
        return 4;
    if (major == 5)
        return minor == 0 ? 5 : minor == 1 ? 6 : 7;
    if (major == 6 && minor <= 2)
        return static_cast<uint16_t>(8 + minor);
    return 0;
}

uint16_t VrxGetOsVersion()
{
    return 0;
}

const char* VrxOsVersionName(uint16_t code)
{
    static constexpr const char* kNames[] = { "Unknown", "Windows 95", "Windows 98", "Windows Me", "Windows NT4",
        "Windows 2000", "Windows XP", "Windows 2003", "Windows Vista", "Windows 7", "Windows 8" };
    return code <= 10 ? kNames[code] : nullptr;
}

const char* InstallValueName(int index)
{
    // The position is the index callers pass, so a new name belongs at the end, together with a
    // higher limit below.
    static constexpr const char* kNames[] = { "Filestamp", "Regstamp", "Level", "AppFolder", "MidiOut", "MidiIn",
        "InitLib", "Instrum", "Tuning", "HeadLeft", "BassTop" };
    return index >= 0 && index <= 10 ? kNames[index] : nullptr;
}
