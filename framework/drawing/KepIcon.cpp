/*
 * Reads icon files holding images of several sizes and depths, picks the one that best fits a
 * request, and draws it plain, shaded or as a silhouette. Loading only parses the directory and
 * keeps views of the image bytes. One of the PrepareImage methods must then run Build, which
 * decodes the image and caches a mask and three coloured bitmaps in it. Draw works from those
 * bitmaps alone, so the order is load, find, prepare, draw. LoadIconImage and MakeHueReplacedIcons
 * follow the same order with a temporary icon, but return bitmaps with transparency where Draw
 * would paint.
 */
#include "framework/drawing/KepIcon.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include "common/VrxTraceScope.h"
#include "framework/drawing/KepColors.h"
#include "platform/core/MulDiv.h"
#include "platform/gdi/KepImageCodec.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/resources/KepResources.h"

namespace {
constexpr uint16_t kFileId = 1042;
// Lies outside the 24-bit colour range, so it can mean no colour in the cache keys; the
// preparations refuse it as a real one.
constexpr KepColor kUnset = 0xFFFFFFFF;

// The nearest of the 16 standard (VGA) colours; of two equally near, the lower index.
KepColor NearestVgaColour(KepColor color) {
    CVrxTraceScope trace(kFileId, 29);
    KepColor nearest = GetStandardColor(0);
    int32_t best = -1;
    for (int index = 0; index < 16; ++index) {
        const KepColor candidate = GetStandardColor(index);
        const int32_t r = int32_t(KepRed(color)) - int32_t(KepRed(candidate));
        const int32_t g = int32_t(KepGreen(color)) - int32_t(KepGreen(candidate));
        const int32_t b = int32_t(KepBlue(color)) - int32_t(KepBlue(candidate));
        const int32_t distance = r * r + g * g + b * b;
        if (best < 0 || distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

uint32_t Read16(std::string_view bytes, size_t at) {
    CVrxTraceScope trace(kFileId, 13);
    // The bytes pass through uint8_t because a signed char of 0xF0 would widen to a negative
    // number and fill the upper bits. Neither reader checks the range, so callers test the length
    // first.
    return uint32_t(uint8_t(bytes[at])) | (uint32_t(uint8_t(bytes[at + 1])) << 8);
}

uint32_t Read32(std::string_view bytes, size_t at) {
    CVrxTraceScope trace(kFileId, 14);
    return Read16(bytes, at) | (Read16(bytes, at + 2) << 16);
}

// A single image of an icon file decoded on its own: PNG images directly, device-independent
// bitmaps as a one-image icon file.
bool DecodeIconImage(std::string_view bytes, int32_t width, int32_t height, KepBitmap& bitmap) {
    CVrxTraceScope trace(kFileId, 15);
    if (bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
        return KepDecodeImage(bytes, bitmap);
    // Builds an icon file of one image: a 6-byte header and one 16-byte entry make 22 bytes, which
    // is also the offset of the image. Type and count are 1; the planes and bit count of the entry
    // stay zero.
    std::string file(22, '\0');
    auto put16 = [&](size_t at, uint32_t v) {
        file[at] = char(v & 0xFF);
        file[at + 1] = char((v >> 8) & 0xFF);
    };
    put16(2, 1);
    put16(4, 1);
    // A side of 256 becomes 0 in the byte, which is how the icon format writes 256 and how Parse
    // reads it.
    file[6] = char(width & 0xFF);
    file[7] = char(height & 0xFF);
    put16(14, uint32_t(bytes.size() & 0xFFFF));
    put16(16, uint32_t(bytes.size() >> 16));
    put16(18, 22);
    file.append(bytes);
    return KepDecodeImage(file, bitmap);
}

int32_t HueDistance(int32_t a, int32_t b) {
    CVrxTraceScope trace(kFileId, 16);
    int32_t d = std::abs(a - b);
    // Hue is a circle of 240 steps: 235 and 5 differ by 230 one way but only by 10 the other.
    return std::min(d, 240 - d);
}

}  // namespace

CKepIcon::CKepIcon() {
    CVrxTraceScope trace(kFileId, 17);
    Clear();
}

void CKepIcon::Clear() {
    CVrxTraceScope trace(kFileId, 18);
    m_images.clear();
    m_file.clear();
    m_id = 0;
    m_ramp[0] = KepGetSysColor(COLOR_BTNSHADOW);
    m_ramp[1] = KepGetSysColor(COLOR_BTNHIGHLIGHT);
    m_ramp[2] = KepGetSysColor(COLOR_BTNSHADOW);
    m_ramp[3] = KepGetSysColor(COLOR_BTNHIGHLIGHT);
}

bool CKepIcon::Load(uint32_t groupId, KepColor c1, KepColor c2, KepColor c3, KepColor c4) {
    CVrxTraceScope trace(kFileId, 1);
    Clear();
    // The resource lives as long as the program, so its images are read in place.
    if (!Parse(KepFindResource("ICON", groupId), c1, c2, c3, c4)) return false;
    m_id = groupId;
    return true;
}

bool CKepIcon::LoadFromBytes(std::string_view file, KepColor c1, KepColor c2, KepColor c3, KepColor c4) {
    CVrxTraceScope trace(kFileId, 19);
    Clear();
    // Parse gets the member copy, not the argument, because the images keep views of the bytes and
    // are decoded later, when the caller's buffer may be gone.
    m_file.assign(file);
    if (Parse(m_file, c1, c2, c3, c4)) return true;
    Clear();
    return false;
}

bool CKepIcon::Parse(std::string_view file, KepColor c1, KepColor c2, KepColor c3, KepColor c4) {
    CVrxTraceScope trace(kFileId, 2);
    if (file.size() < 6 || Read16(file, 0) != 0 || Read16(file, 2) != 1) return false;
    const uint32_t count = Read16(file, 4);
    if (count == 0 || file.size() < 6 + 16 * size_t(count)) return false;
    std::vector<CKepIconImage> images;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 6 + 16 * size_t(i);
        CKepIconImage image;
        image.width = uint8_t(file[entry]) == 0 ? 256 : uint8_t(file[entry]);
        image.height = uint8_t(file[entry + 1]) == 0 ? 256 : uint8_t(file[entry + 1]);
        image.depth = int32_t(Read16(file, entry + 6));
        const uint32_t size = Read32(file, entry + 8);
        const uint32_t offset = Read32(file, entry + 12);
        // Subtracting after the offset test avoids a 32-bit sum that could wrap round: with 1000
        // bytes and an offset of 900, a size up to 100 passes. An empty image passes too and is
        // refused in Build.
        if (offset > file.size() || size > file.size() - offset) return false;
        image.bytes = file.substr(offset, size);
        images.push_back(image);
    }
    m_images = std::move(images);
    SetColors(c1, c2, c3, c4);
    return true;
}

// The ramp colours are not part of the cache key in Build, so changing them must drop the prepared
// bitmaps. Draw then returns false until the image is prepared again.
void CKepIcon::SetColors(KepColor c1, KepColor c2, KepColor c3, KepColor c4) {
    CVrxTraceScope trace(kFileId, 20);
    m_ramp[0] = c1;
    m_ramp[1] = c2;
    m_ramp[2] = c3;
    m_ramp[3] = c4;
    for (CKepIconImage& image : m_images) {
        image.prepared = false;
        image.normal = image.variant1 = image.variant2 = image.mask = KepBitmap();
    }
}

CKepIconImage* CKepIcon::GetImage(int index) {
    CVrxTraceScope trace(kFileId, 3);
    if (index < 0 || index >= int(m_images.size())) {
        AssertFail(1117);
        return nullptr;
    }
    return &m_images[size_t(index)];
}

// Keeps the candidates of the greatest depth not above the wanted one, or of the smallest depth
// when all exceed it. From depths 4, 8 and 32, a wanted 24 gives 8 and a wanted 1 gives 4.
std::vector<int> CKepIcon::DepthPass(const std::vector<int>& candidates, int32_t depth) const {
    CVrxTraceScope trace(kFileId, 21);
    std::vector<int> kept;
    int32_t best = -1;
    for (int i : candidates)
        if (m_images[size_t(i)].depth <= depth) best = std::max(best, m_images[size_t(i)].depth);
    if (best < 0) {
        best = INT32_MAX;
        for (int i : candidates) best = std::min(best, m_images[size_t(i)].depth);
    }
    for (int i : candidates)
        if (m_images[size_t(i)].depth == best) kept.push_back(i);
    return kept;
}

// Keeps the largest images that fit both sides, compared by area, or the smallest of all when none
// fits. From squares of 16, 32 and 48, a wanted 40 by 40 gives 32, and 12 by 12 gives 16.
std::vector<int> CKepIcon::SizePass(const std::vector<int>& candidates, int32_t width, int32_t height) const {
    CVrxTraceScope trace(kFileId, 22);
    std::vector<int> kept;
    int64_t best = -1;
    for (int i : candidates) {
        const CKepIconImage& image = m_images[size_t(i)];
        if (image.width <= width && image.height <= height) best = std::max(best, int64_t(image.width) * image.height);
    }
    bool fits = best >= 0;
    if (!fits) {
        best = INT64_MAX;
        for (int i : candidates) best = std::min(best, int64_t(m_images[size_t(i)].width) * m_images[size_t(i)].height);
    }
    for (int i : candidates) {
        const CKepIconImage& image = m_images[size_t(i)];
        bool fit = image.width <= width && image.height <= height;
        // The fit is tested again because areas can tie: for a wanted 32 by 32, an image of 16 by
        // 64 has the same area but is too tall.
        if ((fit || !fits) && int64_t(image.width) * image.height == best) kept.push_back(i);
    }
    return kept;
}

int CKepIcon::FindBestImage(int32_t width, int32_t height, int32_t depth) const {
    CVrxTraceScope trace(kFileId, 23);
    if (m_images.empty()) return KEP_NONE;
    std::vector<int> all(m_images.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
    // Depth outranks size here: asked for 32 by 32 at 32 bits, a 16 by 16 image of 32 bits beats a
    // 32 by 32 one of 4 bits. Both passes keep the order, so the first in the file wins a tie.
    std::vector<int> kept = SizePass(DepthPass(all, depth), width, height);
    return kept.empty() ? KEP_NONE : kept.front();
}

int CKepIcon::FindBestImageBySize(int32_t width, int32_t height, int32_t depth) const {
    CVrxTraceScope trace(kFileId, 24);
    if (m_images.empty()) return KEP_NONE;
    std::vector<int> all(m_images.size());
    for (size_t i = 0; i < all.size(); ++i) all[i] = int(i);
    // Size outranks depth, so the same request picks the 32 by 32 image of 4 bits.
    std::vector<int> kept = DepthPass(SizePass(all, width, height), depth);
    return kept.empty() ? KEP_NONE : kept.front();
}

bool CKepIcon::PrepareImage(int index, bool vgaColours) {
    CVrxTraceScope trace(kFileId, 10);
    if (index < 0 || index >= int(m_images.size())) {
        AssertFail(887);
        return false;
    }
    return Build(index, Prep::Plain, 0, kUnset, kUnset, vgaColours);
}

bool CKepIcon::PrepareImageHueReplaced(int index, uint8_t hue, KepColor target, bool vgaColours) {
    CVrxTraceScope trace(kFileId, 11);
    if (index < 0 || index >= int(m_images.size())) {
        AssertFail(938);
        return false;
    }
    if (hue == 255 || target == kUnset) {
        AssertFail(939);
        return false;
    }
    return Build(index, Prep::Hue, hue, target, kUnset, vgaColours);
}

bool CKepIcon::PrepareImageDuotone(int index, KepColor dark, KepColor light) {
    CVrxTraceScope trace(kFileId, 12);
    if (index < 0 || index >= int(m_images.size())) {
        AssertFail(991);
        return false;
    }
    if (dark == kUnset || light == kUnset) {
        AssertFail(992);
        return false;
    }
    return Build(index, Prep::Duotone, 0, dark, light);
}

// Decodes one image and derives its mask and coloured forms, unless those cached have the same
// key. Callers must have checked the index. The new key and the prepared flag are set only after
// all the bitmaps are complete.
bool CKepIcon::Build(int index, Prep prep, uint8_t hue, KepColor first, KepColor second, bool vga) {
    CVrxTraceScope trace(kFileId, 4);
    // The public preparations refuse these colours before they get here.
    if (prep == Prep::Hue && (hue == 255 || first == kUnset)) {
        AssertFail(239);
        return false;
    }
    if (prep == Prep::Duotone && (first == kUnset || second == kUnset)) {
        AssertFail(331);
        return false;
    }
    CKepIconImage& image = m_images[size_t(index)];
    // The cache key holds the hue as well as the target colour, so that replacing another
    // hue with the same colour builds new images.
    const KepColor keyDark = prep == Prep::Duotone ? first : kUnset;
    const KepColor keyLight = prep == Prep::Duotone ? second : kUnset;
    const KepColor keyTarget = prep == Prep::Hue ? first : kUnset;
    const int keyHue = prep == Prep::Hue ? hue : -1;
    if (image.prepared && image.keyDark == keyDark && image.keyLight == keyLight && image.keyTarget == keyTarget &&
        image.keyHue == keyHue && image.keyVga == vga)
        return true;
    // Cleared before decoding, so that after a failure Draw cannot show bitmaps made for another
    // key.
    image.prepared = false;
    KepBitmap decoded;
    if (image.bytes.empty() || !DecodeIconImage(image.bytes, image.width, image.height, decoded) || decoded.IsEmpty())
        return false;
    const int32_t w = decoded.Width();
    const int32_t h = decoded.Height();
    // The mask is white where the icon is transparent and black where it shows. Alpha is cut to
    // two levels: 127 counts as transparent, 128 as opaque.
    image.mask.Create(w, h, 0xFFFFFF);
    KepBitmap colors(w, h, 0);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (decoded.GetAlpha(x, y) >= 128) {
                image.mask.SetPixel(x, y, 0);
                // Premultiplied pixels of opaque points are their colours.
                colors.SetPixel(x, y, decoded.GetPixel(x, y));
            }
    auto transform = [&](KepBitmap& bitmap, auto step) {
        // Remembers the result for each distinct colour, so the conversions run once per colour
        // and not per pixel. The map is local to the call because another step gives other
        // results.
        std::unordered_map<KepColor, KepColor> done;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) {
                if (image.mask.GetPixel(x, y) != 0) continue;
                KepColor color = bitmap.GetPixel(x, y);
                auto found = done.find(color);
                if (found == done.end()) found = done.emplace(color, step(color)).first;
                bitmap.SetPixel(x, y, found->second);
            }
    };
    // A 16-colour form is made first, so that hue, duotone and shading work on its colours as
    // they would on an image drawn in 16 colours.
    if (vga)
        transform(colors, NearestVgaColour);
    if (prep == Prep::Hue) {
        const uint32_t target = ColorToHls(first);
        transform(colors, [&](KepColor color) {
            uint32_t hls = ColorToHls(color);
            // With a hue of 160, a pixel of hue 148 is 12 away and changes; one of 147 is 13 away
            // and stays as it is.
            if (HueDistance(int32_t(hls & 0xFF), hue) > 12) return color;
            // The pixel keeps its own luminance, so the shading survives. It keeps its saturation
            // too, unless the target's luminance is below 24, when the target's saturation is
            // taken.
            uint32_t saturation = ((target >> 16) & 0xFF) < 24 ? (target >> 8) & 0xFF : (hls >> 8) & 0xFF;
            return HlsToColor(MakeHls(target & 0xFF, saturation, (hls >> 16) & 0xFF));
        });
    } else if (prep == Prep::Duotone) {
        transform(colors, [&](KepColor color) {
            // The average of the channels mixes the two colours: black gives the dark one, white
            // the light one. For g = 51, channels of 100 and 200 give 80 + 40 = 120.
            const int32_t g = int32_t(KepRed(color) + KepGreen(color) + KepBlue(color)) / 3;
            auto channel = [&](uint32_t d, uint32_t b) {
                return uint32_t(MulDiv(int32_t(d), 255 - g, 255) + MulDiv(int32_t(b), g, 255)) & 0xFF;
            };
            return KepRgb(channel(KepRed(first), KepRed(second)), channel(KepGreen(first), KepGreen(second)),
                          channel(KepBlue(first), KepBlue(second)));
        });
    }
    image.normal = colors;
    auto ramp = [&](KepColor dark, KepColor light) {
        const uint32_t d = ColorToHls(dark);
        const uint32_t b = ColorToHls(light);
        const int32_t ld = int32_t((d >> 16) & 0xFF);
        const int32_t lb = int32_t((b >> 16) & 0xFF);
        return [=](KepColor color) {
            const int32_t l = int32_t((ColorToHls(color) >> 16) & 0xFF);
            // Hue and saturation come from the dark colour; only the luminance moves towards the
            // light one. From 120 to 240, a pixel of luminance 60 gets 120 + 120 * 60 / 240 = 150.
            return HlsToColor((d & 0xFFFF) | (uint32_t(ld + MulDiv(lb - ld, l, 240)) << 16));
        };
    };
    transform(colors, ramp(m_ramp[0], m_ramp[1]));
    image.variant1 = colors;
    transform(colors, ramp(m_ramp[2], m_ramp[3]));
    image.variant2 = colors;
    image.keyDark = keyDark;
    image.keyLight = keyLight;
    image.keyTarget = keyTarget;
    image.keyHue = keyHue;
    image.keyVga = vga;
    image.prepared = true;
    return true;
}

bool CKepIcon::Draw(int index, KepDC& dc, const KepRect& rect, int state, int position) {
    CVrxTraceScope trace(kFileId, 5);
    if (index < 0 || index >= int(m_images.size())) {
        AssertFail(1045);
        return false;
    }
    const CKepIconImage& image = m_images[size_t(index)];
    if (!image.prepared) return false;
    const int32_t w = image.mask.Width();
    const int32_t h = image.mask.Height();
    const int32_t fw = rect.Width() - w;
    const int32_t fh = rect.Height() - h;
    // Positions 1 to 8 run clockwise from the top left corner; other values centre the icon. A 16
    // wide icon in a rectangle 20 wide has 4 spare, so 0, 2 or 4 go to its left. An icon larger
    // than the rectangle gets negative offsets and overhangs it.
    int32_t ox = fw / 2, oy = fh / 2;
    switch (position) {
    case 1: ox = 0; oy = 0; break;
    case 2: oy = 0; break;
    case 3: ox = fw; oy = 0; break;
    case 4: ox = fw; break;
    case 5: ox = fw; oy = fh; break;
    case 6: oy = fh; break;
    case 7: ox = 0; oy = fh; break;
    case 8: ox = 0; break;
    default: break;
    }
    const int32_t x = rect.left + ox;
    const int32_t y = rect.top + oy;
    // What the mask and colour images would make of any background, drawn by transparency: a
    // window's own surface (a menu) takes no AND and XOR, and would show the mask as a black square.
    const bool raised = state == 2;
    // State 2 needs one more row and column for the shadow. Alpha starts at 0, so that points
    // which no layer covers leave the background as it is.
    KepBitmap picture(w + (raised ? 1 : 0), h + (raised ? 1 : 0), 0);
    for (int32_t py = 0; py < picture.Height(); ++py)
        for (int32_t px = 0; px < picture.Width(); ++px)
            picture.SetAlpha(px, py, 0);
    auto lay = [&](const KepBitmap* colors, int32_t dx, int32_t dy) {
        for (int32_t py = 0; py < h; ++py)
            for (int32_t px = 0; px < w; ++px)
                if (image.mask.GetPixel(px, py) == 0) {
                    picture.SetPixel(px + dx, py + dy, colors != nullptr ? colors->GetPixel(px, py) : 0);
                    picture.SetAlpha(px + dx, py + dy, 255);
                }
    };
    switch (state) {
    case 0: lay(nullptr, 0, 0); break;
    case 1: lay(&image.normal, 0, 0); break;
    case 2:
        // The shadow where the icon rests, the icon itself one pixel up and to the left.
        lay(&image.variant2, 1, 1);
        lay(&image.normal, 0, 0);
        break;
    case 3: lay(&image.variant1, 0, 0); break;
    default: lay(&image.variant2, 0, 0); break;
    }
    const int32_t shift = raised ? 1 : 0;
    dc.AlphaBlend(KepRect{x - shift, y - shift, x - shift + picture.Width(), y - shift + picture.Height()}, picture,
                  KepRect{0, 0, picture.Width(), picture.Height()}, 255);
    return true;
}

KepRect GetIconRect(const KepRect& bounds) {
    CVrxTraceScope trace(kFileId, 25);
    const int32_t smaller = std::min(bounds.Width(), bounds.Height());
    // The side stays 16 when the shorter side is below 24, even if the bounds are smaller still.
    // Bounds of 40 by 30 at the origin give 24, centred on (20, 15): from (8, 3) to (32, 27).
    int32_t side = 16;
    for (int32_t candidate : {48, 32, 24})
        if (candidate <= smaller) {
            side = candidate;
            break;
        }
    const int32_t cx = (bounds.left + bounds.right) / 2;
    const int32_t cy = (bounds.top + bounds.bottom) / 2;
    return {cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2};
}

namespace {
// A colour image with the mask's transparency, as an icon handle would draw it.
KepBitmap WithMask(const KepBitmap& colors, const KepBitmap& mask) {
    CVrxTraceScope trace(kFileId, 26);
    KepBitmap result = colors;
    for (int32_t y = 0; y < result.Height(); ++y)
        for (int32_t x = 0; x < result.Width(); ++x)
            if (mask.GetPixel(x, y) != 0) {
                // The colour is cleared along with the alpha, because blending premultiplied
                // pixels would still add a colour left there.
                result.SetPixel(x, y, 0);
                result.SetAlpha(x, y, 0);
            }
    return result;
}
}  // namespace

KepBitmap LoadIconImage(uint32_t id, int32_t width, int32_t height, bool fullColor) {
    CVrxTraceScope trace(kFileId, 27);
    CKepIcon icon;
    if (!icon.Load(id, 0, 0xFFFFFF, 0, 0xFFFFFF)) return {};
    // A depth of 4 asks for a 16-colour image, or the shallowest when all are deeper. The result
    // has the size of the chosen image, which may differ from the width and height asked for.
    int index = icon.FindBestImage(width, height, fullColor ? 32 : 4);
    if (index == KEP_NONE || !icon.PrepareImage(index)) return {};
    const CKepIconImage* image = icon.GetImage(index);
    return WithMask(image->normal, image->mask);
}

bool MakeHueReplacedIcons(KepBitmap& normal, KepBitmap& variant, uint32_t id, int32_t width, int32_t height,
                          uint8_t hue, KepColor target, KepColor dark, KepColor light) {
    CVrxTraceScope trace(kFileId, 28);
    CKepIcon icon;
    // Only variant1 is handed out, so only the first pair of ramp colours shows in the result.
    // Both output bitmaps stay untouched until the preparation has succeeded.
    if (!icon.Load(id, dark, light, dark, light)) return false;
    int index = icon.FindBestImage(width, height, 32);
    if (index == KEP_NONE || !icon.PrepareImageHueReplaced(index, hue, target)) return false;
    const CKepIconImage* image = icon.GetImage(index);
    normal = WithMask(image->normal, image->mask);
    variant = WithMask(image->variant1, image->mask);
    return true;
}
