/*
 * Keeps the page set-up of one report kind, converts it to and from a text map, and computes
 * printable areas from margins and printer measures. Footer items sit in one list shared by the
 * process and registered once; the object's variant selects those that apply, so the variant has
 * to be right before footers are queried or read. Reading restores the defaults and then goes
 * through the keys in a fixed order until one fails. Margin sizes are converted at 25.5
 * millimetres to the inch in both directions.
 */
#include "framework/settings/KepPageSettings.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <vector>

namespace {
constexpr uint16_t kFileId = 1101;

struct FooterItem {
    uint16_t id;
    uint32_t mask;
    std::string name;
};

std::vector<FooterItem>& FooterItems()
{
    CVrxTraceScope trace(kFileId, 8);
    static std::vector<FooterItem> items;
    return items;
}

// Kind k is bit k - 1, so mask 5 covers kinds 1 and 3. The range is tested before the shift, since
// shifting by 32 or more is undefined; kind 0 matches nothing.
bool InKind(uint32_t mask, uint16_t kind)
{
    CVrxTraceScope trace(kFileId, 9);
    return kind >= 1 && kind <= 32 && (mask & (1u << (kind - 1))) != 0;
}

// Reads the keys in order; once one fails, later keys are not parsed.
class CMapReader {
public:
    explicit CMapReader(const KepStringMap& map) : m_map(map) {}
    // Once false it stays false: Find then returns null, and the methods below assign ok only
    // after a key was found.
    bool ok = true;

    void Switch(const char* key, bool& value)
    {
        CVrxTraceScope trace(kFileId, 10);
        // A missing key is no error; the value keeps the default set beforehand.
        if (const std::string* text = Find(key))
            ok = VrxTextToBool(value, *text);
    }
    void Margin(const char* key, int32_t& value)
    {
        CVrxTraceScope trace(kFileId, 11);
        if (const std::string* text = Find(key))
            ok = VrxTextToLong(value, *text, 5, 99);
    }
    // Tells whether the key was found, not whether its text was valid; validity goes to ok.
    bool Word(const char* key, uint16_t& value)
    {
        CVrxTraceScope trace(kFileId, 12);
        const std::string* text = Find(key);
        if (text != nullptr)
            ok = VrxTextToWord(value, *text);
        return text != nullptr;
    }

private:
    const std::string* Find(const char* key) const
    {
        CVrxTraceScope trace(kFileId, 13);
        if (!ok)
            return nullptr;
        const auto found = m_map.find(key);
        return found == m_map.end() ? nullptr : &found->second;
    }
    const KepStringMap& m_map;
};
} // namespace

void CKepPageSettings::RegisterFooterItems(int count, const uint16_t* ids, const uint32_t* masks, const char* names)
{
    CVrxTraceScope trace(kFileId, 1);
    auto& items = FooterItems();
    // A second registration is refused, not merged. ResetFooterItemsForTest empties the list and
    // so permits another.
    if (!items.empty()) {
        AssertFail(1681);
        return;
    }
    std::vector<std::string> pieces;
    VrxSplitText(pieces, names != nullptr ? names : "", "|");
    // Items beyond the last name piece get an empty name.
    for (int index = 0; index < count; ++index)
        items.push_back({ ids[index], masks[index], size_t(index) < pieces.size() ? pieces[size_t(index)] : std::string() });
}

void CKepPageSettings::ResetFooterItemsForTest()
{
    CVrxTraceScope trace(kFileId, 14);
    FooterItems().clear();
}

int CKepPageSettings::CountFooterItems() const
{
    CVrxTraceScope trace(kFileId, 15);
    return int(std::count_if(FooterItems().begin(), FooterItems().end(),
        [this](const FooterItem& item) { return InKind(item.mask, GetVariant()); }));
}

