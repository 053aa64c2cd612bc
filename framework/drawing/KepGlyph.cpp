/*
 * Decodes a glyph outline from little-endian 16-bit words into figure pieces and replays them,
 * scaled, as one device context path. Loading fills the design box and, through AddShape, the
 * piece list and the largest point count, by which Draw sizes its buffer. Sizes and positions are
 * scaled by the ratio of the wanted size to the box.
 */
#include "framework/drawing/KepGlyph.h"

#include <cstring>

#include "common/VrxTraceScope.h"
#include "platform/core/MulDiv.h"
#include "platform/resources/KepResources.h"

namespace {
constexpr uint16_t kFileId = 1039;

int16_t Word(std::string_view bytes, size_t index) {
    CVrxTraceScope trace(kFileId, 6);
    auto low = uint8_t(bytes[index * 2]);
    auto high = uint8_t(bytes[index * 2 + 1]);
    return int16_t(uint16_t(low | (high << 8)));
}
}  // namespace

bool CKepGlyph::Load(uint32_t id) {
    CVrxTraceScope trace(kFileId, 1);
    return LoadFromBytes(KepFindResource("GLYPH", id));
}

// The first four words are the box's left, top, right and bottom; records of kind, point count and
// x, y pairs follow. Empty or odd-length input leaves the present outline untouched, while a
// failure inside the records keeps the pieces already added.
bool CKepGlyph::LoadFromBytes(std::string_view bytes) {
    CVrxTraceScope trace(kFileId, 2);
    if (bytes.empty() || bytes.size() % 2 != 0) return false;
    Clear();
    if (bytes.size() < 8) return false;
    size_t words = bytes.size() / 2;
    m_box = {Word(bytes, 0), Word(bytes, 1), Word(bytes, 2), Word(bytes, 3)};
    size_t at = 4;
    while (at < words) {
        if (words - at < 2) return false;
        auto kind = uint16_t(Word(bytes, at));
        int count = Word(bytes, at + 1);
        // A count of 3 needs 2 + 2 * 3 = 8 words. Words above 0x7FFF read as negative and stop at
        // the first test, before the conversion to size_t.
        if (count < 1 || size_t(2 + 2 * count) > words - at) return false;
        std::vector<KepPoint> points(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            points[size_t(i)] = {Word(bytes, at + 2 + size_t(2 * i)), Word(bytes, at + 3 + size_t(2 * i))};
        AddShape(kind, points);
        at += size_t(2 + 2 * count);
    }
    return true;
}

void CKepGlyph::Clear() {
    CVrxTraceScope trace(kFileId, 7);
    m_shapes.clear();
    m_box = {};
    m_largest = 0;
}

KepSize CKepGlyph::GetSizeForHeight(int32_t height) const {
    CVrxTraceScope trace(kFileId, 8);
    return {MulDiv(m_box.Width(), height, m_box.Height()), height};
}

KepSize CKepGlyph::GetSizeForWidth(int32_t width) const {
    CVrxTraceScope trace(kFileId, 9);
    return {width, MulDiv(m_box.Height(), width, m_box.Width())};
}

KepRect CKepGlyph::GetScaledBounds(int32_t x, int32_t y, int32_t width, int32_t height) const {
    CVrxTraceScope trace(kFileId, 10);
    int32_t w = m_box.Width();
    int32_t h = m_box.Height();
    return {x + MulDiv(m_box.left, width, w), y + MulDiv(m_box.top, height, h), x + MulDiv(m_box.right, width, w),
            y + MulDiv(m_box.bottom, height, h)};
}

void CKepGlyph::Draw(KepDC& dc, int32_t x, int32_t y, int32_t width, int32_t height) const {
    CVrxTraceScope trace(kFileId, 3);
    if (m_shapes.empty() || m_largest < 1) return;
    int32_t w = m_box.Width();
    int32_t h = m_box.Height();
    if (!dc.BeginPath()) return;
    std::vector<KepPoint> buffer(static_cast<size_t>(m_largest));
    for (int index = 0; index < GetShapeCount(); ++index) {
        const CKepGlyphShape& shape = *GetShape(index);
        size_t count = shape.points.size();
        for (size_t i = 0; i < count; ++i)
            buffer[i] = {x + MulDiv(shape.points[i].x, width, w), y + MulDiv(shape.points[i].y, height, h)};
        // Lines and curves run on from the current position, so each later piece joins the end of
        // the one before.
        if (shape.kind == 0)
            dc.MoveTo(buffer[0].x, buffer[0].y);
        else if (shape.kind == 2)
            dc.PolyBezierTo(buffer.data(), int(count));
        else
            dc.PolylineTo(buffer.data(), int(count));
    }
    dc.EndPath();
    dc.StrokeAndFillPath();
}

void CKepGlyph::DrawInRect(KepDC& dc, const KepRect& rect) const {
    CVrxTraceScope trace(kFileId, 11);
    int32_t w = m_box.Width();
    int32_t h = m_box.Height();
    if (w == 0 || h == 0) return;
    // Draw places the design origin, not the box corner. With a box from -10 to 30 and a rectangle
    // 80 wide, the origin goes 20 pixels in and the box's left edge lands on rect.left.
    Draw(dc, rect.left + MulDiv(rect.Width(), -m_box.left, w), rect.top + MulDiv(rect.Height(), -m_box.top, h),
         rect.Width(), rect.Height());
}

void CKepGlyph::AddShape(uint16_t kind, const std::vector<KepPoint>& points) {
    CVrxTraceScope trace(kFileId, 4);
    // Draw reads the first point of a starting piece unchecked, so an empty piece must not enter
    // the list.
    if (points.empty()) {
        AssertFail(314);
        return;
    }
    m_shapes.push_back({kind, points});
    if (int(points.size()) > m_largest) m_largest = int(points.size());
}

const CKepGlyphShape* CKepGlyph::GetShape(int index) const {
    CVrxTraceScope trace(kFileId, 5);
    if (index < 0 || index >= int(m_shapes.size())) {
        AssertFail(340);
        return nullptr;
    }
    return &m_shapes[size_t(index)];
}
