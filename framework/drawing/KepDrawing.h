#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/drawing/KepColors.h"
#include "platform/gdi/KepDC.h"

// Drawing helpers of the framework: 3-D borders and frames, gradients, bitmap
// operations, text mixed with music glyphs, and small geometry utilities. None keeps
// state; each restores what it selected into the device context.

// Rings along a closed path of horizontal and vertical segments traced clockwise.
// kind 1 flat, 2 sunken; colours c, d, e, f as the border tables give them.
void DrawPathBorder(KepDC& dc, int count, const KepPoint* points, bool outerRing, int kind, bool firstConvex,
                    KepColor c, KepColor d, KepColor e, KepColor f);
void DrawRectBorder(KepDC& dc, const KepRect& rect, bool flat, KepColor c, KepColor d, KepColor e, KepColor f);
void DrawRaisedBorder(KepDC& dc, const KepRect& rect);
void DrawEditBorder(KepDC& dc, const KepRect& rect);
void DrawSunkenFrame(KepDC& dc, const KepRect& rect);
// colour2 0xFFFFFFFF (-1) draws every side in colour1.
void DrawFrame(KepDC& dc, const KepRect& rect, int32_t width, KepColor color1, KepColor color2);
void FillFrameArea(KepDC& dc, const KepRect& outer, const KepRect& inner, KepColor color);
KepPen CreateDottedPen(KepColor color);

void DrawGradient(KepDC& dc, const KepRect& rect, const KepColorArray* colors, int offset, bool vertical);

// Bitmaps in memory.
KepBitmap RotateBitmap(const KepBitmap& source, bool anticlockwise);
bool ColorizeBitmap(KepBitmap& bitmap, uint8_t hue, uint8_t saturation);
bool TintRect(KepDC& dc, const KepRect& rect, uint32_t hls);
void TileBitmap(KepDC& dc, const KepBitmap& bitmap, int32_t x0, int32_t y0, const KepRect& rect);
void SmoothColors(KepDC& dc, const KepRect& rect, const KepColor* colors, int count);
// An "IMAGE" resource decoded into a bitmap; the average colour when asked.
bool LoadBitmapResource(KepBitmap& bitmap, KepColor* average, uint32_t id);

// A monochrome mask for drawing an image disabled: white where the image shows the button
// face (and, with highlight, the highlight colour), black elsewhere; with shift, also black
// one pixel right and down of every black pixel.
void MakeDisabledMask(const KepBitmap& source, KepBitmap& mask, int32_t width, int32_t height, bool highlight,
                      bool shift);

// Text whose special characters are drawn as the icons of the groups at the same index.
void DrawTextWithIcons(KepDC& dc, std::string_view text, const KepRect& rect, std::string_view specials,
                       const uint16_t* ids);

// Text whose special characters are drawn as the glyphs at the same index of the ids.
void DrawTextWithGlyphs(KepDC& dc, std::string_view text, const KepRect& rect, std::string_view specials,
                        const uint16_t* ids, int percent);

// The items of the font and choice combo boxes, each a blank followed by the text: the
// outline faces of the ANSI (0) or symbol (2) character set, and items 0 to last of string
// 6173 ("(none)|Next Page|Odd Page"). Code that reads a face back strips the blank.
std::vector<std::string> GetFontComboItems(int charset);
std::vector<std::string> GetChoiceComboItems(int last);
// The program's interface font, in its face, as a logical font of the given height.
KepLogFont GetInterfaceLogFont(int32_t height, bool bold);

// Geometry and numbers.
KepRect CenterRect(const KepRect& rect, int32_t width, int32_t height);
KepPoint InterpolatePoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t numerator, int32_t denominator);
int32_t ScaleOffset(int32_t a, int32_t b, int32_t denominator, int32_t numerator, int32_t value);
uint32_t MakeLongFromWords(int32_t low, int32_t high);
KepPoint PointFromLong(uint32_t value);
int CountDigits(int32_t value);
KepSize DialogUnitsToPixels(const KepSize& size);
KepRect GetWorkArea();
KepRect GetMonitorWorkArea(KepPoint point);
