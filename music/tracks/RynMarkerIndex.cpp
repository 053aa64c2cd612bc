/*
 * Keeps a section's markers in two parallel vectors, where one index names both a position and its
 * label. Positions rise strictly; Add and FromText both enforce this, and the searches rely on it
 * to stop early. ToText and FromText carry the list through a text form, and a parse replaces the
 * whole content or leaves nothing.
 */
#include "music/tracks/RynMarkerIndex.h"

#include "common/VrxTrace.h"
#include "common/VrxUtility.h"
#include "framework/foundation/KepTextUtility.h"
#include "platform/core/MulDiv.h"
#include "common/VrxTraceScope.h"

#include <algorithm>
#include <cctype>
#include <climits>

namespace {
constexpr uint16_t kFileId = 2262;
}  // namespace

CRynMarkerIndex::CRynMarkerIndex() = default;

CRynMarkerIndex::~CRynMarkerIndex() = default;

int32_t CRynMarkerIndex::GetTick(int index) const {
    CVrxTraceScope trace(kFileId, 1);
    return index >= 0 && index < GetCount() ? m_positions[size_t(index)] : KEP_NONE;
}

std::string CRynMarkerIndex::GetLabel(int index) const {
    CVrxTraceScope trace(kFileId, 2);
    if (index < 0 || index >= GetCount()) {
        AssertFail(2170);
        return {};
    }
    return m_labels[size_t(index)];
}

int32_t CRynMarkerIndex::GetLastPosition(int index, int32_t end) const {
    CVrxTraceScope trace(kFileId, 3);
    if (index < 0 || index >= GetCount()) {
        AssertFail(2171);
        return KEP_NONE;
    }
    // With markers at 4 and 9 and an end of 17, marker 0 lasts to 8 and marker 1 to 16.
    return (index + 1 < GetCount() ? m_positions[size_t(index) + 1] : end) - 1;
}

int CRynMarkerIndex::FindExact(int32_t position) const {
    CVrxTraceScope trace(kFileId, 4);
    if (position < 0) {
        AssertFail(117);
        return KEP_NONE;
    }
    // Positions ascend, so the first one not below the wanted position settles the answer.
    for (int i = 0; i < GetCount(); ++i) {
        if (m_positions[size_t(i)] >= position)
            return m_positions[size_t(i)] == position ? i : KEP_NONE;
    }
    return KEP_NONE;
}

int CRynMarkerIndex::FindAtOrBefore(int32_t position) const {
    CVrxTraceScope trace(kFileId, 5);
    if (position < 0) {
        AssertFail(118);
        return KEP_NONE;
    }
    // With markers at 4 and 9, position 8 finds index 0, while 3 lies before the first marker and
    // gives KEP_NONE.
    int found = KEP_NONE;
    for (int i = 0; i < GetCount() && m_positions[size_t(i)] <= position; ++i)
        found = i;
    return found;
}

void CRynMarkerIndex::Add(int32_t position, std::string_view label) {
    CVrxTraceScope trace(kFileId, 6);
    // Equal positions are refused as well as lower ones, so markers must be added in rising order.
    if (!m_positions.empty() && position <= m_positions.back()) {
        AssertFail(2172);
        return;
    }
    m_positions.push_back(position);
    m_labels.emplace_back(label);
}

void CRynMarkerIndex::RemoveAll() {
    CVrxTraceScope trace(kFileId, 7);
    m_positions.clear();
    m_labels.clear();
}

void CRynMarkerIndex::ToText(std::string& text) const {
    CVrxTraceScope trace(kFileId, 8);
    text.clear();
    // The label goes out as hex digits, so a comma or bar inside it cannot be taken for a
    // separator.
    for (int i = 0; i < GetCount(); ++i)
        text += std::to_string(m_positions[size_t(i)]) + ',' + KepTextToHex(m_labels[size_t(i)]) + '|';
}

bool CRynMarkerIndex::FromText(std::string_view text) {
    CVrxTraceScope trace(kFileId, 9);
    RemoveAll();
    size_t at = 0;
    while (at < text.size()) {
        const size_t bar = text.find('|', at);
        const std::string_view item = text.substr(at, bar == std::string_view::npos ? std::string_view::npos : bar - at);
        // An empty item ends the list successfully, keeping the markers read so far; whatever
        // follows a double bar is not read.
        if (item.empty())
            return true;
        const size_t comma = item.find(',');
        int position = 0;
        // A position must be a number from 0 up and greater than the one before it, the same order
        // Add demands.
        bool ok = comma != std::string_view::npos && VrxTextToInt(position, item.substr(0, comma), 0, INT_MAX) &&
                  (m_positions.empty() || position > m_positions.back());
        std::string label;
        if (ok) {
            std::string_view field = item.substr(comma + 1);
            // Further comma-separated fields after the label are ignored.
            field = field.substr(0, field.find(','));
            // The digits are checked before decoding. The cast to uint8_t is needed because
            // isxdigit is undefined for negative char values.
            const bool hex = field.size() % 2 == 0 &&
                             std::all_of(field.begin(), field.end(), [](char c) { return std::isxdigit(uint8_t(c)); });
            label = hex ? KepHexToText(field) : std::string();
            // A label that is empty or not valid hex fails the whole parse.
            ok = !label.empty();
        }
        if (!ok) {
            RemoveAll();
            return false;
        }
        m_positions.push_back(position);
        m_labels.push_back(label);
        if (bar == std::string_view::npos)
            break;
        at = bar + 1;
    }
    return true;
}
