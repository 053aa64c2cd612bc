/*
 * Turns drawing calls into a list of KepDrawCall records that tests can compare as text. The
 * drawing overrides hand their operation name and logical coordinates to Record, which adds a
 * snapshot of the current state; they then fill in what only that operation has, such as a text, a
 * colour or a raster operation. Lines and CallsOf read the list back, and ToString picks the state
 * worth showing by the operation's name. Apart from the list there is a small surface that
 * SetPixel alone writes here and that GetPixel and ReadPixels read. Text measurements are computed
 * from the selected font's numbers, without a real font.
 */
#include "platform/gdi/KepRecordingDC.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The mask drops the top byte, so the text always has exactly six digits.
std::string Hex(KepColor color) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", color & 0xFFFFFF);
    return text;
}

// A solid pen of width 0 and one of width 1 print alike, as the colour alone. Other pens print
// style, width and colour, so a solid pen three wide reads "pen=0,3,0x0000FF".
std::string PenText(const KepPen& pen) {
    if (pen.style == PS_NULL) return "pen=null";
    if (pen.style == PS_SOLID && pen.width <= 1) return "pen=" + Hex(pen.color);
    return "pen=" + std::to_string(pen.style) + "," + std::to_string(pen.width) + "," + Hex(pen.color);
}

// A style other than null and hatched prints its colour only, so two such brushes of one colour
// look the same in a line.
std::string BrushText(const KepBrush& brush) {
    if (brush.style == BS_NULL) return "brush=null";
    if (brush.style == BS_HATCHED) return "brush=hatch" + std::to_string(brush.hatch) + "," + Hex(brush.color);
    return "brush=" + Hex(brush.color);
}

// The text calls share this tail. The background colour is left out in transparent mode, where it
// has no effect on the text.
std::string TextState(const KepDrawCall& call) {
    std::string text = " color=" + Hex(call.textColor);
    text += call.bkMode == TRANSPARENT ? " bk=transparent" : " bk=" + Hex(call.bkColor);
    // With no face name and height 0 the whole font part is dropped, width, weight and slant
    // included. Otherwise only what departs from a plain font is added, and the height keeps its
    // sign: Arial at -13 in weight 700 gives font="Arial",-13,b700.
    if (!call.font.faceName.empty() || call.font.height != 0) {
        text += " font=\"" + call.font.faceName + "\"," + std::to_string(call.font.height);
        if (call.font.width != 0) text += ",w" + std::to_string(call.font.width);
        if (call.font.weight != FW_NORMAL) text += ",b" + std::to_string(call.font.weight);
        if (call.font.italic != 0) text += ",i";
        if (call.font.underline != 0) text += ",u";
    }
    return text;
}

}  // namespace

// The operation's name selects the branch, so the names must match those passed to Record letter
// for letter. A name with no branch, such as InvertRect or DrawFocusRect, prints just its
// arguments, and a new operation needs a branch here before its colours or flags show.
std::string KepDrawCall::ToString() const {
    std::string line = op + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i != 0) line += ",";
        line += std::to_string(args[i]);
    }
    line += ")";
    // The mix mode is shown only when it is not the usual R2_COPYPEN, which keeps ordinary lines
    // short.
    auto rop = [&] { return rop2 != R2_COPYPEN ? " rop2=" + std::to_string(rop2) : std::string(); };
    if (op == "Line" || op == "Polyline" || op == "PolyBezier" || op == "Arc" || op == "StrokePath") {
        line += " " + PenText(pen) + rop();
    } else if (op == "Polygon" || op == "Rectangle" || op == "RoundRect" || op == "Ellipse" || op == "Pie" ||
               op == "StrokeAndFillPath") {
        line += " " + PenText(pen) + " " + BrushText(brush) + rop();
    } else if (op == "FillRect" || op == "FrameRect" || op == "FillPath") {
        line += " " + BrushText(brush);
    } else if (op == "PatBlt") {
        char rop3[24];
        std::snprintf(rop3, sizeof rop3, " rop=0x%08X ", flags);
        line += rop3 + BrushText(brush);
    } else if (op == "FillSolidRect" || op == "SetPixel") {
        line += " " + Hex(color);
    } else if (op == "Draw3dRect") {
        line += " " + Hex(color) + " " + Hex(color2);
    } else if (op == "TextOut") {
        char align[24];
        std::snprintf(align, sizeof align, " align=0x%X", textAlign);
        line += " \"" + text + "\"" + align + TextState(*this);
    } else if (op == "ExtTextOut") {
        char opts[24];
        std::snprintf(opts, sizeof opts, " opts=0x%X", flags);
        line += " \"" + text + "\"" + opts + TextState(*this);
    } else if (op == "DrawText") {
        char format[24];
        std::snprintf(format, sizeof format, " fmt=0x%X", flags);
        line += " \"" + text + "\"" + format + TextState(*this);
    } else if (op == "StretchBlt" || op == "AlphaBlend") {
        // One field serves both: for StretchBlt the number is the raster operation, for AlphaBlend
        // the constant alpha, so a half-transparent blend ends in 0x80.
        char value[24];
        std::snprintf(value, sizeof value, " 0x%X", flags);
        line += value;
    } else if (op == "TransparentBlt") {
        line += " key=" + Hex(color2);
    }
    return line;
}

