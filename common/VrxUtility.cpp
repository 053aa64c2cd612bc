/*
 * Converts numbers to and from their stored texts, fills product placeholders, builds web
 * addresses, and splits, searches and joins texts and paths. Most number readers pass through one
 * range-checking template, paired with the scan that matches the writer's decimal or hexadecimal
 * form. Placeholder and address building draw on the product data and the registry-backed web
 * bases. Nearly every function opens a trace scope whose number identifies it in fault reports, so
 * these numbers must stay unique within file id 5. The element faces are the only state kept here
 * between calls.
 */
#include "common/VrxUtility.h"

#include "common/VrxProduct.h"
#include "common/VrxRegistry.h"
#include "common/VrxSystem.h"
#include "common/VrxTraceScope.h"
#include "platform/core/HexText.h"
#include "platform/shell/ShellFolders.h"

namespace {

constexpr uint16_t kFileId = 5;

// Reads a number with the scan that partners its writer and accepts it only within [min, max].
template <typename T, typename Read>
bool ReadInRange(T& value, std::string_view text, T min, T max, bool (*scan)(std::string_view, Read&))
{
    // The scan fills its own type, which can be wider than T, and the range is tested before
    // narrowing. For a byte, "1FF" reads as 511 and is refused above 255 instead of being cut to
    // 255. The output is written only on success.
    Read read {};
    if (!scan(text, read) || read < min || read > max)
        return false;
    value = static_cast<T>(read);
    return true;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Continues behind the inserted text, so a replacement that contains the searched text is
        // not expanded again without end.
        pos += to.size();
    }
}

// Shared by the whole process: a face set through VrxGetElementFace stays in force for later
// callers.
std::string g_elementFaces[2] = { "Tahoma", "Verdana" };

} // namespace

bool VrxTextToBool(bool& flag, std::string_view text)
{
    CVrxTraceScope trace(kFileId, 1);
    uint16_t value = 0;
    if (!ScanHex16(text, value))
        return false;
    // Any nonzero number counts as true, so "2" is true as well as "1".
    flag = value != 0;
    return true;
}

bool VrxTextToByte(uint8_t& value, std::string_view text, uint8_t min, uint8_t max)
{
    CVrxTraceScope trace(kFileId, 2);
    // Bytes are stored in hexadecimal, so "10" means 16; the limits are plain numbers, not texts.
    return ReadInRange(value, text, min, max, ScanHex16);
}

bool VrxTextToShort(int16_t& value, std::string_view text, int16_t min, int16_t max)
{
    CVrxTraceScope trace(kFileId, 3);
    // Signed values are read in decimal, matching std::to_string in VrxShortToText; mixing the two
    // forms would change stored numbers.
    return ReadInRange(value, text, min, max, ScanDec16);
}

bool VrxTextToWord(uint16_t& value, std::string_view text, uint16_t min, uint16_t max)
{
    CVrxTraceScope trace(kFileId, 4);
    return ReadInRange(value, text, min, max, ScanHex16);
}

bool VrxTextToLong(int32_t& value, std::string_view text, int32_t min, int32_t max)
{
    CVrxTraceScope trace(kFileId, 5);
    return ReadInRange(value, text, min, max, ScanDec32);
}

bool VrxTextToDword(uint32_t& value, std::string_view text, uint32_t min, uint32_t max)
{
    CVrxTraceScope trace(kFileId, 6);
    return ReadInRange(value, text, min, max, ScanHex32);
}

bool VrxTextToInt(int& value, std::string_view text, int min, int max)
{
    CVrxTraceScope trace(kFileId, 7);
    return ReadInRange(value, text, min, max, ScanDec32);
}

bool VrxHexTextToInt(int& value, std::string_view text, int min, int max)
{
    CVrxTraceScope trace(kFileId, 8);
    uint32_t read = 0;
    if (!ScanHex32(text, read))
        return false;
    // The range must be tested after the conversion to signed: "FFFFFFFF" reads as 4294967295 and
    // becomes -1, which then passes a minimum of -1. ReadInRange would compare the unsigned value
    // and refuse it.
    const auto signedRead = static_cast<int32_t>(read);
    if (signedRead < min || signedRead > max)
        return false;
    value = signedRead;
    return true;
}

std::string VrxBoolToText(bool flag)
{
    CVrxTraceScope trace(kFileId, 9);
    return flag ? "1" : "0";
}

std::string VrxByteToText(uint8_t value)
{
    CVrxTraceScope trace(kFileId, 10);
    // The value is widened to 32 bits for the shared formatter, which does not change the number:
    // 255 stays 255.
    return FormatHex32(value);
}

std::string VrxShortToText(int16_t value)
{
    CVrxTraceScope trace(kFileId, 11);
    return std::to_string(value);
}

std::string VrxWordToText(uint16_t value)
{
    CVrxTraceScope trace(kFileId, 12);
    return FormatHex32(value);
}

