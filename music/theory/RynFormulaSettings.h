#pragma once
#include "music/theory/RynFormula.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// An ordered set of chord types or of scale types. Kind word: bit 0 chord set, bit 1
// working set (empty defaults) rather than an application set (standard defaults).
// This holds what the theory layer resolves symbols against; the settings group's
// stored form and its song merging rules come with the settings layer.
class CRynFormulaSettings {
public:
    CRynFormulaSettings() = default;
    CRynFormulaSettings(const CRynFormulaSettings&) = delete;
    CRynFormulaSettings& operator=(const CRynFormulaSettings&) = delete;
    virtual ~CRynFormulaSettings() = default;

    void Init(uint16_t kindWord, uint16_t level);
    uint16_t GetKindWord() const { return m_kindWord; }
    uint16_t GetLevel() const { return m_level; }
    bool IsChordSet() const;
    int GetCount() const;
    const CRynFormula* GetAt(int index) const;
    void SetAt(int index, const CRynFormula* formula);
    void InsertAt(int index, const CRynFormula& formula);
    void Add(const CRynFormula& formula);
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
    void LoadStandard(int level);
    void CopyFrom(const CRynFormulaSettings& other, bool copyIdentity);
    bool IsEqual(const CRynFormulaSettings& other) const;

    std::string FormatChordSymbol(uint32_t pattern, uint16_t preference, bool showUnknown) const;
    std::string FormatScaleName(uint32_t pattern, uint16_t rootCode) const;

private:
    uint16_t m_kindWord = 0;
    uint16_t m_level = 0;
    std::vector<std::unique_ptr<CRynFormula>> m_formulas;
};
