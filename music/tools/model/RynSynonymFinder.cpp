/*
 * Finds types that share their notes by asking the matcher for patterns with the same pitch
 * classes as a given one. Base types are tested at root 1, so a synonym's stored root is its
 * distance from the base plus one. The text, key and playback methods shift that root by the key
 * root minus one to reach the real key.
 */
#include "music/tools/model/RynSynonymFinder.h"

#include "common/VrxTraceScope.h"
#include "music/basics/DegreeArithmetic.h"
#include "music/basics/NoteArithmetic.h"
#include "music/basics/NoteNames.h"
#include "music/basics/NoteSpelling.h"
#include "music/theory/RynFormula.h"
#include "music/theory/RynFormulaSettings.h"
#include "music/theory/RynMatcher.h"
#include "music/theory/RynPattern.h"

namespace {
constexpr uint16_t kFileId = 2214;
constexpr int kSameNotes = 2;
} // namespace

// The search covers the active types at their possible roots, so an active base finds itself too;
// callers have to allow for that.
int CRynSynonymFinder::FindSameNotes(uint32_t pattern, std::vector<uint32_t>& found) const
{
    CVrxTraceScope trace(kFileId, 10);
    CRynMatcher matcher;
    matcher.FindPatterns(RynGetPatternPitchClasses(pattern), kSameNotes, 0xFFFF, 0, false, types_);
    matcher.GetPatterns(found);
    return int(found.size());
}

int CRynSynonymFinder::ListBaseTypes(std::vector<uint32_t>& bases) const
{
    CVrxTraceScope trace(kFileId, 1);
    bases.clear();
    std::vector<int> indices;
    types_.GetActiveIndices(indices);
    std::vector<uint32_t> found;
    for (int index : indices) {
        const uint32_t pattern = RynMakePattern(1, types_.GetAt(index)->GetPresentMask());
        // One hit is the type itself, so a base needs at least two.
        if (FindSameNotes(pattern, found) > 1)
            bases.push_back(pattern);
    }
    return int(bases.size());
}

int CRynSynonymFinder::ListSynonyms(uint32_t base, std::vector<uint32_t>& synonyms) const
{
    CVrxTraceScope trace(kFileId, 2);
    synonyms.clear();
    if (!CRynPattern(base).IsValid())
        return 0;
    std::vector<uint32_t> found;
    FindSameNotes(base, found);
    for (uint32_t pattern : found)
        if (pattern != base)
            synonyms.push_back(pattern);
    return int(synonyms.size());
}

std::string CRynSynonymFinder::GetSynonymRootText(uint32_t base, uint32_t synonym, int keyRoot, uint16_t flats,
    int namingStyle) const
{
    CVrxTraceScope trace(kFileId, 3);
    // The type is looked up by its mask alone; an unknown base type gives an empty text, as does a
    // key root outside 0-12.
    const CRynFormula* formula = types_.FindById(RynGetPatternMask(base));
    if (formula == nullptr || !CRynPattern(synonym).IsValid() || keyRoot < 0 || keyRoot > 12)
        return {};
    const int reference = keyRoot == 0 ? 1 : keyRoot;
    // In key 3, a synonym stored at root 10 moves up by 2 to note 12, which is then named as a
    // degree of the base on 3.
    const int root = TransposeNote(int(RynGetPatternRoot(synonym)), reference - 1);
    const int degree = GetChordDegree(reference, root, RynGetPatternMask(base));
    const uint16_t name = formula->GetIntervalName(degree);
    if (keyRoot == 0)
        return "(" + GetRomanNumeral(name) + ")";
    const uint16_t spelled = SimplifySpelling(SpellDegree(SpellNote(reference, flats), name), namingStyle, flats);
    return GetNoteName(spelled);
}

int CRynSynonymFinder::PlayStartPitch(bool synonym, uint32_t synonymPattern, int keyRoot, int partPitch,
    int keyRootPitch)
{
    CVrxTraceScope trace(kFileId, 9);
    const int synonymRoot = int(RynGetPatternRoot(synonymPattern));
    // With a part pitch of 60, the base starts at 54 and a synonym at root 10 starts at 54 + 9 =
    // 63.
    if (partPitch >= 0 && partPitch <= 127)
        return partPitch - 6 + (synonym && synonymRoot >= 1 ? synonymRoot - 1 : 0);
    if (!synonym)
        return keyRootPitch;
    const int note = int(RynGetPatternRoot(InKey(synonymPattern, keyRoot)));
    // The loop below could not end for such a note, as pitch % 12 + 1 stays within 1-12.
    if (note < 1 || note > 12)
        return keyRootPitch;
    // Starting one above the key root, pitch 60 and note 10 lead to 69; a synonym on the key
    // root's own note lands a full octave up.
    int pitch = keyRootPitch + 1;
    while (pitch % 12 + 1 != note)
        ++pitch;
    return pitch;
}

uint32_t CRynSynonymFinder::InKey(uint32_t pattern, int keyRoot)
{
    CVrxTraceScope trace(kFileId, 11);
    if (keyRoot < 1 || keyRoot > 12 || !CRynPattern(pattern).IsValid())
        return 0;
    const int root = TransposeNote(int(RynGetPatternRoot(pattern)), keyRoot - 1);
    return RynMakePattern(uint8_t(root), RynGetPatternMask(pattern));
}
