#pragma once
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Kind code of an event record, 32 bits:
//   24-31 family (0x10 raw MIDI, 0x20 music events, 0x30-0x36 segment events)
//   23    the record carries data bytes
//   20-22 number of int values (ticks and lengths, the values that rescaling touches)
//   16-19 number of small values (channel, note, velocity, controller values, ...)
//   0-15  variant: a MIDI status byte, 0xFF00 plus a meta-event type, or the family's own
// The code alone says how a record is laid out, so records can be copied, compared,
// rescaled and written as text without knowing what their family means.
constexpr bool KepEventHasData(uint32_t type) { return (type >> 23) & 1u; }
constexpr int KepEventIntCount(uint32_t type) { return int((type >> 20) & 0x7u); }
constexpr int KepEventParamCount(uint32_t type) { return int((type >> 16) & 0xFu); }
constexpr int KepEventValueCount(uint32_t type) { return KepEventIntCount(type) + KepEventParamCount(type); }
constexpr uint32_t KepEventFamily(uint32_t type) { return type >> 24; }
// Bits 28-31 of the family only: 0x30 for every segment family.
constexpr uint32_t KepEventFamilyGroup(uint32_t type) { return (type >> 24) & 0xF0u; }
constexpr uint32_t KepEventStatus(uint32_t type) { return type & 0xFFFFu; }

// The one storage record of every timed event: a kind code, its values (int values
// first, then the small values, addressed by absolute position), optional data bytes
// and a flag word that belongs to the record's users and is never written to text.
class CKepEventKernel {
public:
    CKepEventKernel() = default;
    virtual ~CKepEventKernel();
    // Copies as Copy does.
    CKepEventKernel(const CKepEventKernel& other) { Copy(other); }
    CKepEventKernel& operator=(const CKepEventKernel& other)
    {
        Copy(other);
        return *this;
    }
    // Takes the values and data bytes; the moved-from record keeps its kind and flags
    // but holds no values and no bytes.
    CKepEventKernel(CKepEventKernel&& other) noexcept
        : m_type(other.m_type)
        , m_flags(other.m_flags)
        , m_data(std::move(other.m_data))
    {
        TakeValues(other);
    }
    CKepEventKernel& operator=(CKepEventKernel&& other) noexcept
    {
        if (&other != this) {
            FreeValues();
            m_type = other.m_type;
            m_flags = other.m_flags;
            m_data = std::move(other.m_data);
            TakeValues(other);
        }
        return *this;
    }

    void Reset();
    // Resets, then sizes the values for the kind (all 0) and stores the kind.
    void SetType(uint32_t type);
    uint32_t GetType() const { return m_type; }
    bool IsNull() const { return m_type == 0; }

    // Int values: i in 0 .. ints-1.
    int32_t GetInt(int i) const;
    void SetInt(int i, int32_t value);

    // Small values: i in ints .. ints+smalls-1, each stored in one 32-bit word.
    int32_t GetLong(int i) const;
    void SetLong(int i, int32_t value);
    uint32_t GetDword(int i) const;
    void SetDword(int i, uint32_t value);
    uint16_t GetWord(int i) const;
    void SetWord(int i, uint16_t value);
    int16_t GetShort(int i) const;
    void SetShort(int i, int16_t value);
    uint8_t GetByte(int i) const;
    void SetByte(int i, uint8_t value);

    // Data bytes. All but GetDataSize, FillData and the array accessors need a data kind.
    int GetDataSize() const { return int(m_data.size()); }
    uint8_t GetDataByte(int pos) const;
    // Null when there are no bytes.
    const uint8_t* GetData() const;
    void SetData(int length, const uint8_t* bytes);
    void SetDataString(std::string_view text);
    std::string GetDataString() const;
    void FillData(uint8_t value, int count);
    const std::vector<uint8_t>& GetDataArray() const { return m_data; }
    std::vector<uint8_t>& GetDataArray() { return m_data; }
    void SetDataArray(const std::vector<uint8_t>& bytes);

    uint16_t GetFlags() const { return m_flags; }
    // True when every bit of the mask is set.
    bool TestFlags(uint16_t mask) const { return (m_flags & mask) == mask; }
    void SetFlags(uint16_t mask, bool set);
    void ClearFlags() { m_flags = 0; }
    void CopyFlags(const CKepEventKernel& other) { m_flags = other.m_flags; }

    // Kind, values, data bytes (for a data kind) and flags.
    void Copy(const CKepEventKernel& other);
    bool IsEqual(const CKepEventKernel& other) const;

    // Every int value := MulDiv(v, numerator, denominator), then clamped to [low, high].
    void ScaleInts(int32_t denominator, int32_t numerator, int32_t low, int32_t high);

    // "kind,value,...[,databytes]" in upper-case hexadecimal; flags are not written.
    void ToText(std::string& text) const;
    // ToText without clearing the text first, for writers of whole lists.
    void AppendText(std::string& text) const;
    // False on a malformed text; the kernel then keeps what the steps before gave it.
    bool FromText(std::string_view text);

private:
    // The value accessors are called for every event a list or stream touches, so they
    // are inline (below), trace scope included.
    static constexpr uint16_t kTraceFileId = 1002;
    bool IntIndexOk(int i, uint16_t check) const;
    bool ParamIndexOk(int i, uint16_t check) const;
    bool DataKindOk(uint16_t check) const;