KepRecordingDC::KepRecordingDC(int32_t width, int32_t height, int dpi) : surface_(width, height), dpi_(dpi) {}

std::vector<std::string> KepRecordingDC::Lines() const {
    std::vector<std::string> lines;
    lines.reserve(calls_.size());
    for (const KepDrawCall& call : calls_) lines.push_back(call.ToString());
    return lines;
}

// The result holds copies in drawing order, so it stays valid after Clear or further drawing.
std::vector<KepDrawCall> KepRecordingDC::CallsOf(std::string_view op) const {
    std::vector<KepDrawCall> matching;
    std::copy_if(calls_.begin(), calls_.end(), std::back_inserter(matching),
                 [&](const KepDrawCall& call) { return call.op == op; });
    return matching;
}

// Copies the state at the moment of the call, so later changes of pen, brush or font leave earlier
// records alone. The reference returned points into calls_ and lasts only until the next Record or
// Clear, since growth may move the elements; callers fill in their extra fields at once and don't
// keep it.
KepDrawCall& KepRecordingDC::Record(std::string op, std::vector<int32_t> args) {
    const State& s = CurrentState();
    KepDrawCall call;
    call.op = std::move(op);
    call.args = std::move(args);
    call.pen = s.pen;
    call.brush = s.brush;
    call.textColor = s.textColor;
    call.bkColor = s.bkColor;
    call.bkMode = s.bkMode;
    call.textAlign = s.textAlign;
    call.rop2 = s.rop2;
    call.font = s.font;
    calls_.push_back(std::move(call));
    return calls_.back();
}

int KepRecordingDC::GetDeviceCaps(int index) const {
    switch (index) {
    case HORZRES: return surface_.Width();
    case VERTRES: return surface_.Height();
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi_;
    case BITSPIXEL: return 32;
    // Millimetres from pixels at 25.4 to the inch, in whole numbers: 1024 pixels at 96 dpi give
    // 1024 * 254 / 960 = 270. Multiplying before dividing keeps the fraction from being lost
    // early.
    case HORZSIZE: return surface_.Width() * 254 / (dpi_ * 10);
    case VERTSIZE: return surface_.Height() * 254 / (dpi_ * 10);
    default: return 0;
    }
}

// The rectangle is logical, but the bitmap has its size in device pixels. It shows only what is on
// the surface, so recorded lines, fills and text don't appear in it.
KepBitmap KepRecordingDC::ReadPixels(const KepRect& rect) const {
    KepRect device = LPtoDP(rect);
    KepBitmap result(device.right - device.left, device.bottom - device.top, 0);
    for (int32_t y = 0; y < result.Height(); ++y)
        for (int32_t x = 0; x < result.Width(); ++x) {
            KepColor color = surface_.GetPixel(device.left + x, device.top + y);
            // Pixels the surface cannot supply keep the 0 that the result was filled with.
            if (color != KepBitmap::kInvalidColor) result.SetPixel(x, y, color);
        }
    return result;
}

void KepRecordingDC::DoLine(KepPoint from, KepPoint to) { Record("Line", {from.x, from.y, to.x, to.y}); }