// n counts only the items of this variant, from 0. With masks 1, 2 and 3 and variant 2, n = 0
// gives the second item and n = 1 the third. Past the end it asserts, returns 0 and leaves the
// name as it was.
uint16_t CKepPageSettings::GetFooterItem(int n, std::string* name) const
{
    CVrxTraceScope trace(kFileId, 2);
    int seen = 0;
    for (const FooterItem& item : FooterItems()) {
        if (!InKind(item.mask, GetVariant()))
            continue;
        if (seen++ == n) {
            if (name != nullptr)
                *name = item.name;
            return item.id;
        }
    }
    AssertFail(1682);
    return 0;
}

bool CKepPageSettings::IsFooterItem(uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 16);
    // 0 means an empty position and is valid for every report kind.
    if (id == 0)
        return true;
    return std::any_of(FooterItems().begin(), FooterItems().end(),
        [this, id](const FooterItem& item) { return item.id == id && InKind(item.mask, GetVariant()); });
}

bool CKepPageSettings::UsesFixedFooters() const
{
    CVrxTraceScope trace(kFileId, 17);
    return false;
}

// Left takes precedence over right, and neither means the centre. This version ignores the first
// argument; overrides may use it.
uint16_t CKepPageSettings::GetFooter(bool, bool left, bool right) const
{
    CVrxTraceScope trace(kFileId, 18);
    return left ? footerLeft : right ? footerRight : footerCentre;
}

// ResetDefaults calls this for all three positions, so an override changes the defaults of a
// derived class without repeating the rest.
uint16_t CKepPageSettings::DefaultFooter(bool left, bool right) const
{
    CVrxTraceScope trace(kFileId, 19);
    return left ? 101 : right ? 102 : 0;
}

void CKepPageSettings::ResetDefaults()
{
    CVrxTraceScope trace(kFileId, 3);
    mirror = false;
    mirrorLeft = true;
    marginLeft = 25;
    marginTop = 25;
    marginRight = 25;
    marginBottom = 10;
    footer = true;
    lineAbove = true;
    footerLeft = DefaultFooter(true, false);
    footerCentre = DefaultFooter(false, false);
    footerRight = DefaultFooter(false, true);
    landscape = false;
}

// The key names must match those in ReadFromMap, which treats an unknown spelling as a missing key
// and silently keeps the default.
void CKepPageSettings::WriteToMap(KepStringMap& map) const
{
    CVrxTraceScope trace(kFileId, 4);
    map.clear();
    map["Mirror"] = VrxBoolToText(mirror);
    map["MirrorLeft"] = VrxBoolToText(mirrorLeft);
    map["MarginL"] = VrxIntToText(marginLeft);
    map["MarginT"] = VrxIntToText(marginTop);
    map["MarginR"] = VrxIntToText(marginRight);
    map["MarginB"] = VrxIntToText(marginBottom);
    map["Footer"] = VrxBoolToText(footer);
    map["LineAbove"] = VrxBoolToText(lineAbove);
    map["FooterL"] = VrxWordToText(footerLeft);
    map["FooterC"] = VrxWordToText(footerCentre);
    map["FooterR"] = VrxWordToText(footerRight);
    map["Landscape"] = VrxBoolToText(landscape);
}

// On failure the values read before the bad key remain and the later ones keep their defaults, so
// a caller that wants plain defaults after false must reset the object itself.
bool CKepPageSettings::ReadFromMap(const KepStringMap& map)
{
    CVrxTraceScope trace(kFileId, 5);
    ResetDefaults();
    CMapReader reader(map);
    reader.Switch("Mirror", mirror);
    reader.Switch("MirrorLeft", mirrorLeft);
    reader.Margin("MarginL", marginLeft);
    reader.Margin("MarginT", marginTop);
    reader.Margin("MarginR", marginRight);
    reader.Margin("MarginB", marginBottom);
    reader.Switch("Footer", footer);
    reader.Switch("LineAbove", lineAbove);
    for (auto [key, value] : { std::pair<const char*, uint16_t*> { "FooterL", &footerLeft }, { "FooterC", &footerCentre },
             { "FooterR", &footerRight } }) {
        // A footer id that isn't offered for this report kind becomes an empty position without
        // failing the read, so settings survive a change in the registered items.
        if (reader.Word(key, *value) && !IsFooterItem(*value))
            *value = 0;
    }
    reader.Switch("Landscape", landscape);
    return reader.ok;
}

