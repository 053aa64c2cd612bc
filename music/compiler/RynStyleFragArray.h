#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// One piece of a plan: material of a style section (or silence, section and start none)
// stretched or squeezed from its source length to its placed length.
struct RynStylePiece {
    int32_t section = INT32_MIN;
    int32_t start = INT32_MIN;
    int32_t sourceLength = 0;
    int32_t placedLength = 0;
    bool IsSilence() const { return section == INT32_MIN; }
};

// A plan of fragment pieces that together fill a target span, in play order.
class CRynStyleFragArray {
public:
    CRynStyleFragArray() = default;
    virtual ~CRynStyleFragArray() = default;

    int32_t GetTotalLength() const { return m_total; }
    int GetCount() const { return int(m_pieces.size()); }
    const RynStylePiece& GetAt(int index) const;
    void RemoveAll();
    void Add(int32_t section, int32_t start, int32_t sourceLength, int32_t placedLength);
    void AddSilence(int32_t length) { Add(INT32_MIN, INT32_MIN, length, length); }
    void AddCopy(const RynStylePiece& piece);
    // Cuts pieces from the front until the total is the length.
    void TrimToLength(int32_t length);
    // The other plan once (length none), or repeated until the length is filled.
    void AppendRepeated(const CRynStyleFragArray& other, int32_t length);

private:
    std::vector<RynStylePiece> m_pieces;
    int32_t m_total = 0;
};