    // Values live inside the record up to this count (most kinds have 1 to 4), so making,
    // copying and freeing a record allocates nothing; longer kinds keep them on the heap.
    static constexpr int kInlineValues = 8;
    bool ValuesOnHeap() const { return m_valueCount > kInlineValues; }
    uint32_t* Values() { return ValuesOnHeap() ? m_heapValues : m_inlineValues; }
    const uint32_t* Values() const { return ValuesOnHeap() ? m_heapValues : m_inlineValues; }
    // count zero values in place of the present ones.
    void AssignValues(int count);
    void FreeValues() noexcept
    {
        if (ValuesOnHeap())
            delete[] m_heapValues;
        m_valueCount = 0;
    }
    void TakeValues(CKepEventKernel& other) noexcept
    {
        m_valueCount = other.m_valueCount;
        if (other.ValuesOnHeap())
            m_heapValues = other.m_heapValues;
        else
            std::copy(other.m_inlineValues, other.m_inlineValues + kInlineValues, m_inlineValues);
        other.m_valueCount = 0;
    }

    uint32_t m_type = 0;
    uint16_t m_flags = 0;
    uint8_t m_valueCount = 0;
    union {
        uint32_t m_inlineValues[kInlineValues] = {};
        uint32_t* m_heapValues;
    };
    std::vector<uint8_t> m_data;
};

inline bool CKepEventKernel::IntIndexOk(int i, uint16_t check) const
{
    CVrxTraceScope trace(kTraceFileId, 4);
    if (i < 0 || i >= KepEventIntCount(m_type) || i >= m_valueCount) [[unlikely]] {
        AssertFail(check);
        return false;
    }
    return true;
}

inline bool CKepEventKernel::ParamIndexOk(int i, uint16_t check) const
{
    CVrxTraceScope trace(kTraceFileId, 5);
    if (i < KepEventIntCount(m_type) || i >= KepEventValueCount(m_type) || i >= m_valueCount) [[unlikely]] {
        AssertFail(check);
        return false;
    }
    return true;
}

inline int32_t CKepEventKernel::GetInt(int i) const
{
    CVrxTraceScope trace(kTraceFileId, 7);
    return IntIndexOk(i, 359) ? int32_t(Values()[i]) : 0;
}

inline void CKepEventKernel::SetInt(int i, int32_t value)
{
    CVrxTraceScope trace(kTraceFileId, 8);
    if (IntIndexOk(i, 495))
        Values()[i] = uint32_t(value);
}

inline int32_t CKepEventKernel::GetLong(int i) const
{
    CVrxTraceScope trace(kTraceFileId, 9);
    return ParamIndexOk(i, 370) ? int32_t(Values()[i]) : 0;
}

inline void CKepEventKernel::SetLong(int i, int32_t value)
{
    CVrxTraceScope trace(kTraceFileId, 10);
    if (ParamIndexOk(i, 506))
        Values()[i] = uint32_t(value);
}

inline uint32_t CKepEventKernel::GetDword(int i) const
{
    CVrxTraceScope trace(kTraceFileId, 11);
    return ParamIndexOk(i, 381) ? Values()[i] : 0u;
}

inline void CKepEventKernel::SetDword(int i, uint32_t value)
{
    CVrxTraceScope trace(kTraceFileId, 12);
    if (ParamIndexOk(i, 517))
        Values()[i] = value;
}

inline uint16_t CKepEventKernel::GetWord(int i) const
{
    CVrxTraceScope trace(kTraceFileId, 13);
    return ParamIndexOk(i, 392) ? uint16_t(Values()[i]) : uint16_t(0);
}

inline void CKepEventKernel::SetWord(int i, uint16_t value)
{
    CVrxTraceScope trace(kTraceFileId, 14);
    if (ParamIndexOk(i, 528))
        Values()[i] = value;
}

inline int16_t CKepEventKernel::GetShort(int i) const
{
    CVrxTraceScope trace(kTraceFileId, 15);
    return ParamIndexOk(i, 403) ? int16_t(uint16_t(Values()[i])) : int16_t(0);
}

inline void CKepEventKernel::SetShort(int i, int16_t value)
{
    CVrxTraceScope trace(kTraceFileId, 16);
    // Sign-extended, so a short -1 reads back as long -1.
    if (ParamIndexOk(i, 539))
        Values()[i] = uint32_t(int32_t(value));
}

inline uint8_t CKepEventKernel::GetByte(int i) const
{
    CVrxTraceScope trace(kTraceFileId, 17);
    return ParamIndexOk(i, 414) ? uint8_t(Values()[i]) : uint8_t(0);
}

inline void CKepEventKernel::SetByte(int i, uint8_t value)
{
    CVrxTraceScope trace(kTraceFileId, 18);
    if (ParamIndexOk(i, 550))
        Values()[i] = value;
}
