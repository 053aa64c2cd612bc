/*
 * Holds the state of a device context and turns drawing calls into calls of the Do... methods,
 * which produce the output. Pen, font, colours, mapping and clip live in state_, which SaveDC and
 * RestoreDC copy as a whole. Coordinates reach the Do... methods in logical units, while the clip
 * region is kept in device units. Between BeginPath and EndPath the line and curve calls collect
 * elements in path_ instead of drawing; a fill or stroke call then draws and drops them. Methods
 * that change the mapping or the clip also call ClipChanged.
 */
#include "platform/gdi/KepDC.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/core/MulDiv.h"
#include "platform/gdi/KepPathEllipsis.h"

KepDC::~KepDC() = default;

// Like the setters after it, returns the value it replaces, so that the caller can put it back
// later.
KepPen KepDC::SelectPen(const KepPen& pen) { return std::exchange(state_.pen, pen); }
KepBrush KepDC::SelectBrush(const KepBrush& brush) { return std::exchange(state_.brush, brush); }
KepLogFont KepDC::SelectFont(const KepLogFont& font) { return std::exchange(state_.font, font); }
// The mask drops the top byte, so that only the three colour channels are stored.
KepColor KepDC::SetTextColor(KepColor color) { return std::exchange(state_.textColor, color & 0xFFFFFF); }
KepColor KepDC::SetBkColor(KepColor color) { return std::exchange(state_.bkColor, color & 0xFFFFFF); }
int KepDC::SetBkMode(int mode) { return std::exchange(state_.bkMode, mode); }
uint32_t KepDC::SetTextAlign(uint32_t align) { return std::exchange(state_.textAlign, align); }
int KepDC::SetROP2(int rop) { return std::exchange(state_.rop2, rop); }
int KepDC::SetPolyFillMode(int mode) { return std::exchange(state_.polyFillMode, mode); }
int KepDC::SetStretchBltMode(int mode) { return std::exchange(state_.stretchMode, mode); }

// The returned level is the stack depth after the push, counted from 1, which RestoreDC accepts as
// a positive level. A path being recorded is not part of state_ and is not saved.
int KepDC::SaveDC() {
    saved_.push_back(state_);
    return static_cast<int>(saved_.size());
}

// A positive level names a saved state and a negative one counts back from the newest: with 3
// saved, -1 gives target 3 and -3 gives target 1. Level 0 and levels outside the stack change
// nothing and answer false.
bool KepDC::RestoreDC(int level) {
    int count = static_cast<int>(saved_.size());
    int target = level < 0 ? count + level + 1 : level;
    if (target < 1 || target > count) return false;
    state_ = saved_[static_cast<size_t>(target - 1)];
    // The restored state and those saved after it leave the stack, so a saved state can be
    // restored once.
    saved_.resize(static_cast<size_t>(target - 1));
    ClipChanged();
    return true;
}

// ---- Mapping

int KepDC::SetMapMode(int mode) {
    int previous = state_.mapMode;
    state_.mapMode = mode;
    // Metric modes: window extents in their unit per inch, y growing upward.
    int dpiX = GetDeviceCaps(LOGPIXELSX);
    int dpiY = GetDeviceCaps(LOGPIXELSY);
    int unitsPerInch = 0;
    switch (mode) {
    case MM_LOMETRIC: unitsPerInch = 254; break;
    case MM_HIMETRIC: unitsPerInch = 2540; break;
    case MM_LOENGLISH: unitsPerInch = 100; break;
    case MM_HIENGLISH: unitsPerInch = 1000; break;
    case MM_TWIPS: unitsPerInch = 1440; break;
    case MM_TEXT:
        state_.windowExt = {1, 1};
        state_.viewportExt = {1, 1};
        break;
    // MM_ISOTROPIC and MM_ANISOTROPIC come here and keep the extents in force until SetWindowExt
    // or SetViewportExt replaces them.
    default: break;
    }
    // At 96 dpi MM_LOMETRIC gives a window of 254 by 254 and a viewport of 96 by -96, so logical
    // (254, 254) lands 96 pixels to the right of the origin and 96 above it.
    if (unitsPerInch != 0) {
        state_.windowExt = {unitsPerInch, unitsPerInch};
        state_.viewportExt = {dpiX, -dpiY};
    }
    ClipChanged();
    return previous;
}