std::string VrxDwordToText(uint32_t value)
{
    CVrxTraceScope trace(kFileId, 13);
    return FormatHex32(value);
}

std::string VrxIntToText(int value)
{
    CVrxTraceScope trace(kFileId, 14);
    return std::to_string(value);
}

std::string VrxIntToHexText(int value)
{
    CVrxTraceScope trace(kFileId, 15);
    return FormatHex32(static_cast<uint32_t>(value));
}

const char* VrxGetPlaceholder(int number)
{
    CVrxTraceScope trace(kFileId, 16);
    static constexpr const char* kPlaceholders[] = { "#vr#", "#vrnet#", "#vrem#", "#vrelm#", "#vrec#", "#vrelc#",
        "#vrer#", "#web#", "#ver#" };
    // The table counts from 0 and the numbers from 1, so number 9 takes entry 8.
    return number >= 1 && number <= 9 ? kPlaceholders[number - 1] : nullptr;
}

std::string VrxExpandPlaceholders(std::string_view text, uint32_t productCode, uint16_t buildWord)
{
    CVrxTraceScope trace(kFileId, 17);
    std::string result(text);
    for (int number = 1; number <= 9; ++number) {
        const char* placeholder = VrxGetPlaceholder(number);
        // Skips the product and registry lookups for placeholders that the text does not use.
        if (result.find(placeholder) == std::string::npos)
            continue;
        std::string replacement;
        switch (number) {
        case 1: replacement = VrxGetMakerName(); break;
        case 2: replacement = VrxGetCommunityName(); break;
        case 3: replacement = VrxGetProductName(productCode, false); break;
        case 4: replacement = VrxGetProductName(productCode, true); break;
        case 5: replacement = VrxGetProductTitle(productCode, false); break;
        case 6: replacement = VrxGetProductTitle(productCode, true); break;
        case 7: replacement = VrxGetProductAltName(productCode); break;
        case 8: replacement = VrxGetWebBase(false); break;
        default: replacement = VrxFormatVersion(buildWord); break;
        }
        // Each pass works on the result of the earlier ones. A replacement that itself contains a
        // later placeholder is therefore expanded too, while an earlier placeholder brought in
        // this way stays as it is. A new placeholder needs the loop limit, the table, the range
        // test and this switch changed together.
        ReplaceAll(result, placeholder, replacement);
    }
    return result;
}

std::string VrxBuildWebPageAddress(int page, int mode, std::string_view installationNumber)
{
    CVrxTraceScope trace(kFileId, 18);
    bool community = false;
    // The page lookup also sets community, which chooses the web base below, so it has to run
    // first.
    const std::string path = VrxGetWebPagePath(community, page);
    if (path.empty())
        return {};
    std::string address = VrxGetWebBase(community) + "/" + path;
    // Mode 2 builds on mode 1: product number 7 and installation number "12" give "?eid=7&iid=12".
    // Other modes add nothing. The installation number is appended as given, without escaping.
    if (mode == 1 || mode == 2)
        address += "?eid=" + std::to_string(VrxGetProductNumber());
    if (mode == 2)
        address += "&iid=" + std::string(installationNumber);
    return address;
}

std::string VrxGetElementFace(int slot, std::string_view newFace)
{
    CVrxTraceScope trace(kFileId, 19);
    // Any nonzero slot selects the print face, so the index stays within the two entries.
    std::string& face = g_elementFaces[slot != 0 ? 1 : 0];
    if (!newFace.empty())
        face.assign(newFace.substr(0, 31));
    return face;
}

