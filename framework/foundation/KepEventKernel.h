#pragma once
#include <cstdint>
#include <string>
#include <string_view>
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
    CKepEventKernel(CKepEventKernel&&) noexcept = default;
    CKepEventKernel& operator=(CKepEventKernel&&) noexcept = default;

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
    bool IntIndexOk(int i, uint16_t check) const;
    bool ParamIndexOk(int i, uint16_t check) const;
    bool DataKindOk(uint16_t check) const;

    uint32_t m_type = 0;
    std::vector<uint32_t> m_values;
    std::vector<uint8_t> m_data;
    uint16_t m_flags = 0;
};