KepPoint KepDC::SetWindowOrg(int32_t x, int32_t y) {
    ClipChanged();
    return std::exchange(state_.windowOrg, KepPoint{x, y});
}

KepPoint KepDC::SetViewportOrg(int32_t x, int32_t y) {
    ClipChanged();
    return std::exchange(state_.viewportOrg, KepPoint{x, y});
}

// Goes through SetViewportOrg, which returns the old origin and reports the change.
KepPoint KepDC::OffsetViewportOrg(int32_t dx, int32_t dy) {
    return SetViewportOrg(state_.viewportOrg.x + dx, state_.viewportOrg.y + dy);
}

KepPoint KepDC::OffsetWindowOrg(int32_t dx, int32_t dy) {
    return SetWindowOrg(state_.windowOrg.x + dx, state_.windowOrg.y + dy);
}

KepSize KepDC::SetWindowExt(int32_t cx, int32_t cy) {
    KepSize previous = state_.windowExt;
    if (state_.mapMode != MM_ISOTROPIC && state_.mapMode != MM_ANISOTROPIC) return previous;
    // Extents are divisors in LPtoDP and DPtoLP, so a zero is refused and the old pair stays.
    if (cx == 0 || cy == 0) return previous;
    state_.windowExt = {cx, cy};
    ApplyIsotropic();
    ClipChanged();
    return previous;
}

// In the isotropic mode the stored extent can be smaller than the one asked for, because
// ApplyIsotropic overwrites it. A later SetWindowExt starts from that shrunken value, so the
// window extent is best set first.
KepSize KepDC::SetViewportExt(int32_t cx, int32_t cy) {
    KepSize previous = state_.viewportExt;
    if (state_.mapMode != MM_ISOTROPIC && state_.mapMode != MM_ANISOTROPIC) return previous;
    if (cx == 0 || cy == 0) return previous;
    state_.viewportExt = {cx, cy};
    ApplyIsotropic();
    ClipChanged();
    return previous;
}

// The isotropic mode keeps one unit the same size on both axes by shrinking the
// larger viewport extent, keeping its sign.
void KepDC::ApplyIsotropic() {
    if (state_.mapMode != MM_ISOTROPIC) return;
    KepSize& vp = state_.viewportExt;
    const KepSize& win = state_.windowExt;
    // Compares vp.cx / win.cx with vp.cy / win.cy by cross-multiplying in 64 bits, without
    // division or overflow. A window of 100 by 100 with a viewport of 300 by -200 gives 30000
    // against 20000, so the viewport becomes 200 by -200.
    int64_t scaleX = static_cast<int64_t>(std::abs(vp.cx)) * std::abs(win.cy);
    int64_t scaleY = static_cast<int64_t>(std::abs(vp.cy)) * std::abs(win.cx);
    if (scaleX > scaleY) {
        int32_t cx = MulDiv(std::abs(vp.cy), std::abs(win.cx), std::abs(win.cy));
        vp.cx = vp.cx < 0 ? -cx : cx;
    } else if (scaleY > scaleX) {
        int32_t cy = MulDiv(std::abs(vp.cx), std::abs(win.cy), std::abs(win.cx));
        vp.cy = vp.cy < 0 ? -cy : cy;
    }
}

// Subtracts the window origin, scales by viewport over window extent and adds the viewport origin.
// With 254 units to 96 pixels and both origins at 0, x = 127 gives 127 * 96 / 254 = 48. Extents of
// 1 need no scaling and take the short way.
KepPoint KepDC::LPtoDP(KepPoint point) const {
    const State& s = state_;
    if (s.windowExt.cx == 1 && s.windowExt.cy == 1 && s.viewportExt.cx == 1 && s.viewportExt.cy == 1)
        return {point.x - s.windowOrg.x + s.viewportOrg.x, point.y - s.windowOrg.y + s.viewportOrg.y};
    return {MulDiv(point.x - s.windowOrg.x, s.viewportExt.cx, s.windowExt.cx) + s.viewportOrg.x,
            MulDiv(point.y - s.windowOrg.y, s.viewportExt.cy, s.windowExt.cy) + s.viewportOrg.y};
}

