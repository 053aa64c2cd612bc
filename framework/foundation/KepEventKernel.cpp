#include "framework/foundation/KepEventKernel.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "platform/core/HexText.h"
#include "platform/core/MulDiv.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint16_t kFileId = 1002;

// The next ","-separated field of a record text, advancing the cursor past it.
std::string_view NextField(std::string_view text, size_t& cursor)
{
    const size_t comma = text.find(',', cursor);
    const size_t end = comma == std::string_view::npos ? text.size() : comma;
    std::string_view field = text.substr(cursor, end - cursor);
    cursor = end + 1;
    return field;
}
} // namespace

CKepEventKernel::~CKepEventKernel()
{
    CVrxTraceScope trace(kFileId, 1);
}

void CKepEventKernel::Reset()
{
    CVrxTraceScope trace(kFileId, 2);
    m_type = 0;
    m_values.clear();
    m_data.clear();
    m_flags = 0;
}

void CKepEventKernel::SetType(uint32_t type)
{
    CVrxTraceScope trace(kFileId, 3);
    Reset();
    m_values.assign(size_t(KepEventValueCount(type)), 0u);
    m_type = type;
}

bool CKepEventKernel::IntIndexOk(int i, uint16_t check) const
{
    CVrxTraceScope trace(kFileId, 4);
    if (i < 0 || i >= KepEventIntCount(m_type) || size_t(i) >= m_values.size()) {
        AssertFail(check);
        return false;
    }
    return true;
}

bool CKepEventKernel::ParamIndexOk(int i, uint16_t check) const
{
    CVrxTraceScope trace(kFileId, 5);
    if (i < KepEventIntCount(m_type) || i >= KepEventValueCount(m_type) || size_t(i) >= m_values.size()) {
        AssertFail(check);
        return false;
    }
    return true;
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

int32_t CKepEventKernel::GetInt(int i) const
{
    CVrxTraceScope trace(kFileId, 7);
    return IntIndexOk(i, 359) ? int32_t(m_values[size_t(i)]) : 0;
}

void CKepEventKernel::SetInt(int i, int32_t value)
{
    CVrxTraceScope trace(kFileId, 8);
    if (IntIndexOk(i, 495))
        m_values[size_t(i)] = uint32_t(value);
}

int32_t CKepEventKernel::GetLong(int i) const
{
    CVrxTraceScope trace(kFileId, 9);
    return ParamIndexOk(i, 370) ? int32_t(m_values[size_t(i)]) : 0;
}

void CKepEventKernel::SetLong(int i, int32_t value)
{
    CVrxTraceScope trace(kFileId, 10);
    if (ParamIndexOk(i, 506))
        m_values[size_t(i)] = uint32_t(value);
}

uint32_t CKepEventKernel::GetDword(int i) const
{
    CVrxTraceScope trace(kFileId, 11);
    return ParamIndexOk(i, 381) ? m_values[size_t(i)] : 0u;
}

void CKepEventKernel::SetDword(int i, uint32_t value)
{
    CVrxTraceScope trace(kFileId, 12);
    if (ParamIndexOk(i, 517))
        m_values[size_t(i)] = value;
}

uint16_t CKepEventKernel::GetWord(int i) const
{
    CVrxTraceScope trace(kFileId, 13);
    return ParamIndexOk(i, 392) ? uint16_t(m_values[size_t(i)]) : uint16_t(0);
}

void CKepEventKernel::SetWord(int i, uint16_t value)
{
    CVrxTraceScope trace(kFileId, 14);
    if (ParamIndexOk(i, 528))
        m_values[size_t(i)] = value;
}

int16_t CKepEventKernel::GetShort(int i) const
{
    CVrxTraceScope trace(kFileId, 15);
    return ParamIndexOk(i, 403) ? int16_t(uint16_t(m_values[size_t(i)])) : int16_t(0);
}

void CKepEventKernel::SetShort(int i, int16_t value)
{
    CVrxTraceScope trace(kFileId, 16);
    // Sign-extended, so a short -1 reads back as long -1.
    if (ParamIndexOk(i, 539))
        m_values[size_t(i)] = uint32_t(int32_t(value));
}

uint8_t CKepEventKernel::GetByte(int i) const
{
    CVrxTraceScope trace(kFileId, 17);
    return ParamIndexOk(i, 414) ? uint8_t(m_values[size_t(i)]) : uint8_t(0);
}

void CKepEventKernel::SetByte(int i, uint8_t value)
{
    CVrxTraceScope trace(kFileId, 18);
    if (ParamIndexOk(i, 550))
        m_values[size_t(i)] = value;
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
    m_values = other.m_values;
    if (KepEventHasData(m_type))
        m_data = other.m_data;
    else
        m_data.clear();
    m_flags = other.m_flags;
}

bool CKepEventKernel::IsEqual(const CKepEventKernel& other) const
{
    CVrxTraceScope trace(kFileId, 28);
    if (m_type != other.m_type || m_flags != other.m_flags || m_values != other.m_values)
        return false;
    return !KepEventHasData(m_type) || m_data == other.m_data;
}

void CKepEventKernel::ScaleInts(int32_t denominator, int32_t numerator, int32_t low, int32_t high)
{
    CVrxTraceScope trace(kFileId, 29);
    const int ints = std::min(KepEventIntCount(m_type), int(m_values.size()));
    for (int i = 0; i < ints; ++i) {
        const int32_t scaled = MulDiv(int32_t(m_values[size_t(i)]), numerator, denominator);
        m_values[size_t(i)] = uint32_t(std::max(low, std::min(high, scaled)));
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
    for (uint32_t value : m_values) {
        text.push_back(',');
        AppendHex32(text, value);
    }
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
    const size_t fields = size_t(std::count(text.begin(), text.end(), ',')) + 1;
    const int values = KepEventValueCount(type);
    if (fields != size_t(1 + values + (KepEventHasData(type) ? 1 : 0)))
        return false;
    SetType(type);
    for (int i = 0; i < values; ++i) {
        if (!ScanHex32(NextField(text, cursor), m_values[size_t(i)]))
            return false;
    }
    if (KepEventHasData(type)) {
        const std::string_view digits = NextField(text, cursor);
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