int VrxReverseFindChar(std::string_view text, char c)
{
    CVrxTraceScope trace(kFileId, 20);
    const size_t pos = text.rfind(c);
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

int VrxSplitText(std::vector<std::string>& pieces, std::string_view text, std::string_view separator)
{
    CVrxTraceScope trace(kFileId, 21);
    // Emptied before the separator is checked, so a failed call leaves no pieces from an earlier
    // one.
    pieces.clear();
    if (separator.empty()) {
        // An empty separator would match at the same place forever, because start would never
        // advance. The return is needed because AssertFail comes back when no handler is set.
        AssertFail(1);
        return 0;
    }
    size_t start = 0;
    // With "|" as separator, "a||b|" gives "a", "" and "b"; the empty rest after the last
    // separator adds no piece.
    for (size_t pos; (pos = text.find(separator, start)) != std::string_view::npos; start = pos + separator.size())
        pieces.emplace_back(text.substr(start, pos - start));
    if (start < text.size())
        pieces.emplace_back(text.substr(start));
    return static_cast<int>(pieces.size());
}

std::string VrxListField(std::string_view text, int index, char separator)
{
    CVrxTraceScope trace(kFileId, 31);
    size_t start = 0;
    // Each round moves start just behind the next separator. An index of 0 or less skips the loop
    // and yields the first field.
    for (int i = 0; i < index; ++i) {
        start = text.find(separator, start);
        if (start == std::string_view::npos)
            return {};
        ++start;
    }
    // For field 1 of "Chords|Song", start is 7 and no further separator is found. The count, npos
    // - 7, is then still far beyond the text, and substr stops at its end: "Song".
    return std::string(text.substr(start, text.find(separator, start) - start));
}

int VrxFindText(std::string_view text, std::string_view searched, int start, bool ignoreCase)
{
    CVrxTraceScope trace(kFileId, 22);
    // A start equal to the length is allowed; only an empty searched text can be found there.
    if (start < 0 || static_cast<size_t>(start) > text.size())
        return -1;
    size_t pos;
    if (ignoreCase)
        pos = VrxUpperText(text).find(VrxUpperText(searched), static_cast<size_t>(start));
    else
        pos = text.find(searched, static_cast<size_t>(start));
    return pos == std::string_view::npos ? -1 : static_cast<int>(pos);
}

bool VrxStartsWithNoCase(std::string_view text, std::string_view prefix)
{
    CVrxTraceScope trace(kFileId, 23);
    // An empty prefix is found at 0 and so counts as a match. A prefix that occurs only further on
    // gives a position above 0 and fails.
    return VrxFindText(text, prefix, 0, true) == 0;
}

std::string VrxDoubleChar(std::string_view text, char c)
{
    CVrxTraceScope trace(kFileId, 24);
    std::string result;
    result.reserve(text.size());
    for (const char ch : text) {
        result.push_back(ch);
        // With '&', "a&b" becomes "a&&b".
        if (ch == c)
            result.push_back(ch);
    }
    return result;
}

std::string VrxJoinPath(std::string_view folder, std::string_view name)
{
    CVrxTraceScope trace(kFileId, 25);
    std::string path(folder);
    // An empty name returns the folder unchanged, without a separator added. An empty folder
    // returns the bare name, so a relative name does not turn into one under the root.
    if (!name.empty()) {
        if (!path.empty() && path.back() != kVrxPathSeparator)
            path.push_back(kVrxPathSeparator);
        path += name;
    }
    return path;
}

std::string VrxJoinExtension(std::string_view base, std::optional<std::string_view> extension)
{
    CVrxTraceScope trace(kFileId, 26);
    std::string path(base);
    if (extension) {
        path.push_back('.');
        path += *extension;
    }
    return path;
}

std::string VrxPathFolder(std::string_view path)
{
    CVrxTraceScope trace(kFileId, 27);
    const size_t pos = path.rfind(kVrxPathSeparator);
    // The separator itself is dropped: "songs/a.txt" gives "songs". A path without a separator has
    // no folder part and gives an empty text.
    return pos == std::string_view::npos ? std::string() : std::string(path.substr(0, pos));
}

std::string VrxPathFileName(std::string_view path)
{
    CVrxTraceScope trace(kFileId, 28);
    const size_t pos = path.rfind(kVrxPathSeparator);
    // A path that ends in a separator gives an empty name.
    return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string VrxPathWithoutExtension(std::string_view path)
{
    CVrxTraceScope trace(kFileId, 29);
    return std::string(path.substr(0, path.rfind('.')));
}

std::string VrxPathExtension(std::string_view path)
{
    CVrxTraceScope trace(kFileId, 30);
    const size_t pos = path.rfind('.');
    return pos == std::string_view::npos ? std::string() : std::string(path.substr(pos + 1));
}

std::string VrxModuleFileName()
{
    CVrxTraceScope trace(kFileId, 32);
    std::string program;
    // Empty when the platform cannot tell the program's path.
    return ShellGetProgramPath(program) ? VrxPathFileName(program) : std::string();
}

char VrxUpperChar(char c)
{
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
    // tests.
    const auto b = static_cast<unsigned char>(c);
    // In these ranges the capital lies 0x20 lower: 0xE9 becomes 0xC9. 0xF7 is the division sign,
    // not a letter, and would otherwise turn into the multiplication sign at 0xD7.
    if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
        return static_cast<char>(b - 0x20);
    // These four letters have their capitals at other distances, 0x10 lower for the first three
    // and 0x60 lower for 0xFF. Everything else, digits and capitals included, is returned
    // unchanged.
    switch (b) {
    case 0x9A: return static_cast<char>(0x8A);
    case 0x9C: return static_cast<char>(0x8C);
    case 0x9E: return static_cast<char>(0x8E);
    case 0xFF: return static_cast<char>(0x9F);
    default: return c;
    }
}

std::string VrxUpperText(std::string_view text)
{
    // Works on single bytes and keeps the length, which VrxFindText relies on for its positions.
    std::string upper(text);
    for (char& c : upper)
        c = VrxUpperChar(c);
    return upper;
}
