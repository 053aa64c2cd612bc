#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Style fragment codes: kind << 8 | substyle << 4 | second substyle. Kinds 1 "Main",
// 2 "Fill In" (two substyles), 3 "Intro", 4 "Ending"; substyles 1-4 are lettered A-D and
// 16 is lettered X (it does not fit the code's 4-bit fields).
enum RynFragmentKind : int32_t {
    RYN_FRAGMENT_MAIN = 1,
    RYN_FRAGMENT_FILL_IN = 2,
    RYN_FRAGMENT_INTRO = 3,
    RYN_FRAGMENT_ENDING = 4,
};
inline constexpr int32_t kRynSubstyleX = 16;

uint16_t MakeFragmentCode(int32_t kind, int32_t substyle, int32_t second);
int32_t SplitFragmentCode(uint16_t code, int32_t& substyle, int32_t& second);
// Null for kinds other than 1-4.
const char* GetFragmentKindName(int32_t kind);
// 'A'-'D' for 1-4, 'X' for 16, else 0.
char SubstyleLetter(int32_t substyle);
int32_t ParseSubstyleLetter(char letter);
std::string GetFragmentName(int32_t kind, int32_t substyle, int32_t second);
// The fragment kind a name spells (compared without regard to case), 0 when none.
int32_t MatchFragmentName(std::string_view text, int32_t& substyle, int32_t& second);
uint16_t ParseFragmentName(std::string_view text);