// Points are flattened to x, y pairs, so n points make 2n arguments, and a count of 0 records the
// call with none. The curve and polygon overrides do the same.
void KepRecordingDC::DoPolyline(const KepPoint* points, int count) {
    std::vector<int32_t> args;
    for (int i = 0; i < count; ++i) args.insert(args.end(), {points[i].x, points[i].y});
    Record("Polyline", std::move(args));
}

void KepRecordingDC::DoPolyBezier(const KepPoint* points, int count) {
    std::vector<int32_t> args;
    for (int i = 0; i < count; ++i) args.insert(args.end(), {points[i].x, points[i].y});
    Record("PolyBezier", std::move(args));
}

void KepRecordingDC::DoPolygon(const KepPoint* points, int count) {
    std::vector<int32_t> args;
    for (int i = 0; i < count; ++i) args.insert(args.end(), {points[i].x, points[i].y});
    Record("Polygon", std::move(args));
}

void KepRecordingDC::DoRectangle(const KepRect& rect) { Record("Rectangle", RectArgs(rect)); }

void KepRecordingDC::DoRoundRect(const KepRect& rect, int32_t ellipseWidth, int32_t ellipseHeight) {
    Record("RoundRect", {rect.left, rect.top, rect.right, rect.bottom, ellipseWidth, ellipseHeight});
}

void KepRecordingDC::DoEllipse(const KepRect& rect) { Record("Ellipse", RectArgs(rect)); }

void KepRecordingDC::DoArc(const KepRect& rect, KepPoint start, KepPoint end, bool pie) {
    Record(pie ? "Pie" : "Arc", {rect.left, rect.top, rect.right, rect.bottom, start.x, start.y, end.x, end.y});
}

// Record has stored the selected brush; the one passed in replaces it, because that is what this
// call paints with. DoFrameRect does likewise.
void KepRecordingDC::DoFillRect(const KepRect& rect, const KepBrush& brush) {
    Record("FillRect", RectArgs(rect)).brush = brush;
}

void KepRecordingDC::DoFillSolidRect(const KepRect& rect, KepColor color) {
    Record("FillSolidRect", RectArgs(rect)).color = color;
}

void KepRecordingDC::DoFrameRect(const KepRect& rect, const KepBrush& brush) {
    Record("FrameRect", RectArgs(rect)).brush = brush;
}

void KepRecordingDC::DoDraw3dRect(const KepRect& rect, KepColor topLeft, KepColor bottomRight) {
    KepDrawCall& call = Record("Draw3dRect", RectArgs(rect));
    call.color = topLeft;
    call.color2 = bottomRight;
}

void KepRecordingDC::DoInvertRect(const KepRect& rect) { Record("InvertRect", RectArgs(rect)); }
void KepRecordingDC::DoDrawFocusRect(const KepRect& rect) { Record("DrawFocusRect", RectArgs(rect)); }

// Unlike the other rectangle calls this one records width and height, not the right and bottom
// edges: a rectangle from (10,20) to (40,30) reads PatBlt(10,20,30,10).
void KepRecordingDC::DoPatBlt(const KepRect& rect, uint32_t rop) {
    Record("PatBlt", {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}).flags = rop;
}

// The record keeps the logical point while the surface is changed at the device point, so the two
// differ once a mapping or origin is set. The colour passed in is returned as it is, not read back
// from the surface.
KepColor KepRecordingDC::DoSetPixel(int32_t x, int32_t y, KepColor color) {
    Record("SetPixel", {x, y}).color = color;
    KepPoint device = LPtoDP(KepPoint{x, y});
    surface_.SetPixel(device.x, device.y, color);
    return color;
}

KepColor KepRecordingDC::DoGetPixel(int32_t x, int32_t y) const {
    KepPoint device = LPtoDP(KepPoint{x, y});
    return surface_.GetPixel(device.x, device.y);
}

// Only the points are kept, not the kind of each element. Close elements are skipped, so an open
// and a closed figure with the same points give the same arguments.
void KepRecordingDC::DoPath(const std::vector<KepPathElement>& path, bool stroke, bool fill) {
    std::vector<int32_t> args;
    for (const KepPathElement& element : path) {
        if (element.kind == KepPathElement::kClose) continue;
        args.insert(args.end(), {element.point.x, element.point.y});
    }
    Record(stroke && fill ? "StrokeAndFillPath" : stroke ? "StrokePath" : "FillPath", std::move(args));
}

