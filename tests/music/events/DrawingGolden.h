#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/gdi/KepBitmap.h"
#include "platform/gdi/KepImageCodec.h"
#include "tests/support/TestData.h"

// Compares a picture with tests/data/<folder>/<name>.png: a channel may differ by up to
// tolerance, and at most maxOffPermille of the pixels may differ by more (font smoothing
// differs a little between machines). On a mismatch the picture is written beside the
// golden one as <name>.actual.png for a person to look at; with KES_UPDATE_GOLDEN=1 the
// golden picture is replaced instead.
inline ::testing::AssertionResult MatchesBitmapGolden(const KepBitmap& picture, const std::string& folderName,
                                                      const std::string& name, int tolerance, int maxOffPermille) {
    const std::string folder = std::string(KES_TEST_DATA) + "/" + folderName + "/";
    const std::string goldenPath = folder + name + ".png";
    const std::string actualPath = folder + name + ".actual.png";
    std::string encoded;
    if (!KepEncodePng(picture, encoded)) return ::testing::AssertionFailure() << "cannot encode " << name;
    const char* update = std::getenv("KES_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(goldenPath, std::ios::binary) << encoded;
        return ::testing::AssertionSuccess();
    }
    std::ifstream in(goldenPath, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    KepBitmap golden;
    std::string reason;
    if (!in || !KepDecodeImage(bytes.str(), golden)) {
        reason = "no golden picture " + goldenPath;
    } else if (golden.Width() != picture.Width() || golden.Height() != picture.Height()) {
        reason = "size differs from " + goldenPath;
    } else {
        int off = 0;
        for (int y = 0; y < golden.Height(); ++y)
            for (int x = 0; x < golden.Width(); ++x) {
                KepColor a = golden.GetPixel(x, y);
                KepColor b = picture.GetPixel(x, y);
                for (int shift = 0; shift < 24; shift += 8)
                    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) {
                        ++off;
                        break;
                    }
            }
        if (off * 1000 <= maxOffPermille * golden.Width() * golden.Height()) return ::testing::AssertionSuccess();
        reason = std::to_string(off) + " pixels differ from " + goldenPath;
    }
    std::ofstream(actualPath, std::ios::binary) << encoded;
    return ::testing::AssertionFailure() << reason << "; the new picture is " << actualPath;
}

// The drawing layer's pictures, in tests/data/drawing.
inline ::testing::AssertionResult MatchesDrawingGolden(const KepBitmap& picture, const std::string& name,
                                                       int tolerance = 40, int maxOffPermille = 10) {
    return MatchesBitmapGolden(picture, "drawing", name, tolerance, maxOffPermille);
}
