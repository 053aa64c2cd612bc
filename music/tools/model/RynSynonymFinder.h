#pragma once
#include <cstdint>
#include <string>
#include <vector>

class CRynFormulaSettings;

// Chord or scale types that, at some root, hold exactly the notes of another type: the base
// types that have such synonyms (each on C), the synonyms of one base (their roots relative
// to the base on C), and how a synonym's root reads in a key.
class CRynSynonymFinder {
public:
    explicit CRynSynonymFinder(const CRynFormulaSettings& types) : types_(types) { }

    int ListBaseTypes(std::vector<uint32_t>& bases) const;
    int ListSynonyms(uint32_t base, std::vector<uint32_t>& synonyms) const;
    // The synonym's root seen from the key root (1-12): its note spelled as the degree it is
    // of the base, or with key root 0 the Roman numeral of that degree in brackets.
    std::string GetSynonymRootText(uint32_t base, uint32_t synonym, int keyRoot, uint16_t flats, int namingStyle) const;
    // The base at the key root, or the synonym moved with it; 0 without a key root.
    static uint32_t InKey(uint32_t pattern, int keyRoot);
    // Where a played base or synonym starts, so that the two sound in one register. With the
    // pitch of the part that plays chords (128: none), half an octave below it, the synonym
    // raised by its root's distance from C; else the key root's audition pitch for the base,
    // and for the synonym the first pitch above that with the synonym's root in the key.
    static int PlayStartPitch(bool synonym, uint32_t synonymPattern, int keyRoot, int partPitch, int keyRootPitch);

private:
    int FindSameNotes(uint32_t pattern, std::vector<uint32_t>& found) const;

    const CRynFormulaSettings& types_;
};
