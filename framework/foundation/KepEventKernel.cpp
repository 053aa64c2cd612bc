/*
 * Stores timed-event records whose kind code alone fixes how many values they hold and whether
 * data bytes follow, and converts them to and from comma-separated hexadecimal text. Setting the
 * kind comes first, because it sizes and zeroes the values that are then indexed. The value count
 * also decides whether the union holds inline words or a heap pointer, so code that changes the
 * storage frees the old values before storing a new count. Reading text checks the field count
 * against the kind, then goes through the same kind-setting step.
 */
#include "framework/foundation/KepEventKernel.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "platform/core/HexText.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace {
constexpr uint16_t kFileId = 1002;

// The next ","-separated field of a record text, advancing the cursor past it.
std::string_view NextField(std::string_view text, size_t& cursor)
{
    CVrxTraceScope trace(kFileId, 33);
    const size_t comma = text.find(',', cursor);
    const size_t end = comma == std::string_view::npos ? text.size() : comma;
    std::string_view field = text.substr(cursor, end - cursor);
    // At the last field this leaves the cursor at size + 1, where a further substr would throw, so
    // callers must know how many fields remain.
    cursor = end + 1;
    return field;
}
} // namespace

CKepEventKernel::~CKepEventKernel()
{
    CVrxTraceScope trace(kFileId, 1);
    FreeValues();
}

void CKepEventKernel::AssignValues(int count)
{
    CVrxTraceScope trace(kFileId, 34);
    if (count != m_valueCount) {
        FreeValues();
        if (count > kInlineValues)
            m_heapValues = new uint32_t[size_t(count)];
        // Stored only after the allocation: if new throws, the count is still 0 and the destructor
        // won't delete a pointer that was never set. A kind has at most 7 + 15 = 22 values, so the
        // cast loses nothing.
        m_valueCount = uint8_t(count);
    }
    // A fixed-size fill of the inline words: a few stores, where a fill of count words
    // would start a string instruction for every record made.
    if (ValuesOnHeap())
        std::fill_n(m_heapValues, count, 0u);
    else
        std::fill(m_inlineValues, m_inlineValues + kInlineValues, 0u);
}

void CKepEventKernel::Reset()
{
    CVrxTraceScope trace(kFileId, 2);
    m_type = 0;
    FreeValues();
    m_data.clear();
    m_flags = 0;
}

void CKepEventKernel::SetType(uint32_t type)
{
    CVrxTraceScope trace(kFileId, 3);
    Reset();
    // Reset has already dropped the old values and set the kind to 0, so a failed allocation here
    // leaves a valid null record.
    AssignValues(KepEventValueCount(type));
    m_type = type;
}

bool CKepEventKernel::DataKindOk(uint16_t check) const
{
    CVrxTraceScope trace(kFileId, 6);
    if (!KepEventHasData(m_type)) {
        AssertFail(check);
        return false;
    }
    return true;
}

uint8_t CKepEventKernel::GetDataByte(int pos) const
{
    CVrxTraceScope trace(kFileId, 19);
    if (!DataKindOk(561))
        return 0;
    if (pos < 0 || size_t(pos) >= m_data.size()) {
        AssertFail(562);
        return 0;
    }
    return m_data[size_t(pos)];
}

const uint8_t* CKepEventKernel::GetData() const
{
    CVrxTraceScope trace(kFileId, 20);
    if (!DataKindOk(572) || m_data.empty())
        return nullptr;
    return m_data.data();
}

void CKepEventKernel::SetData(int length, const uint8_t* bytes)
{
    CVrxTraceScope trace(kFileId, 21);
    if (!DataKindOk(583))
        return;
    m_data.clear();
    if (bytes != nullptr && length > 0)
        m_data.assign(bytes, bytes + length);
}

void CKepEventKernel::SetDataString(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 22);
    if (!DataKindOk(594))
        return;
    m_data.assign(text.begin(), text.end());
}

std::string CKepEventKernel::GetDataString() const
{
    CVrxTraceScope trace(kFileId, 23);
    if (!DataKindOk(605))
        return std::string();
    return std::string(m_data.begin(), m_data.end());
}

void CKepEventKernel::FillData(uint8_t value, int count)
{
    CVrxTraceScope trace(kFileId, 24);
    // A negative count gives no bytes. The kind is not checked, so a record of a kind without data
    // can hold bytes, which Copy, IsEqual and AppendText leave out.
    m_data.assign(size_t(std::max(count, 0)), value);
}

void CKepEventKernel::SetDataArray(const std::vector<uint8_t>& bytes)
{
    CVrxTraceScope trace(kFileId, 25);
    if (&bytes != &m_data)
        m_data = bytes;
}

