/*
 * Builds and trims a plan of style pieces, where each piece pairs a stretch of source material
 * with the length it takes up in the target. Appending goes through Add, which keeps m_total equal
 * to the sum of the placed lengths. TrimToLength and RemoveAll update m_total themselves, so code
 * that changes m_pieces must do the same.
 */
#include "music/compiler/RynStyleFragArray.h"

#include "common/VrxTrace.h"
#include "platform/core/MulDiv.h"
#include "common/VrxTraceScope.h"

namespace {
constexpr uint16_t kFileId = 2324;
}  // namespace

const RynStylePiece& CRynStyleFragArray::GetAt(int index) const
{
    CVrxTraceScope trace(kFileId, 6);
    if (index < 0 || index >= GetCount()) {
        AssertFail(90);
        static const RynStylePiece silence;
        return silence;
    }
    return m_pieces[size_t(index)];
}

void CRynStyleFragArray::RemoveAll()
{
    CVrxTraceScope trace(kFileId, 1);
    m_pieces.clear();
    m_total = 0;
}

void CRynStyleFragArray::Add(int32_t section, int32_t start, int32_t sourceLength, int32_t placedLength)
{
    CVrxTraceScope trace(kFileId, 2);
    m_pieces.push_back({section, start, sourceLength, placedLength});
    m_total += placedLength;
}

void CRynStyleFragArray::AddCopy(const RynStylePiece& piece)
{
    CVrxTraceScope trace(kFileId, 3);
    Add(piece.section, piece.start, piece.sourceLength, piece.placedLength);
}

void CRynStyleFragArray::TrimToLength(int32_t length)
{
    CVrxTraceScope trace(kFileId, 4);
    while (m_total > length) {
        if (m_pieces.empty()) {
            AssertFail(200);
            return;
        }
        const int32_t excess = m_total - length;
        RynStylePiece& first = m_pieces.front();
        if (excess < first.placedLength) {
            // The cut is scaled to source ticks: with 480 too many on a piece of source 960 placed
            // as 1920, the source loses 240. Moving start by the same 240 keeps the piece's end
            // where it was. Silence has no start to move.
            const int32_t cut = MulDiv(excess, first.sourceLength, first.placedLength);
            if (!first.IsSilence())
                first.start += cut;
            first.sourceLength -= cut;
            first.placedLength -= excess;
            m_total = length;
        } else {
            m_total -= first.placedLength;
            m_pieces.erase(m_pieces.begin());
        }
    }
}

void CRynStyleFragArray::AppendRepeated(const CRynStyleFragArray& other, int32_t length)
{
    CVrxTraceScope trace(kFileId, 5);
    // INT32_MIN stands for no length and copies the plan once.
    if (length == INT32_MIN) {
        for (const RynStylePiece& piece : other.m_pieces)
            AddCopy(piece);
        return;
    }
    // A plan without length would never advance placed, and the loop below would not end.
    if (other.m_total < 1 || other.m_pieces.empty()) {
        AssertFail(154);
        return;
    }
    int32_t placed = 0;
    while (placed < length) {
        for (const RynStylePiece& piece : other.m_pieces) {
            if (placed >= length)
                break;
            const int32_t missing = length - placed;
            // The last piece is shortened at its tail, so its start stays.
            if (piece.placedLength > missing) {
                const int32_t source = piece.placedLength > 0 ? MulDiv(missing, piece.sourceLength, piece.placedLength) : 0;
                Add(piece.section, piece.start, source, missing);
                placed += missing;
            } else {
                AddCopy(piece);
                placed += piece.placedLength;
            }
        }
    }
}
