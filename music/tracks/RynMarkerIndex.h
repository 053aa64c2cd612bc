#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The ascending (position, label) list of a section's markers, keyed by bar number.
// Text form: "position,hexlabel|" per marker.
class CRynMarkerIndex {
public:
    CRynMarkerIndex();
    virtual ~CRynMarkerIndex();

    int GetCount() const { return int(m_positions.size()); }
    int32_t GetTick(int index) const;
    std::string GetLabel(int index) const;
    // The next marker's position - 1, or end - 1 for the last.
    int32_t GetLastPosition(int index, int32_t end) const;
    int FindExact(int32_t position) const;
    int FindAtOrBefore(int32_t position) const;
    void Add(int32_t position, std::string_view label);
    void RemoveAll();
    void ToText(std::string& text) const;
    // Failure leaves the index empty.
    bool FromText(std::string_view text);

private:
    std::vector<int32_t> m_positions;
    std::vector<std::string> m_labels;
};