// Runs LPtoDP backwards with the extents exchanged. The round trip is inexact where a pixel spans
// several units: at 254 units to 96 pixels, x = 1 becomes pixel 0 and comes back as 0.
KepPoint KepDC::DPtoLP(KepPoint point) const {
    const State& s = state_;
    if (s.windowExt.cx == 1 && s.windowExt.cy == 1 && s.viewportExt.cx == 1 && s.viewportExt.cy == 1)
        return {point.x - s.viewportOrg.x + s.windowOrg.x, point.y - s.viewportOrg.y + s.windowOrg.y};
    return {MulDiv(point.x - s.viewportOrg.x, s.windowExt.cx, s.viewportExt.cx) + s.windowOrg.x,
            MulDiv(point.y - s.viewportOrg.y, s.windowExt.cy, s.viewportExt.cy) + s.windowOrg.y};
}

// Orders the corners, since a negative extent flips an axis: in MM_LOMETRIC at 96 dpi, top 0 and
// bottom 254 map to 0 and -96, and the result has top -96 and bottom 0.
static KepRect Normalized(KepPoint a, KepPoint b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

KepRect KepDC::LPtoDP(const KepRect& rect) const {
    return Normalized(LPtoDP(KepPoint{rect.left, rect.top}), LPtoDP(KepPoint{rect.right, rect.bottom}));
}

KepRect KepDC::DPtoLP(const KepRect& rect) const {
    return Normalized(DPtoLP(KepPoint{rect.left, rect.top}), DPtoLP(KepPoint{rect.right, rect.bottom}));
}

// ---- Clipping

void KepDC::SelectClipRect(const KepRect* rect) {
    // hasClip tells no clip from an empty one: when it is false the whole surface is visible, when
    // it is true an empty region hides everything.
    if (rect == nullptr) {
        state_.hasClip = false;
        state_.clip.SetEmpty();
    } else {
        state_.hasClip = true;
        // Converted now and kept in device units, so a later change of mapping leaves the clip
        // where it is.
        state_.clip.SetRect(LPtoDP(*rect));
    }
    ClipChanged();
}

// Takes the region as it stands, already in device units, unlike the rectangle calls, which
// convert from logical units.
void KepDC::SelectClipRegion(const KepRegion* deviceRegion) {
    state_.hasClip = deviceRegion != nullptr;
    state_.clip = deviceRegion != nullptr ? *deviceRegion : KepRegion{};
    ClipChanged();
}

void KepDC::IntersectClipRect(const KepRect& rect) {
    if (!state_.hasClip) {
        state_.hasClip = true;
        state_.clip.SetRect(LPtoDP(rect));
    } else {
        state_.clip.Intersect(LPtoDP(rect));
    }
    ClipChanged();
}

void KepDC::ExcludeClipRect(const KepRect& rect) {
    if (!state_.hasClip) {
        // Without a clip region the whole surface is visible.
        state_.hasClip = true;
        state_.clip.SetRect(KepRect{0, 0, GetDeviceCaps(HORZRES), GetDeviceCaps(VERTRES)});
    }
    state_.clip.Subtract(LPtoDP(rect));
    ClipChanged();
}

// The box is found in device units and answered in logical ones, so it follows the current mapping
// even though the clip does not.
KepRect KepDC::GetClipBox() const {
    KepRect device = state_.hasClip ? state_.clip.Bounds() : KepRect{0, 0, GetDeviceCaps(HORZRES), GetDeviceCaps(VERTRES)};
    return DPtoLP(device);
}

bool KepDC::PtVisible(int32_t x, int32_t y) const {
    KepPoint device = LPtoDP(KepPoint{x, y});
    if (state_.hasClip) return state_.clip.Contains(device.x, device.y);
    // The far edges lie outside: on a surface 800 pixels wide, device x 799 is visible and 800 is
    // not.
    return device.x >= 0 && device.y >= 0 && device.x < GetDeviceCaps(HORZRES) && device.y < GetDeviceCaps(VERTRES);
}

bool KepDC::RectVisible(const KepRect& rect) const {
    KepRect device = LPtoDP(rect);
    if (state_.hasClip) return state_.clip.Intersects(device);
    return !KepRegion::IsEmptyRect(KepRegion::IntersectRects(device, {0, 0, GetDeviceCaps(HORZRES), GetDeviceCaps(VERTRES)}));
}

// ---- Lines and paths

// A figure in a path starts where the pen stands; a second move replaces the first.
void KepDC::StartFigure() {
    if (path_.empty() || path_.back().kind == KepPathElement::kClose)
        path_.push_back({KepPathElement::kMoveTo, state_.current});
}

KepPoint KepDC::MoveTo(int32_t x, int32_t y) {
    if (inPath_) {
        if (!path_.empty() && path_.back().kind == KepPathElement::kMoveTo)
            path_.back().point = {x, y};
        else
            path_.push_back({KepPathElement::kMoveTo, {x, y}});
    }
    return std::exchange(state_.current, KepPoint{x, y});
}

void KepDC::LineTo(int32_t x, int32_t y) {
    if (inPath_) {
        StartFigure();
        path_.push_back({KepPathElement::kLineTo, {x, y}});
    } else
        DoLine(state_.current, {x, y});
    // Updated while recording too, because StartFigure and CloseFigure read the position from
    // here.
    state_.current = {x, y};
}

// Starts at points[0] and leaves the current position alone, whereas PolylineTo starts from that
// position and moves it.
void KepDC::Polyline(const KepPoint* points, int count) {
    if (points == nullptr || count < 2) return;
    if (inPath_) {
        path_.push_back({KepPathElement::kMoveTo, points[0]});
        for (int i = 1; i < count; ++i) path_.push_back({KepPathElement::kLineTo, points[i]});
        return;
    }
    DoPolyline(points, count);
}

void KepDC::PolylineTo(const KepPoint* points, int count) {
    if (points == nullptr || count < 1) return;
    if (inPath_) {
        StartFigure();
        for (int i = 0; i < count; ++i) path_.push_back({KepPathElement::kLineTo, points[i]});
    } else {
        std::vector<KepPoint> line;
        line.reserve(static_cast<size_t>(count) + 1);
        // DoPolyline takes the start in the same array, so the current position goes in front: 3
        // points become 4.
        line.push_back(state_.current);
        line.insert(line.end(), points, points + count);
        DoPolyline(line.data(), static_cast<int>(line.size()));
    }
    state_.current = points[count - 1];
}

void KepDC::PolyBezier(const KepPoint* points, int count) {
    // One start point plus three for each curve, two controls and an end: 4, 7 or 10 points are
    // accepted, and a count such as 5 is ignored.
    if (points == nullptr || count < 4 || (count - 1) % 3 != 0) return;
    if (inPath_) {
        path_.push_back({KepPathElement::kMoveTo, points[0]});
        // Each point is an element of its own, so three kBezierTo in a row make one curve.
        for (int i = 1; i < count; ++i) path_.push_back({KepPathElement::kBezierTo, points[i]});
        return;
    }
    DoPolyBezier(points, count);
}

void KepDC::PolyBezierTo(const KepPoint* points, int count) {
    // The current position serves as the start, so the count must be a multiple of three: 6 points
    // give two curves, and 7 points reach DoPolyBezier.
    if (points == nullptr || count < 3 || count % 3 != 0) return;
    if (inPath_) {
        StartFigure();
        for (int i = 0; i < count; ++i) path_.push_back({KepPathElement::kBezierTo, points[i]});
    } else {
        std::vector<KepPoint> curve;
        curve.reserve(static_cast<size_t>(count) + 1);
        curve.push_back(state_.current);
        curve.insert(curve.end(), points, points + count);
        DoPolyBezier(curve.data(), static_cast<int>(curve.size()));
    }
    state_.current = points[count - 1];
}

// Starts recording and throws away a path not yet drawn. inPath_ marks a path being recorded and
// pathClosed_ one ready to draw; the path methods do not leave both set.
bool KepDC::BeginPath() {
    path_.clear();
    inPath_ = true;
    pathClosed_ = false;
    return true;
}

bool KepDC::EndPath() {
    if (!inPath_) return false;
    inPath_ = false;
    pathClosed_ = true;
    return true;
}

void KepDC::AbortPath() {
    path_.clear();
    inPath_ = false;
    pathClosed_ = false;
}

bool KepDC::CloseFigure() {
    if (!inPath_) return false;
    // StartFigure looks for this element: a line added after it begins a new figure.
    path_.push_back({KepPathElement::kClose, state_.current});
    return true;
}

// Works only after EndPath. DoPath takes the stroke flag and then the fill flag; AbortPath drops
// the path afterwards, so a second call answers false.
bool KepDC::FillPath() {
    if (!pathClosed_) return false;
    DoPath(path_, false, true);
    AbortPath();
    return true;
}

bool KepDC::StrokePath() {
    if (!pathClosed_) return false;
    DoPath(path_, true, false);
    AbortPath();
    return true;
}

bool KepDC::StrokeAndFillPath() {
    if (!pathClosed_) return false;
    DoPath(path_, true, true);
    AbortPath();
    return true;
}

// ---- Shapes and fills

void KepDC::Polygon(const KepPoint* points, int count) {
    if (points != nullptr && count >= 2) DoPolygon(points, count);
}
void KepDC::Rectangle(const KepRect& rect) { DoRectangle(rect); }
void KepDC::RoundRect(const KepRect& rect, int32_t ellipseWidth, int32_t ellipseHeight) {
    DoRoundRect(rect, ellipseWidth, ellipseHeight);
}
void KepDC::Ellipse(const KepRect& rect) { DoEllipse(rect); }
void KepDC::Arc(const KepRect& rect, KepPoint start, KepPoint end) { DoArc(rect, start, end, false); }
void KepDC::Pie(const KepRect& rect, KepPoint start, KepPoint end) { DoArc(rect, start, end, true); }
void KepDC::FillRect(const KepRect& rect, const KepBrush& brush) { DoFillRect(rect, brush); }

void KepDC::FillSolidRect(const KepRect& rect, KepColor color) {
    // The classic helper leaves the colour as the background colour.
    state_.bkColor = color & 0xFFFFFF;
    DoFillSolidRect(rect, color & 0xFFFFFF);
}

void KepDC::FrameRect(const KepRect& rect, const KepBrush& brush) { DoFrameRect(rect, brush); }

void KepDC::Draw3dRect(const KepRect& rect, KepColor topLeft, KepColor bottomRight) {
    DoDraw3dRect(rect, topLeft & 0xFFFFFF, bottomRight & 0xFFFFFF);
    // Leaves the bottom right colour as the background colour, in the way FillSolidRect leaves its
    // own.
    state_.bkColor = bottomRight & 0xFFFFFF;
}

void KepDC::InvertRect(const KepRect& rect) { DoInvertRect(rect); }
void KepDC::DrawFocusRect(const KepRect& rect) { DoDrawFocusRect(rect); }
void KepDC::PatBlt(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t rop) {
    DoPatBlt(KepRect{x, y, x + width, y + height}, rop);
}
KepColor KepDC::SetPixel(int32_t x, int32_t y, KepColor color) { return DoSetPixel(x, y, color & 0xFFFFFF); }
KepColor KepDC::GetPixel(int32_t x, int32_t y) const { return DoGetPixel(x, y); }

// ---- Text

void KepDC::TextOut(int32_t x, int32_t y, std::string_view text) {
    DoTextOut(x, y, 0, nullptr, text);
    // DoTextOut has run with the old position still in place; now the position moves by the width
    // of the text, so that more text can follow on.
    if ((state_.textAlign & TA_UPDATECP) != 0) state_.current.x += GetTextExtent(text).cx;
}

void KepDC::ExtTextOut(int32_t x, int32_t y, uint32_t options, const KepRect* rect, std::string_view text) {
    DoTextOut(x, y, options, rect, text);
}

int KepDC::DrawText(std::string_view text, KepRect& rect, uint32_t format) { return DoDrawText(text, rect, format); }
KepSize KepDC::GetTextExtent(std::string_view text) const { return DoGetTextExtent(text); }
KepTextMetrics KepDC::GetTextMetrics() const { return DoGetTextMetrics(); }

namespace {

// Removes mnemonic prefixes: "&x" shows x underlined, "&&" shows one ampersand.
std::string StripPrefixes(std::string_view text, int& underlined) {
    std::string shown;
    shown.reserve(text.size());
    underlined = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && underlined < 0) underlined = static_cast<int>(shown.size());
        }
        shown.push_back(text[i]);
    }
    return shown;
}

