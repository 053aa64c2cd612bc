/*
 * Keeps the ordered list of a song's section descriptors and converts each one to and from a
 * comma-separated line. Find is the centre of it: the adding, replacing and parsing methods use it
 * to keep ids unique, and IsValid uses it to check uniqueness and links over the whole list.
 * Parsing checks one line at a time and leaves links alone, so IsValid has to run once the last
 * line is in.
 */
#include "music/song/RynSongSections.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/foundation/KepTextUtility.h"
#include "music/basics/RynLoadProblem.h"
#include "platform/core/HexText.h"
#include "platform/core/MulDiv.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2151;

// Name text: pairs of hexadecimal digits; an odd length or a bad digit gives "".
std::string DecodeName(std::string_view hex)
{
    CVrxTraceScope trace(kFileId, 12);
    // Length and digits are checked before converting, so the converter sees whole pairs only.
    if (hex.size() % 2 != 0)
        return {};
    for (char c : hex) {
        if (HexDigitValue(c) < 0)
            return {};
    }
    return KepHexToText(hex);
}

bool ReadHexWord(uint16_t& value, std::string_view text)
{
    CVrxTraceScope trace(kFileId, 13);
    uint32_t read = 0;
    // The range test must come before the narrowing, or 10001 would be cut down to id 1.
    if (!ScanHex32(text, read) || read > 0xFFFF)
        return false;
    value = uint16_t(read);
    return true;
}
} // namespace

CRynSongSections::CRynSongSections() = default;

CRynSongSections::~CRynSongSections() = default;

const RynSectionDescriptor* CRynSongSections::GetAt(int index) const
{
    CVrxTraceScope trace(kFileId, 1);
    if (index < 0 || index >= GetCount()) {
        AssertFail(146);
        return nullptr;
    }
    return &m_descriptors[size_t(index)];
}

int CRynSongSections::Find(uint32_t id) const
{
    CVrxTraceScope trace(kFileId, 2);
    for (size_t i = 0; i < m_descriptors.size(); ++i) {
        if (m_descriptors[i].id == uint16_t(id))
            return int(i);
    }
    return KEP_NONE;
}

void CRynSongSections::CollectIds(std::vector<uint32_t>& ids) const
{
    CVrxTraceScope trace(kFileId, 3);
    ids.clear();
    for (const RynSectionDescriptor& descriptor : m_descriptors)
        ids.push_back(descriptor.id);
}

bool CRynSongSections::IsValid() const
{
    CVrxTraceScope trace(kFileId, 4);
    for (size_t i = 0; i < m_descriptors.size(); ++i) {
        const RynSectionDescriptor& d = m_descriptors[i];
        if (d.id == 0 || d.name.empty() || d.pickupBars < 0 || d.pickupBars > 2)
            return false;
        // Find gives the first match, so any other index means an earlier section has this id:
        // with ids 1, 2, 1 the check at index 2 gets 0.
        if (Find(d.id) != int(i))
            return false;
        // A link may lead to a section further down the list, which is why it can't be checked
        // while lines are still being read.
        if (d.linkedId != 0 && Find(d.linkedId) == KEP_NONE)
            return false;
    }
    return true;
}

void CRynSongSections::Add(const RynSectionDescriptor& descriptor)
{
    CVrxTraceScope trace(kFileId, 5);
    if (Find(descriptor.id) != KEP_NONE) {
        AssertFail(204);
        return;
    }
    m_descriptors.push_back(descriptor);
}

void CRynSongSections::AddNew(uint16_t id, std::string_view name, int32_t pickupBars, uint16_t linkedId)
{
    CVrxTraceScope trace(kFileId, 6);
    if (Find(id) != KEP_NONE) {
        AssertFail(218);
        return;
    }
    m_descriptors.push_back({id, std::string(name), pickupBars, linkedId});
}

void CRynSongSections::SetAt(int index, const RynSectionDescriptor& descriptor)
{
    CVrxTraceScope trace(kFileId, 7);
    if (index < 0 || index >= GetCount()) {
        AssertFail(157);
        return;
    }
    const int owner = Find(descriptor.id);
    // Finding the id at this same index is fine: the section keeps its id while its other values
    // change.
    if (owner != KEP_NONE && owner != index) {
        AssertFail(159);
        return;
    }
    m_descriptors[size_t(index)] = descriptor;
}

void CRynSongSections::Copy(const CRynSongSections& other)
{
    CVrxTraceScope trace(kFileId, 8);
    if (&other != this)
        m_descriptors = other.m_descriptors;
}

void CRynSongSections::RemoveAll()
{
    CVrxTraceScope trace(kFileId, 9);
    m_descriptors.clear();
}

bool CRynSongSections::ParseLine(int index, std::string_view text)
{
    CVrxTraceScope trace(kFileId, 10);
    // Lines must arrive in order, so that the number in the song key equals the position in the
    // list.
    if (index != GetCount()) {
        AssertFail(266);
        return false;
    }
    std::vector<std::string> fields;
    VrxSplitText(fields, text, ",");
    RynSectionDescriptor descriptor;
    // The count is tested first because the fields are indexed directly; fields after the fourth
    // are ignored. "3,496E,1,0" gives id 3, a two-byte name, one pickup bar and no link.
    bool ok = fields.size() >= 4 && ReadHexWord(descriptor.id, fields[0]);
    if (ok) {
        descriptor.name = DecodeName(fields[1]);
        ok = !descriptor.name.empty();
    }
    ok = ok && VrxTextToLong(descriptor.pickupBars, fields[2], 0, 2) && ReadHexWord(descriptor.linkedId, fields[3]);
    if (!ok)
        return RynRecordLoadProblem(301, -1, -1, index);
    // A repeated id is a bad file, not a caller fault: refuse it like any other bad line.
    if (Find(descriptor.id) != KEP_NONE)
        return RynRecordLoadProblem(301, -1, -1, index);
    m_descriptors.push_back(descriptor);
    return true;
}

void CRynSongSections::FormatLine(int index, std::string& text) const
{
    CVrxTraceScope trace(kFileId, 11);
    text.clear();
    if (index < 0 || index >= GetCount()) {
        AssertFail(238);
        return;
    }
    const RynSectionDescriptor& d = m_descriptors[size_t(index)];
    // Writing the name as hexadecimal keeps a comma inside it from splitting the line: "A,B" is
    // stored as 412C42.
    text = VrxWordToText(d.id) + ',' + KepTextToHex(d.name) + ',' + VrxIntToText(d.pickupBars) + ',' +
           VrxWordToText(d.linkedId);
}
