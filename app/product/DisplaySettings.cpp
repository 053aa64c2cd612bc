/*
 * Adds the product's own track elements to the display settings and draws their samples. The
 * constructor registers the element definitions once per process, and the display order with its
 * names when no order exists yet. DrawSample lets the base class try first and handles just the
 * ids 401 to 410 itself.
 */
#include "app/product/DisplaySettings.h"

#include "common/VrxTraceScope.h"
#include "platform/resources/KepResources.h"
#include <iterator>

namespace {
constexpr uint16_t kFileId = 9203;
// The elements' names and sample texts, "|" between them, in the order below.
constexpr uint32_t kNames = 26624;
constexpr uint32_t kSamples = 26625;

constexpr uint32_t kBack = kKepElementBackground | kKepElementColor;
constexpr uint32_t kData = kKepElementText | kKepElementColor;

// The sixth field links each background with its text element in both directions, as 405 names 406
// and 406 names 405. Colours hold red in the low byte: 0x0C48BC is red 188, green 72, blue 12.
constexpr KepDisplayElementDef kTrackElements[] = {
    { 401, kBack, 0, 0xFFFFFF, 0, 402, 0, 0 },
    { 402, kKepElementText | kKepElementFace | kKepElementBold | kKepElementItalic | kKepElementColor, 0, 0x000000, 0, 401,
        0, 0 },
    { 403, kBack, 0, 0xD0FFFF, 0, 404, 0, 0 },
    { 404, kData, 0, 0x009090, 0, 403, 0xFFFF, 0 },
    { 405, kBack, 0, 0xCDE6FF, 0, 406, 0, 0 },
    { 406, kData, 0, 0x0C48BC, 0, 405, 0xFFFF, 0 },
    { 407, kBack, 0, 0xF4D9F5, 0, 408, 0, 0 },
    { 408, kData, 0, 0x800080, 0, 407, 0xFFFF, 0 },
    { 409, kBack, 0, 0xD0FFE0, 0, 410, 0, 0 },
    { 410, kData, 0, 0x008000, 0, 409, 0xFFFF, 0 },
};

// Names and samples are matched to these ids by position, so moving or adding an id needs the same
// change in strings 26624 and 26625.
constexpr uint16_t kOrder[] = { 101, 102, 103, 104, 105, 106, 107, 108, 201, 202, 203, 204, 206, 207, 208, 210, 211, 401,
    402, 403, 404, 405, 406, 407, 408, 409, 410, 109, 213, 212, 214, 215, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226,
    227, 205, 228, 209, 230, 229, 231, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243 };

} // namespace

CDisplaySettings::CDisplaySettings()
{
    CVrxTraceScope trace(kFileId, 1);
    // The comma expression makes the registration the initializer of a static, so it runs for the
    // first object and not for later ones.
    static const bool registered = (RegisterElementDefs(int(std::size(kTrackElements)), kTrackElements), true);
    (void)registered;
    if (GetElementCount() == 0)
        CKepDisplaySettings::RegisterElementOrder(int(std::size(kOrder)), kOrder, KepLoadString(kNames).c_str(),
                             KepLoadString(kSamples).c_str());
}

// Returns true once a sample is drawn, and false for an id that neither class handles or whose
// element is missing. Id 405 is drawn with element 406, and 406 with itself.
bool CDisplaySettings::DrawSample(KepDC& dc, const KepRect& rect, uint16_t id, uint16_t scheme,
                                  const CKepDisplayElement* text, const CKepDisplayElement* background) const
{
    CVrxTraceScope trace(kFileId, 2);
    if (CRynDisplaySettings::DrawSample(dc, rect, id, scheme, text, background))
        return true;
    if (id < 401 || id > 410)
        return false;
    // Both ids of the lyric pair show the text element 402, so asking for the background 401 gives
    // the same sample.
    if (id <= 402) {
        const CKepDisplayElement* lyric = GetElement(402);
        if (lyric != nullptr)
            DrawElementText(dc, rect, *lyric, 100, 0, false, 0xFFFFFFFF);
        return lyric != nullptr;
    }
    // Each back element pairs with the data element that follows it.
    const CKepDisplayElement* data = GetElement(uint16_t(id % 2 == 0 ? id : id + 1));
    if (data == nullptr)
        return false;
    DrawNoteSample(dc, rect, *data);
    return true;
}