// A call with neither rectangle nor options is recorded as a plain TextOut, whichever way the
// caller asked for it. Otherwise it is an ExtTextOut with two arguments, or six when there is a
// rectangle.
void KepRecordingDC::DoTextOut(int32_t x, int32_t y, uint32_t options, const KepRect* rect, std::string_view text) {
    if (rect == nullptr && options == 0) {
        Record("TextOut", {x, y}).text = std::string(text);
        return;
    }
    std::vector<int32_t> args{x, y};
    if (rect != nullptr) args.insert(args.end(), {rect->left, rect->top, rect->right, rect->bottom});
    KepDrawCall& call = Record("ExtTextOut", std::move(args));
    call.text = std::string(text);
    call.flags = options;
}

int KepRecordingDC::DoDrawText(std::string_view text, KepRect& rect, uint32_t format) {
    std::vector<TextLine> lines;
    // LayoutText gets the caller's rectangle by a changeable reference, so a copy taken first lets
    // the record show the rectangle as it was passed. The laid-out lines are not recorded; only
    // the height goes back to the caller.
    KepRect original = rect;
    int height = LayoutText(text, rect, format, lines);
    KepDrawCall& call = Record("DrawText", RectArgs(original));
    call.text = std::string(text);
    call.flags = format;
    return height;
}

// The sign is dropped, so heights 13 and -13 both give a cell of 13.
int32_t KepRecordingDC::CellHeight() const {
    int32_t height = std::abs(CurrentState().font.height);
    return height == 0 ? 16 : height;
}

int32_t KepRecordingDC::CharWidth() const {
    int32_t width = CurrentState().font.width;
    // The lower bound of 1 matters for a font of height 1, whose half would be 0 and would give
    // all text no width.
    return width > 0 ? width : std::max(1, CellHeight() / 2);
}

// Each byte counts as one character, line breaks included. With an unset font, "Hello" measures 5
// * 8 = 40 by 16, and an empty text is 0 wide but still 16 high.
KepSize KepRecordingDC::DoGetTextExtent(std::string_view text) const {
    return {CharWidth() * static_cast<int32_t>(text.size()), CellHeight()};
}

KepTextMetrics KepRecordingDC::DoGetTextMetrics() const {
    KepTextMetrics metrics;
    metrics.tmHeight = CellHeight();
    metrics.tmAscent = CellHeight() * 4 / 5;
    // Taken as the remainder so that ascent and descent always add up to the height despite
    // rounding: height 16 gives 12 and 4, height 13 gives 10 and 3.
    metrics.tmDescent = metrics.tmHeight - metrics.tmAscent;
    metrics.tmAveCharWidth = CharWidth();
    metrics.tmMaxCharWidth = CharWidth();
    metrics.tmWeight = CurrentState().font.weight;
    return metrics;
}

// The eight arguments are the edges of the destination, then those of the source. The bitmap
// itself is not recorded, here or in the other two bitmap calls, so a test can't tell from the
// record which image was drawn.
void KepRecordingDC::DoStretchBlt(const KepRect& destination, const KepBitmap&, const KepRect& sourceRect,
                                  uint32_t rop) {
    Record("StretchBlt", {destination.left, destination.top, destination.right, destination.bottom, sourceRect.left,
                          sourceRect.top, sourceRect.right, sourceRect.bottom})
        .flags = rop;
}

void KepRecordingDC::DoTransparentBlt(const KepRect& destination, const KepBitmap&, const KepRect& sourceRect,
                                      KepColor transparent) {
    Record("TransparentBlt", {destination.left, destination.top, destination.right, destination.bottom,
                              sourceRect.left, sourceRect.top, sourceRect.right, sourceRect.bottom})
        .color2 = transparent;
}

void KepRecordingDC::DoAlphaBlend(const KepRect& destination, const KepBitmap&, const KepRect& sourceRect,
                                  uint8_t constantAlpha) {
    Record("AlphaBlend", {destination.left, destination.top, destination.right, destination.bottom, sourceRect.left,
                          sourceRect.top, sourceRect.right, sourceRect.bottom})
        .flags = constantAlpha;
}
