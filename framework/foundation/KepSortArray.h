#pragma once
#include <cstdint>
#include <vector>

// Parallel entries of key, value and pointer, ascending by unsigned key and stable for
// equal keys. Holds a handful of entries at a time (the events of one tick), so a
// linear scan finds the place of a new entry. The pointers are not owned.
class CKepSortArray {
public:
    CKepSortArray() = default;
    virtual ~CKepSortArray();

    // Inserts after every entry whose key is not greater.
    void Add(uint32_t key, int32_t value, void* pointer);

    int GetCount() const { return int(m_keys.size()); }
    uint32_t GetKeyAt(int index) const;
    int32_t GetValueAt(int index) const;
    void* GetPointerAt(int index) const;
    void RemoveAll();

private:
    std::vector<uint32_t> m_keys;
    std::vector<int32_t> m_values;
    std::vector<void*> m_pointers;
};
