#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The common library's utilities: the number texts in which settings, archives, event
// and segment texts store numbers, the product-name placeholders, and small text and
// path operations. Texts are Windows-1252 bytes.

// Text to number. Each reads the text as the C formatted scan reads its format (leading
// white space skipped, trailing characters ignored) and succeeds only when a number is read
// and lies within [min, max]; on failure the output is left as it was.
bool VrxTextToBool(bool& flag, std::string_view text); // "%hX", nonzero
bool VrxTextToByte(uint8_t& value, std::string_view text, uint8_t min = 0, uint8_t max = UINT8_MAX); // "%hX"
bool VrxTextToShort(int16_t& value, std::string_view text, int16_t min = INT16_MIN, int16_t max = INT16_MAX); // "%hd"
bool VrxTextToWord(uint16_t& value, std::string_view text, uint16_t min = 0, uint16_t max = UINT16_MAX); // "%hX"
bool VrxTextToLong(int32_t& value, std::string_view text, int32_t min = INT32_MIN, int32_t max = INT32_MAX); // "%ld"
bool VrxTextToDword(uint32_t& value, std::string_view text, uint32_t min = 0, uint32_t max = UINT32_MAX); // "%lX"
bool VrxTextToInt(int& value, std::string_view text, int min = INT32_MIN, int max = INT32_MAX); // "%d"
bool VrxHexTextToInt(int& value, std::string_view text, int min = INT32_MIN, int max = INT32_MAX); // "%lX"

// Number to text, the partners of the readers above.
std::string VrxBoolToText(bool flag); // "1" or "0"
std::string VrxByteToText(uint8_t value); // "%hX"
std::string VrxShortToText(int16_t value); // "%hd"
std::string VrxWordToText(uint16_t value); // "%hX"
std::string VrxDwordToText(uint32_t value); // "%lX"
std::string VrxIntToText(int value); // "%d"
std::string VrxIntToHexText(int value); // "%lX": -1 is FFFFFFFF

// Placeholder 1-9 ("#vr#" ... "#ver#"); null for another number.
const char* VrxGetPlaceholder(int number);
// Replaces the nine placeholders, in their order, by the product's names, the maker's web
// base and the version text of the build word.
std::string VrxExpandPlaceholders(std::string_view text, uint32_t productCode, uint16_t buildWord);
// The address of web page 1-12: mode 1 adds "?eid=", mode 2 also "&iid=" with the
// installation number. Empty for an unknown page.
std::string VrxBuildWebPageAddress(int page, int mode, std::string_view installationNumber);

// The face names of display (slot 0, initially "Tahoma") and print (slot 1, initially
// "Verdana") elements; a non-empty new face replaces the slot's face first.
std::string VrxGetElementFace(int slot, std::string_view newFace = {});

// Texts and paths. Paths use this system's separator, "/".
inline constexpr char kVrxPathSeparator = '/';

int VrxReverseFindChar(std::string_view text, char c);
// Pieces between separators, empty ones included; the rest after the last separator only
// when it is not empty. Returns the number of pieces. The separator must not be empty.
int VrxSplitText(std::vector<std::string>& pieces, std::string_view text, std::string_view separator);
// The index-th field of a list such as "Chords|Song"; empty when the list has fewer.
std::string VrxListField(std::string_view text, int index, char separator = '|');
int VrxFindText(std::string_view text, std::string_view searched, int start, bool ignoreCase);
bool VrxStartsWithNoCase(std::string_view text, std::string_view prefix);
std::string VrxDoubleChar(std::string_view text, char c);
std::string VrxJoinPath(std::string_view folder, std::string_view name);
// base, then "." and the extension when one is given (even an empty one).
std::string VrxJoinExtension(std::string_view base, std::optional<std::string_view> extension);
std::string VrxPathFolder(std::string_view path);
std::string VrxPathFileName(std::string_view path);
std::string VrxPathWithoutExtension(std::string_view path);
std::string VrxPathExtension(std::string_view path);

// Upper case of one Windows-1252 character, as the system's case mapping gives it.
char VrxUpperChar(char c);
std::string VrxUpperText(std::string_view text);
