// The segment's text form (stored in song and style files) and its clipboard text.
#include "music/events/RynSegment.h"

#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "music/events/RynSegmentEvent.h"
#include "music/events/SegmentClipboard.h"
#include "platform/core/HexText.h"

#include <limits>

namespace {
constexpr uint16_t kFileId = 2043;

// Splits "header|events" at the first "|".
void SplitHeader(std::string_view text, std::string_view& header, std::string_view& events) {
    CVrxTraceScope trace(kFileId, 9);
    const size_t bar = text.find('|');
    header = text.substr(0, bar);
    events = bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);
}

// Field n of a header, fields separated by ","; false when there are fewer fields.
bool HeaderField(std::string_view header, int n, std::string_view& field) {
    CVrxTraceScope trace(kFileId, 10);
    for (int i = 0; i < n; ++i) {
        const size_t comma = header.find(',');
        if (comma == std::string_view::npos)
            return false;
        header.remove_prefix(comma + 1);
    }
    field = header.substr(0, header.find(','));
    return true;
}

// Events of kinds the segment does not take are converted from an older kind where they can
// be, else removed and counted: the kind's own operations read every event as one of theirs,
// so none may stay, even in a segment whose text is refused.
void KeepAcceptedKinds(CRynSegment& segment, int& dropped) {
    CVrxTraceScope trace(kFileId, 11);
    for (int i = 0; i < segment.GetCount();) {
        const CKepEventKernel* record = segment.GetEvent(i);
        if (segment.AcceptsKind(record->GetType())) {
            ++i;
            continue;
        }
        CRynSegmentEvent upgraded;
        // An upgraded record must still be one this segment accepts.
        if (upgraded.Upgrade(record) && upgraded.GetKernel() != nullptr &&
            segment.AcceptsKind(upgraded.GetKernel()->GetType())) {
            segment.SetAt(i, upgraded.GetKernel());
            ++i;
            continue;
        }
        ++dropped;
        segment.RemoveAt(i);
    }
}
}  // namespace

void CRynSegment::ToText(std::string& text) const {
    CVrxTraceScope trace(kFileId, 1);
    text.clear();
    AppendHex32(text, uint32_t(m_length));
    text += ',';
    AppendHex32(text, m_fillMode);
    std::string events;
    CKepEventArray::ToText(events);
    if (!events.empty()) {
        text += '|';
        text += events;
    }
}

bool CRynSegment::FromText(int& dropped, std::string_view text) {
    CVrxTraceScope trace(kFileId, 2);
    dropped = 0;
    std::string_view header;
    std::string_view events;
    SplitHeader(text, header, events);
    if (m_resolution == KEP_NONE) {
        AssertFail(1);
        return false;
    }
    if (!CKepEventArray::FromText(events)) {
        KeepAcceptedKinds(*this, dropped);
        return false;
    }
    KeepAcceptedKinds(*this, dropped);
    m_length = 0;
    std::string_view field;
    int length = 0;
    HeaderField(header, 0, field);
    if (!VrxHexTextToInt(length, field))
        return false;
    m_length = length;
    uint16_t fillMode = 0;
    if (!HeaderField(header, 1, field) || !VrxTextToWord(fillMode, field, 0, kFillAutostyle))
        return false;
    // Set directly: the mode must not empty the events just read, validation judges them.
    m_fillMode = fillMode;
    return Validate();
}

bool CRynSegment::IsClipboardAvailable() {
    CVrxTraceScope trace(kFileId, 3);
    return RynIsSegmentClipboardText();
}

bool CRynSegment::GetClipboardText(std::string& text) {
    CVrxTraceScope trace(kFileId, 4);
    text.clear();
    return RynGetSegmentClipboardText(text);
}

void CRynSegment::MakeClipboardText(std::string& text, int32_t offset, const std::vector<int>& indices) const {
    CVrxTraceScope trace(kFileId, 5);
    text.clear();
    AppendHex32(text, GetKind());
    text += ',';
    AppendHex32(text, uint32_t(offset));
    std::string events;
    ToTextOf(events, indices);
    if (!events.empty()) {
        text += '|';
        text += events;
    }
}

void CRynSegment::CopyText(int32_t offset, const std::vector<int>& indices) const {
    CVrxTraceScope trace(kFileId, 6);
    std::string text;
    MakeClipboardText(text, offset, indices);
    RynPutSegmentClipboardText(text);
}

int CRynSegment::PasteText(int32_t position) {
    CVrxTraceScope trace(kFileId, 7);
    std::string text;
    if (!GetClipboardText(text))
        return 2;
    return PasteClipboardText(text, position);
}

int CRynSegment::PasteClipboardText(std::string_view text, int32_t position) {
    CVrxTraceScope trace(kFileId, 8);
    std::string_view header;
    std::string_view events;
    SplitHeader(text, header, events);
    std::string_view field;
    uint8_t kind = 0;
    HeaderField(header, 0, field);
    if (!VrxTextToByte(kind, field))
        return 2;
    if (kind != GetKind())
        return 1;
    int offset = 0;
    if (!HeaderField(header, 1, field) || !VrxHexTextToInt(offset, field))
        return 2;
    if (m_resolution == KEP_NONE) {
        AssertFail(2);
        return 2;
    }
    // Text that is refused leaves no event of another kind behind.
    const auto refuse = [this] {
        for (int i = GetCount() - 1; i >= 0; --i)
            if (!AcceptsKind(GetTypeAt(i)))
                RemoveAt(i);
        return 2;
    };
    if (!CKepEventArray::FromText(events))
        return refuse();
    for (int i = 0; i < GetCount(); ++i)
        if (!AcceptsKind(GetTypeAt(i)))
            return refuse();
    // A shift that would carry a tick past the 32-bit range is no usable text.
    const int64_t delta = int64_t(position) - offset;
    if (!IsEmpty()) {
        const int64_t low = int64_t(GetFirstTime()) + delta;
        const int64_t high = int64_t(GetLastTime()) + delta;
        if (low < std::numeric_limits<int32_t>::min() || high > std::numeric_limits<int32_t>::max())
            return 2;
    }
    ShiftTimes(int32_t(delta));
    return 0;
}
