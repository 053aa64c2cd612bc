/*
 * Supplies the table of default print attributes for elements 201 to 232 and registers it with the
 * base class when the first settings object is built. The two track mapping methods are
 * placeholders that return empty lists and report an assertion, so a derived class has to override
 * them before they are called. The sample pictures for the same ids are drawn by DrawSample, which
 * has to know every id in the table.
 */
#include "music/settings/RynFormatSettings.h"

#include "common/VrxTraceScope.h"

#include <iterator>

namespace {
constexpr uint16_t kFileId = 2203;

// Red sits in the lowest byte: Rgb(0, 160, 0) is 0xA000. Nothing is masked, so a part above 255
// would spill into the next colour.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | (g << 8) | (b << 16);
}

constexpr uint32_t kFont = kKepPrintFace | kKepPrintBold | kKepPrintItalic;
constexpr uint32_t kColor = kKepPrintTextColor;
constexpr uint32_t kSize = kKepPrintSize;

// The second value of a row combines the attribute flags of that element. Most rows carry a text
// colour in the fourth value; 210 has the back colour flag instead and puts its colour in the
// fifth.
constexpr KepPrintElementDef kMusicElements[] = {
    { 201, kColor | kSize, 0, Rgb(0, 0, 0), 0, 0, 0 },
    { 202, kFont | kColor, 0, Rgb(128, 0, 128), 0, 0, 0 },
    { 203, kFont, kKepPrintBold, 0, 0, 0, 0 },
    { 204, kFont | kColor, kKepPrintBold, Rgb(0, 0, 255), 0, 0, 0 },
    { 205, kFont | kColor, kKepPrintBold, Rgb(0, 160, 0), 0, 0, 0 },
    { 206, kFont | kColor, 0, Rgb(80, 80, 80), 0, 0, 0 },
    { 207, kFont | kColor, 0, Rgb(0, 128, 128), 0, 0, 0 },
    { 208, kKepPrintFace | kColor, 0, Rgb(255, 0, 0), 0, 0, 0 },
    { 209, kFont | kColor, kKepPrintBold, Rgb(0, 0, 0), 0, 0, 0 },
    { 210, kKepPrintBackColor, 0, 0, Rgb(224, 224, 224), 0, 0 },
    { 211, kColor, 0, Rgb(255, 0, 0), 0, 0, 0 },
    { 212, kFont | kColor | kSize, kKepPrintBold, Rgb(0, 0, 128), 0, 0, 0 },
    { 213, kFont | kColor | kSize, kKepPrintItalic, Rgb(0, 0, 0), 0, 0, 0 },
    { 214, kFont | kColor | kSize, 0, Rgb(128, 0, 0), 0, 0, 0 },
    { 215, kColor | kSize, kKepPrintItalic, Rgb(0, 0, 0), 0, 0, 0 },
    { 216, kFont | kColor | kSize, 0, Rgb(128, 0, 128), 0, 0, 0 },
    { 217, kFont | kColor | kSize, 0, Rgb(0, 0, 0), 0, 0, 0 },
    { 218, kColor, 0, Rgb(0, 0, 0), 0, 0, 0 },
    { 219, kColor, 0, Rgb(0, 0, 0), 0, 0, 0 },
    { 220, kColor | kSize, 0, Rgb(0, 0, 0), 0, 0, 0 },
    { 221, kFont | kColor | kSize, 0, Rgb(0, 0, 0), 0, 0, 0 },
    { 222, kFont | kColor | kSize, kKepPrintBold, Rgb(0, 0, 0), 0, 0, 0 },
    { 223, kColor | kSize, 0, Rgb(0, 0, 0), 0, 0, 0 },
    { 224, kColor | kSize, 0, Rgb(0, 0, 0), 0, 0, 0 },
    { 225, kColor | kSize, 0, Rgb(0, 0, 0), 0, 0, 0 },
    { 226, kFont | kColor | kSize, kKepPrintBold, Rgb(0, 0, 0), 0, 0, 0 },
    { 227, kFont | kColor | kSize, 0, Rgb(0, 0, 0), 0, 0, 0 },
    { 228, kColor, 0, Rgb(128, 0, 128), 0, 0, 0 },
    { 229, kFont | kKepPrintAlign | kColor | kSize, kKepPrintBold, Rgb(0, 0, 0), 0, -1, 0 },
    { 230, kFont | kColor | kSize, kKepPrintBold, Rgb(0, 128, 0), 0, 0, 0 },
    { 231, kColor, 0, Rgb(0, 0, 128), 0, 0, 0 },
    { 232, kFont | kColor | kSize, kKepPrintItalic, Rgb(0, 0, 0), 0, 0, 0 },
};
} // namespace

CRynFormatSettings::CRynFormatSettings()
{
    CVrxTraceScope trace(kFileId, 1);
    // A static local is initialised once, so later objects skip the registration. The comma
    // expression runs the call and then yields true for the variable.
    static const bool registered = (RegisterElementDefs(int(std::size(kMusicElements)), kMusicElements), true);
    (void)registered;
}

// Clears both lists before the assertion so that a caller reusing its vectors does not go on with
// ids from an earlier call.
void CRynFormatSettings::GetTrackElementIds(
    const std::vector<uint16_t>&, std::vector<uint16_t>& elements, std::vector<uint16_t>& secondElements) const
{
    CVrxTraceScope trace(kFileId, 2);
    elements.clear();
    secondElements.clear();
    AssertFail(351);
}

void CRynFormatSettings::GetStaffTrackElementIds(const std::vector<uint16_t>&, std::vector<uint16_t>& elements) const
{
    CVrxTraceScope trace(kFileId, 3);
    elements.clear();
    AssertFail(363);
}
