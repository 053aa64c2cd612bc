/*
 * Converts style fragments between separate kind and substyle numbers, a packed 16-bit code and a
 * readable name such as "Fill In AB". Building a name goes from numbers through the kind table and
 * the substyle letters; reading one tries each entry of the same table, and ParseFragmentName
 * packs what MatchFragmentName finds. The functions share only constants, so calls need no
 * particular order.
 */
#include "music/basics/StyleFragment.h"

#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2012;

// Indexed by kind - 1, so the order must follow the RynFragmentKind values 1 to 4.
constexpr const char* kFragmentKindNames[] = {"Main", "Fill In", "Intro", "Ending"};

char AsciiUpper(char c)
{
    CVrxTraceScope trace(kFileId, 9);
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    CVrxTraceScope trace(kFileId, 10);
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (AsciiUpper(text[i]) != AsciiUpper(prefix[i]))
            return false;
    }
    return true;
}
} // namespace

uint16_t MakeFragmentCode(int32_t kind, int32_t substyle, int32_t second)
{
    CVrxTraceScope trace(kFileId, 1);
    // Each part is masked to its field before the shift, so a large or negative value cannot spill
    // into its neighbour: kind 2, substyle 1, second 2 gives 0x0212.
    return uint16_t((uint32_t(kind) & 0xFF) << 8 | (uint32_t(substyle) & 0xF) << 4 | (uint32_t(second) & 0xF));
}

int32_t SplitFragmentCode(uint16_t code, int32_t& substyle, int32_t& second)
{
    CVrxTraceScope trace(kFileId, 2);
    substyle = (code >> 4) & 0xF;
    second = code & 0xF;
    return code >> 8;
}

const char* GetFragmentKindName(int32_t kind)
{
    CVrxTraceScope trace(kFileId, 3);
    if (kind < RYN_FRAGMENT_MAIN || kind > RYN_FRAGMENT_ENDING)
        return nullptr;
    return kFragmentKindNames[kind - 1];
}

char SubstyleLetter(int32_t substyle)
{
    CVrxTraceScope trace(kFileId, 4);
    if (substyle >= 1 && substyle <= 4)
        return char('A' + substyle - 1);
    if (substyle == kRynSubstyleX)
        return 'X';
    return 0;
}

int32_t ParseSubstyleLetter(char letter)
{
    CVrxTraceScope trace(kFileId, 5);
    const char upper = AsciiUpper(letter);
    if (upper >= 'A' && upper <= 'D')
        return upper - 'A' + 1;
    if (upper == 'X')
        return kRynSubstyleX;
    return 0;
}

std::string GetFragmentName(int32_t kind, int32_t substyle, int32_t second)
{
    CVrxTraceScope trace(kFileId, 6);
    const char* kindName = GetFragmentKindName(kind);
    if (kindName == nullptr)
        return {};
    std::string name = kindName;
    name += ' ';
    if (const char letter = SubstyleLetter(substyle))
        name += letter;
    if (kind == RYN_FRAGMENT_FILL_IN) {
        if (const char letter = SubstyleLetter(second))
            name += letter;
    }
    return name;
}

int32_t MatchFragmentName(std::string_view text, int32_t& substyle, int32_t& second)
{
    CVrxTraceScope trace(kFileId, 7);
    substyle = 0;
    second = 0;
    for (int32_t kind = RYN_FRAGMENT_MAIN; kind <= RYN_FRAGMENT_ENDING; ++kind) {
        const std::string_view name = kFragmentKindNames[kind - 1];
        const size_t letters = kind == RYN_FRAGMENT_FILL_IN ? 2 : 1;
        // The exact length is tested first, so the reads of the space and the letters stay inside
        // the text; "Fill In AB" needs 7 + 1 + 2 = 10 characters.
        if (text.size() != name.size() + 1 + letters || !StartsWithNoCase(text, name) || text[name.size()] != ' ')
            continue;
        const int32_t first = ParseSubstyleLetter(text[name.size() + 1]);
        // The first substyle must be A to D; X is accepted only as the second letter of a fill-in.
        if (first < 1 || first > 4)
            continue;
        int32_t next = 0;
        if (letters == 2) {
            next = ParseSubstyleLetter(text[name.size() + 2]);
            if (next == 0)
                continue;
        }
        substyle = first;
        second = next;
        return kind;
    }
    return 0;
}

uint16_t ParseFragmentName(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 8);
    int32_t substyle = 0;
    int32_t second = 0;
    const int32_t kind = MatchFragmentName(text, substyle, second);
    // A failed match leaves both outputs at 0 and answers kind 0, so the code is then 0.
    return MakeFragmentCode(kind, substyle, second);
}
