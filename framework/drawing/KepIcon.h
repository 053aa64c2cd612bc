#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/MulDiv.h"
#include "platform/gdi/KepDC.h"

// One image of an icon group, with the bitmaps prepared from it and the colours they
// were prepared with (0xFFFFFFFF: not in use).
struct CKepIconImage {
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    std::string_view bytes;  // the image inside the group's file
    KepColor keyDark = 0xFFFFFFFF;
    KepColor keyLight = 0xFFFFFFFF;
    KepColor keyTarget = 0xFFFFFFFF;
    int keyHue = -1;
    bool keyVga = false;  // the prepared colours are reduced to the 16 VGA colours
    bool prepared = false;
    KepBitmap normal;
    KepBitmap variant1;
    KepBitmap variant2;
    KepBitmap mask;  // black where the icon is opaque, white where it is transparent
};

// The images of one icon group ("ICON" resource: an icon file with one image per size and
// depth), drawn with their mask in their own colours, in two colours or with one hue
// replaced, and shaded for disabled and raised looks.
class CKepIcon {
public:
    CKepIcon();
    virtual ~CKepIcon() { Clear(); }

    bool Load(uint32_t groupId, KepColor c1, KepColor c2, KepColor c3, KepColor c4);
    bool LoadFromBytes(std::string_view file, KepColor c1, KepColor c2, KepColor c3, KepColor c4);
    void Clear();
    void SetColors(KepColor c1, KepColor c2, KepColor c3, KepColor c4);
    CKepIconImage* GetImage(int index);
    int GetImageCount() const { return int(m_images.size()); }
    int FindBestImage(int32_t width, int32_t height, int32_t depth) const;
    int FindBestImageBySize(int32_t width, int32_t height, int32_t depth) const;
    int FindBestImageForHeight(int32_t height, int32_t depth) const { return FindBestImageBySize(10 * height, height, depth); }
    // With vgaColours the image is drawn in the 16 VGA colours, as a 16-colour form of it.
    bool PrepareImage(int index, bool vgaColours = false);
    bool PrepareImageHueReplaced(int index, uint8_t hue, KepColor target, bool vgaColours = false);
    bool PrepareImageDuotone(int index, KepColor dark, KepColor light);
    bool Draw(int index, KepDC& dc, const KepRect& rect, int state, int position);
    uint32_t GetId() const { return m_id; }

private:
    enum class Prep { Plain, Hue, Duotone };
    bool Parse(std::string_view file, KepColor c1, KepColor c2, KepColor c3, KepColor c4);
    bool Build(int index, Prep prep, uint8_t hue, KepColor first, KepColor second, bool vga = false);
    std::vector<int> DepthPass(const std::vector<int>& candidates, int32_t depth) const;
    std::vector<int> SizePass(const std::vector<int>& candidates, int32_t width, int32_t height) const;

    KepColor m_ramp[4];
    uint32_t m_id = 0;
    std::string m_file;  // the group's bytes when loaded from memory
    std::vector<CKepIconImage> m_images;
};

// The square in which a standard icon is drawn in the bounds: 48, 32, 24 or 16 pixels.
KepRect GetIconRect(const KepRect& bounds);

// One image of an icon group at a size, as a bitmap with transparency; empty when missing.
// Without full colour the image of the lowest depth is taken.
KepBitmap LoadIconImage(uint32_t id, int32_t width, int32_t height, bool fullColor);
// Two images of an icon with one hue replaced: the normal one and the shaded variant, both
// shaded between dark and light; false when the icon cannot be had.
bool MakeHueReplacedIcons(KepBitmap& normal, KepBitmap& variant, uint32_t id, int32_t width, int32_t height,
                          uint8_t hue, KepColor target, KepColor dark, KepColor light);
