#pragma once
#include <cstdint>
#include <map>
#include <memory>

class CRynFormulaSettings;
class CRynSectionRefex;
class CRynStyleManager;

// The run-time class of a refex: its name and a new empty refex of that class. The product
// names the class its song document makes.
struct RynRefexClass {
    const char* name;
    std::unique_ptr<CRynSectionRefex> (*create)();
};

// What every section of one song reaches through a single holder: the style manager and
// the song's active chord (kind 1) and scale (kind 3) type sets. Borrows all of them.
class CRynSectionRefex {
public:
    CRynSectionRefex();
    virtual ~CRynSectionRefex();
    CRynSectionRefex(const CRynSectionRefex&) = delete;
    CRynSectionRefex& operator=(const CRynSectionRefex&) = delete;

    static const RynRefexClass& ThisClass();

    void SetStyleManager(CRynStyleManager* manager);
    CRynStyleManager* GetStyleManager() const { return m_styleManager; }
    // Only the low byte of the kind counts; a null set removes the kind.
    void SetFormulaSet(uint32_t kind, CRynFormulaSettings* set);
    CRynFormulaSettings* GetFormulaSet(uint32_t kind) const;
    void Clear();

private:
    CRynStyleManager* m_styleManager = nullptr;
    std::map<uint8_t, CRynFormulaSettings*> m_sets;
};
