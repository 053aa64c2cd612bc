/*
 * Holds a play order as a list of section id and repeat count pairs, and converts it to and from
 * one line of text. Adding and reading never look at the song's real sections; Validate does that
 * later against a list of ids, so a plan can be read before the sections are.
 */
#include "music/song/RynSongPlan.h"

#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"

#include <algorithm>

namespace {
constexpr uint16_t kFileId = 2186;
} // namespace

CRynSongPlan::CRynSongPlan() = default;

CRynSongPlan::~CRynSongPlan() = default;

void CRynSongPlan::RemoveAll()
{
    CVrxTraceScope trace(kFileId, 1);
    m_entries.clear();
}

void CRynSongPlan::Add(uint32_t sectionId, int32_t repeatCount)
{
    CVrxTraceScope trace(kFileId, 2);
    m_entries.push_back({sectionId, repeatCount});
}

void CRynSongPlan::AddCopy(const Entry& entry)
{
    CVrxTraceScope trace(kFileId, 3);
    m_entries.push_back(entry);
}

const CRynSongPlan::Entry* CRynSongPlan::GetAt(int index) const
{
    CVrxTraceScope trace(kFileId, 4);
    if (index < 0 || index >= GetCount()) {
        AssertFail(113);
        return nullptr;
    }
    // The pointer leads into the vector, so a later add, copy, read or removal can leave it
    // dangling.
    return &m_entries[size_t(index)];
}

void CRynSongPlan::Copy(const CRynSongPlan& other)
{
    CVrxTraceScope trace(kFileId, 5);
    // Copying onto itself would clear the list before it was read.
    if (&other == this)
        return;
    m_entries.clear();
    for (const Entry& entry : other.m_entries)
        AddCopy(entry);
}

bool CRynSongPlan::Validate(const std::vector<uint32_t>& sectionIds) const
{
    CVrxTraceScope trace(kFileId, 6);
    return std::all_of(m_entries.begin(), m_entries.end(), [&](const Entry& entry) {
        return entry.sectionId != 0 && entry.repeatCount >= 1 &&
               std::find(sectionIds.begin(), sectionIds.end(), entry.sectionId) != sectionIds.end();
    });
}

void CRynSongPlan::WriteText(std::string& text) const
{
    CVrxTraceScope trace(kFileId, 7);
    text.clear();
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (i > 0)
            text += '|';
        // Only the low 16 bits of the id are written. Entries {0x1A, 2} and {3, 1} become
        // "1A,2|3,1".
        text += VrxWordToText(uint16_t(m_entries[i].sectionId));
        text += ',';
        text += VrxIntToText(m_entries[i].repeatCount);
    }
}

bool CRynSongPlan::ReadText(std::string_view text)
{
    CVrxTraceScope trace(kFileId, 8);
    m_entries.clear();
    size_t start = 0;
    for (;;) {
        const size_t bar = text.find('|', start);
        // In "1A,2|3,1" the first bar is at 4, so the item is "1A,2" and the next search starts at
        // 5; no further bar is found there and the rest, "3,1", is the last item.
        const std::string_view item = text.substr(start, bar == std::string_view::npos ? text.npos : bar - start);
        const size_t comma = item.find(',');
        // A bar at the very end leaves an empty last item, which fails here.
        if (comma == std::string_view::npos)
            return false;
        uint16_t id = 0;
        int32_t count = 0;
        // A count below 1 is refused at once, but an id of 0 passes and is left to Validate.
        if (!VrxTextToWord(id, item.substr(0, comma)) || !VrxTextToLong(count, item.substr(comma + 1), 1))
            return false;
        m_entries.push_back({id, count});
        if (bar == std::string_view::npos)
            return true;
        start = bar + 1;
    }
}