void CKepPageSettings::CopyFrom(const CKepSettings& other, bool copyVariant)
{
    CVrxTraceScope trace(kFileId, 6);
    const auto* page = dynamic_cast<const CKepPageSettings*>(&other);
    // Tested before the base class copies anything, so an object of another class leaves this one
    // unchanged.
    if (page == nullptr) {
        AssertFail(1683);
        return;
    }
    CKepSettings::CopyFrom(other, copyVariant);
    mirror = page->mirror;
    mirrorLeft = page->mirrorLeft;
    marginLeft = page->marginLeft;
    marginTop = page->marginTop;
    marginRight = page->marginRight;
    marginBottom = page->marginBottom;
    footer = page->footer;
    lineAbove = page->lineAbove;
    footerLeft = page->footerLeft;
    footerCentre = page->footerCentre;
    footerRight = page->footerRight;
    landscape = page->landscape;
}

void KepGetMaxMargins(int& maxHorizontal, int& maxVertical, const KepPrinterMetrics& printer)
{
    CVrxTraceScope trace(kFileId, 20);
    const auto third = [](int pixels, int perInch) {
        // Guards the division; a printer without a resolution allows no margin.
        if (perInch <= 0)
            return 0;
        // A third of the printable size at 25.5 millimetres to the inch, to the nearest millimetre.
        return std::clamp(MulDiv(pixels, 51, perInch * 6), 0, 99);
    };
    // 4800 pixels at 600 per inch give 4800 * 51 / 3600 = 68 millimetres.
    maxHorizontal = third(printer.printableWidth, printer.pixelsPerInchX);
    maxVertical = third(printer.printableHeight, printer.pixelsPerInchY);
}

// Margins are measured from the paper's edge with 5 millimetres taken as already outside the
// printable area, so a margin of 5 gives an inset of 0. The landscape flag isn't consulted; the
// printer measures are used as they come.
void CKepPageSettings::GetPageRects(
    KepPageRect& page, KepPageRect& odd, KepPageRect& even, const KepPrinterMetrics& printer) const
{
    CVrxTraceScope trace(kFileId, 7);
    page = { 0, 0, printer.printableWidth, printer.printableHeight };
    const auto toPixels = [](int32_t millimetres, int perInch, int limit) {
        // Multiplying by 2 and dividing by 51 is a division by 25.5 in whole numbers: 25
        // millimetres at 600 per inch give 20 * 1200 / 51 = 470 pixels, rounded down. The 64-bit
        // type keeps the product from overflowing.
        const int64_t pixels = int64_t(millimetres - 5) * 2 * perInch / 51;
        // The limit of a third of the page per side leaves at least the middle third printable. It
        // must not be negative, as std::clamp needs ordered bounds.
        return int(std::clamp<int64_t>(pixels, 0, limit));
    };
    const int left = toPixels(marginLeft, printer.pixelsPerInchX, printer.printableWidth / 3);
    const int right = toPixels(marginRight, printer.pixelsPerInchX, printer.printableWidth / 3);
    const int top = toPixels(marginTop, printer.pixelsPerInchY, printer.printableHeight / 3);
    const int bottom = toPixels(marginBottom, printer.pixelsPerInchY, printer.printableHeight / 3);
    odd = { page.left + left, page.top + top, page.right - right, page.bottom - bottom };
    even = odd;
    if (mirror) {
        // Even pages swap left with right, or else top with bottom. With left 470 and right 117,
        // an odd page starts at 470 and an even one at 117.
        if (mirrorLeft)
            even = { page.left + right, page.top + top, page.right - left, page.bottom - bottom };
        else
            even = { page.left + left, page.top + bottom, page.right - right, page.bottom - top };
    }
}
