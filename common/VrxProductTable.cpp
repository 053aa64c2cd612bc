/*
 * Holds the constant identity data and hands it out by reference through two accessors. Scramble
 * turns each literal into its stored form during compilation, the tables point at the resulting
 * bytes, and kIdentity gathers the tables and texts. Readers must pass a text through
 * UnscrambleText before showing it.
 */
#include "common/VrxProduct.h"
#include "common/VrxProductTable.h"

#include <iterator>

// Every identity value that the program chooses for itself lives here. The texts are
// scrambled at compile time, so the binary carries only their scrambled form.

namespace {

// The struct wraps the array because a function cannot return a bare one. N counts the terminator.
template <size_t N>
struct ScrambledText {
    char bytes[N];
};

template <size_t N>
constexpr ScrambledText<N> Scramble(const char (&text)[N])
{
    ScrambledText<N> out {};
    for (size_t i = 0; i < N; ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The terminator is below 0x20 and stays 0, while no other character can turn into 0:
        // results for 0x20 and above lie between 0x20 and 0xFF. The bytes therefore remain a C
        // string that ends where the literal did.
        out.bytes[i] = static_cast<char>(b < 0x20 ? b : static_cast<unsigned char>(0x1F - b));
    }
    return out;
}

constexpr auto kName = Scramble("Kestrova");
constexpr auto kTitle = Scramble("Kestrova");
constexpr auto kAltName = Scramble("Kestrova Music Arranger");
constexpr auto kMaker = Scramble("Vorlane");
constexpr auto kCommunity = Scramble("Vorlane Network");
constexpr auto kArchiveSignature = Scramble("Vorlane Archive");
constexpr auto kErrorReportBase = Scramble("https://www.vorlane.example/support/fault-report");
constexpr auto kAboutText = Scramble("Music arranging software by Vorlane");
constexpr auto kCommunityBase = Scramble("https://network.vorlane.example");
constexpr auto kMakerBase = Scramble("https://www.vorlane.example");
constexpr auto kFamilyTag = Scramble("arng");

// The number in each name is the page index that VrxGetWebPagePath takes, so reordering the list
// in kIdentity would change what callers get.
constexpr auto kPage1 = Scramble("support/help");
constexpr auto kPage2 = Scramble("support/faq");
constexpr auto kPage3 = Scramble("products/family");
constexpr auto kPage4 = Scramble("products/register");
constexpr auto kPage5 = Scramble("support/technical");
constexpr auto kPage6 = Scramble("support/updates");
constexpr auto kPage7 = Scramble("products/styles");
constexpr auto kPage8 = Scramble("support/feedback");
constexpr auto kPage9 = Scramble("products/purchase");
constexpr auto kPage10 = Scramble("products/news");
constexpr auto kPage11 = Scramble("support/tutorials");
constexpr auto kPage12 = Scramble("products/family/tag");

// 'KSTV'. Selectors 2=0, 3=0, 6=1, 9=0, 7=1, 1=0, 8=0, 4=1, 5=1, 10=1, 11=1.
constexpr uint32_t kProductCode = 0x4B535456u;

// The values stand in stored order, not selector order: the third one, 1, belongs to selector 6.
// kSelectorSlot does the mapping, so both must keep the same order.
const VrxProductEntry kProducts[] = {
    { kProductCode, 1, kName.bytes, kTitle.bytes, kAltName.bytes, { 0, 0, 1, 0, 1, 0, 0, 1, 1, 1, 1 } },
};

const VrxFamilyEntry kFamilies[] = {
    { 1, kFamilyTag.bytes },
};

// The initializers are matched to fields by position. std::size keeps the two counts right when a
// row is added to either table.
const VrxStoredIdentity kIdentity = {
    kProducts,
    std::size(kProducts),
    kFamilies,
    std::size(kFamilies),
    kMaker.bytes,
    kCommunity.bytes,
    kArchiveSignature.bytes,
    kErrorReportBase.bytes,
    kAboutText.bytes,
    kCommunityBase.bytes,
    kMakerBase.bytes,
    { kPage1.bytes, kPage2.bytes, kPage3.bytes, kPage4.bytes, kPage5.bytes, kPage6.bytes, kPage7.bytes,
        kPage8.bytes, kPage9.bytes, kPage10.bytes, kPage11.bytes, kPage12.bytes },
    // Obfuscation of the enciphered archive body only; a setting can replace it.
    { 0x5A, 0x3C, 0x91, 0x0E, 0xB7, 0x62, 0xD4, 0x29, 0x8F, 0x13, 0xE6, 0x75, 0x48, 0xAD, 0x1B, 0xC0 },
};

// The product code must also appear in kProducts, or lookups for the running program find nothing.
// VrxFormatVersion turns the build word 0x3099 into "v3.01e".
const VrxProductRecord kRecord = { kProductCode, 6, 0x3099, 0, 0 };

} // namespace

const VrxStoredIdentity& VrxStoredIdentityData()
{
    return kIdentity;
}

const VrxProductRecord& VrxGetProductRecord()
{
    return kRecord;
}
