/*
 * Supplies the product's print elements and decides which of them format a track. The constructor
 * registers the definitions once, then the ordered list with its masks if none is there. The two
 * track methods look ids up in kTrackElements through FindTrack, one taking the frame column and
 * the other the staff column. DrawSample covers the part elements that the base class does not
 * draw.
 */
#include "app/product/FormatSettings.h"

#include "common/VrxTraceScope.h"
#include "platform/resources/KepResources.h"
#include <iterator>

namespace {
constexpr uint16_t kFileId = 9204;
// The elements' names and sample texts, "|" between them, in the order below.
constexpr uint32_t kNames = 26630;
constexpr uint32_t kSamples = 26631;

// Puts red in the low byte: Rgb(188, 72, 12) is 0x0C48BC. Nothing is masked, so a value above 255
// would spill into the next colour.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | (g << 8) | (b << 16);
}

constexpr uint32_t kColours = kKepPrintTextColor | kKepPrintBackColor;
constexpr uint32_t kTutorials = 0x01, kFrame = 0x10, kBrief = 0x20, kStaff = 0x40;

// Elements 407 to 413 repeat the text colours of 400 to 406 in the same order but have no
// background. Element 402 and its counterpart 409, for instance, both use Rgb(188, 72, 12).
constexpr KepPrintElementDef kPartElements[] = {
    { 400, kKepPrintFace | kKepPrintBold | kKepPrintItalic | kColours, 0, Rgb(0, 0, 0), Rgb(255, 255, 255), 0, 0 },
    { 401, kColours, 0, Rgb(144, 144, 0), Rgb(255, 255, 224), 0, 0xFFFF },
    { 402, kColours, 0, Rgb(188, 72, 12), Rgb(255, 232, 224), 0, 0xFFFF },
    { 403, kKepPrintFace | kKepPrintItalic | kColours, 0, Rgb(128, 0, 0), Rgb(255, 224, 224), 0, 0 },
    { 404, kKepPrintFace | kKepPrintItalic | kColours, 0, Rgb(0, 0, 128), Rgb(224, 224, 255), 0, 0 },
    { 405, kColours, 0, Rgb(128, 0, 128), Rgb(245, 220, 245), 0, 0xFFFF },
    { 406, kColours, 0, Rgb(0, 128, 0), Rgb(224, 255, 224), 0, 0xFFFF },
    { 407, kKepPrintTextColor, 0, Rgb(0, 0, 0), 0, 0, 213 },
    { 408, kKepPrintTextColor, 0, Rgb(144, 144, 0), 0, 0, 0xFFFF },
    { 409, kKepPrintTextColor, 0, Rgb(188, 72, 12), 0, 0, 0xFFFF },
    { 410, kKepPrintTextColor, 0, Rgb(128, 0, 0), 0, 0, 214 },
    { 411, kKepPrintTextColor, 0, Rgb(0, 0, 128), 0, 0, 212 },
    { 412, kKepPrintTextColor, 0, Rgb(128, 0, 128), 0, 0, 0xFFFF },
    { 413, kKepPrintTextColor, 0, Rgb(0, 128, 0), 0, 0, 0xFFFF },
};

constexpr uint16_t kOrder[] = { 101, 102, 103, 104, 105, 106, 107, 108, 201, 202, 203, 204, 205, 206, 207, 208, 209, 210,
    211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223, 224, 225, 226, 227, 228, 400, 401, 402, 403, 404, 405,
    406, 407, 408, 409, 410, 411, 412, 413 };
constexpr uint32_t kAllSheets = kFrame | kBrief | kStaff;
// One mask for each id in kOrder, matched by position: 209 is the seventeenth id and gets kFrame |
// kBrief, while 407 to 413 get kStaff. Just the size of kOrder is passed on, so both arrays must
// keep the same length.
constexpr uint32_t kMasks[] = { kTutorials | kAllSheets, kTutorials, kTutorials, kTutorials, kTutorials, kTutorials,
    kTutorials, kTutorials, kFrame, kFrame, 0, kFrame, 0, 0, 0, 0, kFrame | kBrief, 0, 0, kAllSheets, kAllSheets, kStaff,
    kStaff, kStaff, kStaff, kStaff, kStaff, kStaff, kStaff, kStaff, kStaff, kStaff, kStaff, kAllSheets, kAllSheets,
    kAllSheets, 0, 0, 0, 0, 0, 0, 0, kStaff, kStaff, kStaff, kStaff, kStaff, kStaff, kStaff };

struct TrackElements {
    uint16_t trackId;
    uint16_t frame;
    uint16_t staff;
};
// In each row the staff element is the frame element plus 7, as with 404 and 411. Tracks 0x0100
// and 0x0200 share one pair.
constexpr TrackElements kTrackElements[] = {
    { 0x0100, 404, 411 },
    { 0x0200, 404, 411 },
    { 0x0300, 403, 410 },
    { 0x0400, 401, 408 },
    { 0x0401, 402, 409 },
    { 0x0402, 405, 412 },
    { 0x0500, 406, 413 },
    { 0x0600, 400, 407 },
};

// Gives null for a track without a row, which both callers take as a track to leave out.
const TrackElements* FindTrack(uint16_t trackId)
{
    CVrxTraceScope trace(kFileId, 3);
    for (const TrackElements& entry : kTrackElements) {
        if (entry.trackId == trackId)
            return &entry;
    }
    return nullptr;
}
} // namespace

CFormatSettings::CFormatSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    static const bool registered = (RegisterElementDefs(int(std::size(kPartElements)), kPartElements), true);
    (void)registered;
    if (GetElementCount() == 0)
        RegisterElementOrder(int(std::size(kOrder)), kOrder, kMasks, KepLoadString(kNames).c_str(),
                             KepLoadString(kSamples).c_str());
}

// Clears both lists first, so earlier contents are lost. A track id without a row adds nothing, so
// the results can be shorter than trackIds and their positions need not match it: 0x0400, an
// unknown id and 0x0500 give 401 and 406.
void CFormatSettings::GetTrackElementIds(
    const std::vector<uint16_t>& trackIds, std::vector<uint16_t>& elements, std::vector<uint16_t>& secondElements) const
{
    CVrxTraceScope trace(kFileId, 4);
    elements.clear();
    secondElements.clear();
    for (uint16_t trackId : trackIds) {
        if (const TrackElements* entry = FindTrack(trackId)) {
            elements.push_back(entry->frame);
            secondElements.push_back(entry->frame);
        }
    }
}

// Follows the same rules with the staff column. Repeats are kept, so 0x0100 followed by 0x0200
// gives 411 twice.
void CFormatSettings::GetStaffTrackElementIds(const std::vector<uint16_t>& trackIds, std::vector<uint16_t>& elements) const
{
    CVrxTraceScope trace(kFileId, 5);
    elements.clear();
    for (uint16_t trackId : trackIds) {
        if (const TrackElements* entry = FindTrack(trackId))
            elements.push_back(entry->staff);
    }
}

bool CFormatSettings::DrawSample(KepDC& dc, const KepRect& rect, uint16_t id) const
{
    CVrxTraceScope trace(kFileId, 2);
    if (CRynFormatSettings::DrawSample(dc, rect, id))
        return true;
    // The null test matters because an id inside the range can still have no element in this
    // object.
    if (id < 400 || id > 413 || GetElement(id) == nullptr)
        return false;
    DrawElementText(dc, rect, id, 100, 0);
    return true;
}