void CKepEventKernel::SetFlags(uint16_t mask, bool set)
{
    CVrxTraceScope trace(kFileId, 26);
    m_flags = set ? uint16_t(m_flags | mask) : uint16_t(m_flags & ~mask);
}

void CKepEventKernel::Copy(const CKepEventKernel& other)
{
    CVrxTraceScope trace(kFileId, 27);
    if (&other == this)
        return;
    m_type = other.m_type;
    // Equal counts mean the same storage form and size, so the present heap array is reused
    // without a new allocation.
    if (m_valueCount != other.m_valueCount) {
        FreeValues();
        if (other.ValuesOnHeap())
            m_heapValues = new uint32_t[other.m_valueCount];
        m_valueCount = other.m_valueCount;
    }
    if (ValuesOnHeap())
        std::copy_n(other.m_heapValues, m_valueCount, m_heapValues);
    else
        std::copy(other.m_inlineValues, other.m_inlineValues + kInlineValues, m_inlineValues);
    if (KepEventHasData(m_type))
        m_data = other.m_data;
    else
        m_data.clear();
    m_flags = other.m_flags;
}

bool CKepEventKernel::IsEqual(const CKepEventKernel& other) const
{
    CVrxTraceScope trace(kFileId, 28);
    // The counts are compared before the values, so std::equal can't read past the shorter record.
    // They can differ for one kind, since a moved-from record keeps its kind but has no values.
    if (m_type != other.m_type || m_flags != other.m_flags || m_valueCount != other.m_valueCount
        || !std::equal(Values(), Values() + m_valueCount, other.Values()))
        return false;
    return !KepEventHasData(m_type) || m_data == other.m_data;
}

void CKepEventKernel::ScaleInts(int32_t denominator, int32_t numerator, int32_t low, int32_t high)
{
    CVrxTraceScope trace(kFileId, 29);
    // The smaller count guards a moved-from record, whose kind still promises ints it no longer
    // holds.
    const int ints = std::min(KepEventIntCount(m_type), int(m_valueCount));
    for (int i = 0; i < ints; ++i) {
        const int32_t scaled = MulDiv(int32_t(Values()[i]), numerator, denominator);
        // With numerator 960, denominator 480 and limits 0 to 500, a value of 480 scales to 960
        // and is stored as 500. If low exceeds high, low wins.
        Values()[i] = uint32_t(std::max(low, std::min(high, scaled)));
    }
}

void CKepEventKernel::ToText(std::string& text) const
{
    CVrxTraceScope trace(kFileId, 30);
    text.clear();
    AppendText(text);
}

void CKepEventKernel::AppendText(std::string& text) const
{
    CVrxTraceScope trace(kFileId, 31);
    AppendHex32(text, m_type);
    for (const uint32_t value : std::span(Values(), m_valueCount)) {
        text.push_back(',');
        AppendHex32(text, value);
    }
    // The comma is written even when there are no bytes, so the field count still matches what
    // FromText expects for a data kind.
    if (KepEventHasData(m_type)) {
        text.push_back(',');
        for (uint8_t byte : m_data)
            AppendHexByte(text, byte);
    }
}

bool CKepEventKernel::FromText(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 32);
    m_flags = 0;
    size_t cursor = 0;
    uint32_t type = 0;
    if (!ScanHex32(NextField(text, cursor), type))
        return false;
    // Kind 0x20910090 has one int, one small value and the data bit, so it needs 1 + 2 + 1 = 4
    // fields. Checking this first keeps NextField from running past the end, and a mismatch leaves
    // the old kind, values and bytes in place.
    const size_t fields = size_t(std::count(text.begin(), text.end(), ',')) + 1;
    const int values = KepEventValueCount(type);
    if (fields != size_t(1 + values + (KepEventHasData(type) ? 1 : 0)))
        return false;
    SetType(type);
    for (int i = 0; i < values; ++i) {
        if (!ScanHex32(NextField(text, cursor), Values()[i]))
            return false;
    }
    if (KepEventHasData(type)) {
        const std::string_view digits = NextField(text, cursor);
        // Each byte takes two digits: "903C" gives 0x90 and 0x3C, while an odd length is rejected.
        // An empty field is valid and gives no bytes.
        if (digits.size() % 2 != 0)
            return false;
        m_data.reserve(digits.size() / 2);
        for (size_t pos = 0; pos < digits.size(); pos += 2) {
            uint32_t byte = 0;
            if (!ScanHex32(digits.substr(pos, 2), byte))
                return false;
            m_data.push_back(uint8_t(byte));
        }
    }
    return true;
}
