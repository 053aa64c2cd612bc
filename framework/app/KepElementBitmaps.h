#pragma once
#include "platform/gdi/KepBitmap.h"
#include "platform/gdi/KepDC.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CKepDisplayElement;

// One cached picture of a display element: plain, or turned a quarter turn counter-clockwise.
struct KepElementBitmap {
    uint16_t imageId = 0;
    bool turned = false;
    KepBitmap bitmap;
    KepColor averageColor = 0;
};

// The pictures that element backgrounds are tiled with, loaded on first use and kept until
// freed. A picture that cannot be loaded is not kept, and is asked for again next time.
class CKepElementBitmaps {
public:
    // Loads the picture of an image id; false when there is none.
    using Loader = std::function<bool(uint16_t imageId, KepBitmap& bitmap)>;

    // The program's pictures (IMAGE resources) by default.
    explicit CKepElementBitmaps(Loader loader = {});

    // The first cached entry of the id in an allowed form, else a new one loaded in the turned
    // form when only that is allowed, else plain; null when the picture cannot be loaded.
    const KepElementBitmap* Get(uint16_t imageId, bool turnedAllowed, bool plainAllowed);
    // The picture's average colour (either form); white when it cannot be loaded.
    KepColor GetImageColor(uint16_t imageId);
    void Free();
    size_t GetCount() const { return entries_.size(); }

    // Paints the element's background over the rectangle: its picture tiled from the origin,
    // or its colour; nothing for an empty rectangle or a picture that cannot be loaded.
    void DrawBackground(KepDC& dc, int32_t xOrigin, int32_t yOrigin, const KepRect& rect,
        const CKepDisplayElement& element, bool turned);

    static bool LoadResourceImage(uint16_t imageId, KepBitmap& bitmap);

private:
    Loader loader_;
    std::vector<std::unique_ptr<KepElementBitmap>> entries_;
};

// A copy of the same size in which pixel (x, y) takes the source's (height - 1 - y, x): a quarter
// turn counter-clockwise for square pictures.
KepBitmap KepRotateBitmap(const KepBitmap& source);
// The average colour of a picture's pixels; white for an empty one.
KepColor KepAverageColor(const KepBitmap& bitmap);
// Copies of the picture laid in a grid from the origin, each clipped to the rectangle, so that
// areas painted from the same origin join without a seam.
void KepTileBitmap(KepDC& dc, const KepBitmap& bitmap, int32_t xOrigin, int32_t yOrigin, const KepRect& rect);
