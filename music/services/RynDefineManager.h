#pragma once
#include "music/services/RynDefineDevice.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The library of instrument definitions read from the ".ins" files of the definitions
// folder, "Master.ins" first; a name defined twice keeps its first definition. Names are
// kept in collation order; an empty default definition answers for names not found.
class CRynDefineManager {
public:
    // Reads the folder's definition files.
    explicit CRynDefineManager(std::string_view folder);
    virtual ~CRynDefineManager();
    CRynDefineManager(const CRynDefineManager&) = delete;
    CRynDefineManager& operator=(const CRynDefineManager&) = delete;

    // Discards every definition and reads the folder again.
    void LoadAll(std::string_view folder);
    // False when the file cannot be read; adds its new definitions.
    bool ParseFile(std::string_view path);
    void RemoveAll();

    int GetCount() const { return static_cast<int>(m_names.size()); }
    // Indexes outside the list are internal faults; they answer empty values.
    std::string GetName(int index) const;
    const CRynDefineDevice& GetDefinition(int index) const;
    bool IsDrumDefinition(int index) const;
    // Exact, byte for byte; the None value when absent.
    int FindName(std::string_view name) const;
    const CRynDefineDevice& GetDefaultDefinition() const { return *m_default; }
    // Where the name goes in the sorted list; the None value when it is listed already.
    int FindInsertPosition(std::string_view name) const;

private:
    struct Added {
        std::string name;
        std::unique_ptr<CRynDefineDevice> device;
    };
    // Puts definitions of new, distinct names into the sorted lists in one pass.
    void MergeSorted(std::vector<Added>& added);

    std::unique_ptr<CRynDefineDevice> m_default;
    std::vector<std::string> m_names;
    std::vector<std::unique_ptr<CRynDefineDevice>> m_definitions;
};

// The order of definition names: letters compared without case first, then lower case
// before upper case, so names that differ only in case stay apart.
int DefineCompareNames(std::string_view a, std::string_view b);
