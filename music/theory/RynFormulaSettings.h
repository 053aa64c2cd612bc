#pragma once
#include "framework/settings/KepSettings.h"
#include "music/theory/RynFormula.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// "Formula%ld" in the plain form (2), else "Fml%ld".
std::string RynFormulaKeyName(long number, int form);

// An ordered set of chord types or of scale types. Kind word: bit 0 chord set, bit 1
// working set (empty defaults) rather than an application set (standard defaults). The
// level chooses which active column of the standard tables the defaults use. A settings
// group of the application, and the "Chords" and "Scales" parts of a song.
class CRynFormulaSettings : public CKepSettings {
    KEP_SETTINGS_CLASS(CRynFormulaSettings)
public:
    // Reset flags of ResetFromStandard.
    static constexpr uint16_t kRemoveCustom = 0x80;
    static constexpr uint16_t kAlternateNames = 0x200;
    static constexpr uint16_t kRequiredDegrees = 0x400;
    static constexpr uint16_t kNames = 0x800;
    static constexpr uint16_t kStandardOrder = 0x4000;
    static constexpr uint16_t kActiveFlags = 0x8000;

    CRynFormulaSettings() = default;
    CRynFormulaSettings(const CRynFormulaSettings&) = delete;
    CRynFormulaSettings& operator=(const CRynFormulaSettings&) = delete;
    ~CRynFormulaSettings() override = default;

    void Init(uint16_t kindWord, uint16_t level) override;
    uint16_t GetKindWord() const { return m_kindWord; }
    uint16_t GetLevel() const { return m_level; }
    bool IsChordSet() const;
    int GetCount() const;
    const CRynFormula* GetAt(int index) const;
    void SetAt(int index, const CRynFormula* formula);
    void InsertAt(int index, const CRynFormula& formula);
    void Add(const CRynFormula& formula);
    // A null type is a caller's fault: nothing is added.
    void Add(const CRynFormula* formula);
    void RemoveAt(int index);
    void Move(int from, int to);
    void SetActive(int index, bool active);
    void RemoveAll();

    int32_t FindIndexById(uint32_t id) const;
    const CRynFormula* FindById(uint32_t id) const;
    int32_t FindIndexByName(const std::string& name) const;
    int GetActiveIndices(std::vector<int>& indices) const;
    int GetActiveCount() const;
    int GetActiveIndicesBySize(std::vector<int>& indices) const;
    const CRynFormula* GetFirst(bool activeOnly) const;

    void SetDefaults();
    void ResetDefaults() override { SetDefaults(); }
    void LoadStandard(int level);
    void CopyFrom(const CRynFormulaSettings& other, bool copyIdentity);
    void CopyFrom(const CKepSettings& other, bool copyIdentity) override;
    bool IsEqual(const CRynFormulaSettings& other) const;
    // False, and a caller's fault, when the other group is not a type set.
    bool IsEqual(const CKepSettings& other) const;

    // Stored form: "Fml1", "Fml2", ... in the standard form; form 2 is the plain form.
    void WriteToMap(KepStringMap& map) const override { WriteToMap(map, CRynFormula::kStandardForm); }
    bool ReadFromMap(const KepStringMap& map) override { return ReadFromMap(map, CRynFormula::kStandardForm); }
    void WriteToMap(KepStringMap& map, int form) const;
    // Stops at the first missing or empty key. A bad type is load problem 701, a repeated
    // id or name 702. An application set then gains the standard types it lacks.
    bool ReadFromMap(const KepStringMap& map, int form);

    // Editing support.
    bool ValidateUnique(const CRynFormula& formula, uint32_t oldId, std::string& message, bool& nameProblem) const;
    void UpdateExisting(const CRynFormulaSettings& other, bool activate);
    void AddMissing(const CRynFormulaSettings* source, const CRynFormulaSettings* exclude);
    bool RemoveCustom();
    void ResetFromStandard(int level, uint16_t flags);
    void Merge(const CRynFormulaSettings* extra, const CRynFormulaSettings* base);
    // Rebuilds a song's working set from the ids its symbols use; false when an id is known
    // to neither this set nor the application set, and then nothing this set held is lost.
    bool RebuildForSong(const std::vector<uint32_t>& usedIds, const CRynFormulaSettings& application,
                        CRynFormulaSettings& extra);

    std::string FormatChordSymbol(uint32_t pattern, uint16_t preference, bool showUnknown) const;
    std::string FormatScaleName(uint32_t pattern, uint16_t rootCode) const;

private:
    bool SameKind(const CRynFormulaSettings* other) const;
    std::string UnusedRenamedName() const;

    uint16_t m_kindWord = 0;
    uint16_t m_level = 0;
    std::vector<std::unique_ptr<CRynFormula>> m_formulas;
};
