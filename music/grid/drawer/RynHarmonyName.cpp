#include "music/grid/drawer/RynHarmonyName.h"

#include "music/basics/NoteSpelling.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynPattern.h"
#include "common/VrxTraceScope.h"
#include "platform/core/MulDiv.h"

#include <string>

namespace {
constexpr uint16_t kFileId = 2283;
}  // namespace

namespace {

constexpr uint32_t kMajorTriad = 0x89000000;
constexpr uint8_t kBassOctaveBase = 48;  // the bass of a slash chord sounds in the octave below middle C

std::string_view Trim(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Reads a note letter and its accidentals from the front of text; 0 when there is none.
uint16_t ReadNote(std::string_view& text)
{
    CVrxTraceScope trace(kFileId, 2);
    static constexpr char kLetters[] = "CDEFGAB";
    static constexpr uint8_t kNaturals[] = {1, 3, 5, 6, 8, 10, 12};
    if (text.empty())
        return 0;
    const char letter = text.front() >= 'a' && text.front() <= 'g' ? char(text.front() - 'a' + 'A') : text.front();
    const std::string_view letters(kLetters);
    const size_t index = letters.find(letter);
    if (index == std::string_view::npos)
        return 0;
    text.remove_prefix(1);
    int accidentals = 0;
    while (!text.empty() && (text.front() == '#' || text.front() == 'b') && accidentals > -2 && accidentals < 2) {
        // "b" after the letter is a flat unless it starts a type name ("Bbm" is B flat minor).
        accidentals += text.front() == '#' ? 1 : -1;
        text.remove_prefix(1);
    }
    return uint16_t((uint16_t(uint8_t(int8_t(accidentals))) << 8) | kNaturals[index]);
}

const CRynFormula* FindType(const CRynFormulaSettings& formulas, std::string_view name)
{
    CVrxTraceScope trace(kFileId, 3);
    if (name.empty())
        return formulas.FindById(kMajorTriad);
    const int32_t index = formulas.FindIndexByName(std::string(name));
    return index == KEP_NONE ? nullptr : formulas.GetAt(index);
}

} // namespace

bool RynParseHarmonyName(std::string_view text, const CRynFormulaSettings& formulas, RynHarmonyName& result)
{
    CVrxTraceScope trace(kFileId, 4);
    text = Trim(text);
    std::string_view rest = text;
    const uint16_t root = ReadNote(rest);
    if (root == 0)
        return false;
    uint8_t bass = 128;
    const bool chords = formulas.IsChordSet();
    if (chords) {
        const size_t slash = rest.rfind('/');
        if (slash != std::string_view::npos) {
            std::string_view bassText = Trim(rest.substr(slash + 1));
            const uint16_t bassCode = ReadNote(bassText);
            if (bassCode == 0 || !bassText.empty())
                return false;
            bass = uint8_t(kBassOctaveBase + PlainNote(bassCode) - 1);
            rest = rest.substr(0, slash);
        }
    }
    rest = Trim(rest);
    const CRynFormula* type = FindType(formulas, rest);
    if (type == nullptr && !chords)
        return false;
    if (type == nullptr)
        return false;
    // A chord cell's slash bass is one of its own tones, so a bass the named chord does not hold
    // ("C/B", "Am/G", as a bass walks down under held chords) names the type that adds it
    // (Cmaj7/B, Am7/G), or, with no such type, the type that adds it an octave up ("F/G" is
    // Fadd9 over G); with neither the text names no chord. A tone of the named chord in any
    // octave (the 9th, 11th or 13th too) keeps its type.
    const uint16_t classes = RynGetPatternPitchClasses(RynMakePattern(uint8_t(PlainNote(root)), type->GetPresentMask()));
    if (bass != 128 && (classes & (0x8000u >> (bass % 12))) == 0) {
        const int interval = (bass % 12 - (PlainNote(root) - 1) + 12) % 12;
        const uint32_t mask = type->GetPresentMask();
        type = formulas.FindById(mask | (0x80000000u >> interval));
        // Compound degrees reach up to the 13th (chromatic degree 22).
        if (type == nullptr && interval + 12 < 22)
            type = formulas.FindById(mask | (0x80000000u >> (interval + 12)));
        if (type == nullptr)
            return false;
    }
    result.pattern = RynMakePattern(uint8_t(PlainNote(root)), type->GetPresentMask());
    result.rootCode = root;
    result.bassPitch = bass;
    return true;
}

bool RynSplitHarmonyNames(std::string_view text,
                          const std::function<bool(std::string_view, RynHarmonyName&)>& parse,
                          RynHarmonyName& first, RynHarmonyName& second)
{
    CVrxTraceScope trace(kFileId, 5);
    for (size_t cut = text.find(' '); cut != std::string_view::npos; cut = text.find(' ', cut + 1)) {
        RynHarmonyName left;
        RynHarmonyName right;
        if (parse(text.substr(0, cut), left) && parse(text.substr(cut + 1), right)) {
            first = left;
            second = right;
            return true;
        }
    }
    return false;
}