std::string ExpandTabs(std::string_view text) {
    std::string expanded;
    for (char c : text) {
        // Fills up to the next multiple of 8 characters: after "ab" a tab adds 6 blanks, after 8
        // characters it adds 8.
        if (c == '\t')
            expanded.append(8 - expanded.size() % 8, ' ');
        else
            expanded.push_back(c);
    }
    return expanded;
}

}  // namespace

// Splits the text into lines, shortens them if asked and places each one in rect, in logical
// units; the result is the height of all lines together. With DT_CALCRECT it resizes rect instead
// and leaves lines empty.
int KepDC::LayoutText(std::string_view text, KepRect& rect, uint32_t format, std::vector<TextLine>& lines) const {
    lines.clear();
    KepTextMetrics metrics = DoGetTextMetrics();
    int lineHeight = metrics.tmHeight > 0 ? metrics.tmHeight : 1;
    int width = rect.right - rect.left;

    // Split into the lines to show.
    struct RawLine {
        std::string text;
        int underlined = -1;
    };
    std::vector<RawLine> raw;
    auto prepare = [&](std::string_view part) {
        RawLine line;
        std::string plain(part);
        if ((format & DT_EXPANDTABS) != 0) plain = ExpandTabs(plain);
        if ((format & DT_NOPREFIX) == 0) {
            line.text = StripPrefixes(plain, line.underlined);
            // The '&' is removed all the same; just the underline goes.
            if ((format & DT_HIDEPREFIX) != 0) line.underlined = -1;
        } else {
            line.text = std::move(plain);
        }
        return line;
    };
    if ((format & DT_SINGLELINE) != 0) {
        std::string single(text);
        // Line breaks do not count in a single line: "one\r\ntwo" becomes "one two".
        std::replace(single.begin(), single.end(), '\n', ' ');
        single.erase(std::remove(single.begin(), single.end(), '\r'), single.end());
        raw.push_back(prepare(single));
    } else {
        size_t start = 0;
        // With <= an empty text still gives one line, and "a\n" gives "a" followed by an empty
        // line.
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            std::string_view part = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
            if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
            RawLine prepared = prepare(part);
            if ((format & DT_WORDBREAK) != 0 && width > 0) {
                // Break at blanks so that each line fits; a word wider than the line stands alone.
                std::string& whole = prepared.text;
                size_t lineStart = 0;
                // The second condition lets an empty line through once, so that it keeps its
                // height; the break at the end of the body stops it from repeating.
                while (lineStart < whole.size() || (lineStart == 0 && whole.empty())) {
                    size_t fit = whole.size();
                    if (DoGetTextExtent(std::string_view(whole).substr(lineStart)).cx > width) {
                        // Finds the last blank before which the text still fits. With characters
                        // 10 wide and a width of 70, "one two three" fits up to the blanks at 3
                        // and 7, so the first piece is "one two"; the next starts at 8 and holds
                        // "three".
                        size_t lastBreak = std::string::npos;
                        for (size_t i = lineStart; i < whole.size(); ++i) {
                            if (whole[i] != ' ') continue;
                            if (DoGetTextExtent(std::string_view(whole).substr(lineStart, i - lineStart)).cx <= width)
                                lastBreak = i;
                            else
                                break;
                        }
                        if (lastBreak != std::string::npos) fit = lastBreak;
                        else {
                            // Not even the first word fits, so the piece runs to the first blank,
                            // or to the end of the text, and is wider than the line.
                            size_t blank = whole.find(' ', lineStart);
                            fit = blank == std::string::npos ? whole.size() : blank;
                        }
                    }
                    RawLine piece;
                    piece.text = whole.substr(lineStart, fit - lineStart);
                    // Moves the mnemonic's index into the piece that holds it: index 8 with
                    // lineStart 8 becomes 0. Other pieces keep -1.
                    if (prepared.underlined >= static_cast<int>(lineStart) && prepared.underlined < static_cast<int>(fit))
                        piece.underlined = prepared.underlined - static_cast<int>(lineStart);
                    raw.push_back(std::move(piece));
                    // Blanks at a break are skipped and belong to neither piece.
                    lineStart = fit;
                    while (lineStart < whole.size() && whole[lineStart] == ' ') ++lineStart;
                    if (whole.empty()) break;
                }
            } else {
                raw.push_back(std::move(prepared));
            }
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
    }

    // Ellipsis for a single line that does not fit.
    if ((format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) != 0 && (format & DT_CALCRECT) == 0) {
        for (RawLine& line : raw) {
            if (DoGetTextExtent(line.text).cx <= width) continue;
            if ((format & DT_PATH_ELLIPSIS) != 0) {
                line.text = KepPathEllipsis(line.text, width, [this](std::string_view part) { return DoGetTextExtent(part).cx; });
                // Characters may be gone from within the text, so the index may no longer point at
                // its letter.
                line.underlined = -1;
                continue;
            }
            // Bytes come off the end until the rest fits with its dots; when nothing fits, the
            // dots stand alone, even if they are wider than the line.
            std::string shortened = line.text;
            while (!shortened.empty() && DoGetTextExtent(shortened + "...").cx > width) shortened.pop_back();
            line.text = shortened + "...";
            // An index at or past the cut would underline a dot: with "Save as" cut to "Sa...",
            // index 5 is dropped and index 1 stays.
            if (line.underlined >= static_cast<int>(shortened.size())) line.underlined = -1;
        }
    }

    int total = lineHeight * static_cast<int>(raw.size());
    if ((format & DT_CALCRECT) != 0) {
        int widest = 0;
        for (const RawLine& line : raw) widest = std::max(widest, DoGetTextExtent(line.text).cx);
        // Wrapped text keeps the width it was given unless one of its lines is wider. Other text
        // takes the width of its longest line, which can also make the rectangle narrower.
        if ((format & DT_SINGLELINE) != 0 || (format & DT_WORDBREAK) == 0 || widest > width)
            rect.right = rect.left + widest;
        rect.bottom = rect.top + total;
        return total;
    }

    int top = rect.top;
    // Vertical alignment applies to a single line; otherwise the lines start at the top. Centred
    // in a rectangle 30 high, a line of 16 starts 7 below the top.
    if ((format & DT_SINGLELINE) != 0) {
        if ((format & DT_VCENTER) != 0)
            top = rect.top + (rect.bottom - rect.top - lineHeight) / 2;
        else if ((format & DT_BOTTOM) != 0)
            top = rect.bottom - lineHeight;
    }
    for (RawLine& line : raw) {
        int lineWidth = DoGetTextExtent(line.text).cx;
        int left = rect.left;
        // A line wider than the rectangle gets a negative offset and spills over both sides:
        // centred, 120 in a width of 100 starts 10 to the left.
        if ((format & DT_CENTER) != 0)
            left = rect.left + (width - lineWidth) / 2;
        else if ((format & DT_RIGHT) != 0)
            left = rect.right - lineWidth;
        lines.push_back(TextLine{{left, top}, std::move(line.text), line.underlined});
        top += lineHeight;
    }
    return total;
}

// ---- Pictures

void KepDC::BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const KepBitmap& source, int32_t sx,
                   int32_t sy, uint32_t rop) {
    // Both rectangles have the same size, so the stretching call copies without scaling.
    DoStretchBlt(KepRect{x, y, x + width, y + height}, source, KepRect{sx, sy, sx + width, sy + height}, rop);
}

void KepDC::BitBlt(int32_t x, int32_t y, int32_t width, int32_t height, const KepDC& source, int32_t sx, int32_t sy,
                   uint32_t rop) {
    // The pixels are read into a bitmap before drawing starts, so one context can be both source
    // and destination, even where the areas overlap, as in scrolling.
    KepBitmap pixels = source.ReadPixels(KepRect{sx, sy, sx + width, sy + height});
    DoStretchBlt(KepRect{x, y, x + width, y + height}, pixels, KepRect{0, 0, pixels.Width(), pixels.Height()}, rop);
}

void KepDC::StretchBlt(const KepRect& destination, const KepBitmap& source, const KepRect& sourceRect, uint32_t rop) {
    DoStretchBlt(destination, source, sourceRect, rop);
}

void KepDC::TransparentBlt(const KepRect& destination, const KepBitmap& source, const KepRect& sourceRect,
                           KepColor transparent) {
    // The top byte is dropped as for other colours, so it plays no part in choosing the
    // transparent pixels.
    DoTransparentBlt(destination, source, sourceRect, transparent & 0xFFFFFF);
}

void KepDC::AlphaBlend(const KepRect& destination, const KepBitmap& source, const KepRect& sourceRect,
                       uint8_t constantAlpha) {
    DoAlphaBlend(destination, source, sourceRect, constantAlpha);
}
