#pragma once
#include <QImage>

#include <string>

// Compares a picture with tests/data/ui/<name>.png, pixel by pixel: channels may differ by
// up to tolerance, and at most maxOffPixels pixels may exceed it (anti-aliasing and font
// hinting differ a little between machines). On a mismatch the picture is written under the
// temporary folder as kes-golden/<name>.actual.png so that a person can look; with KES_UPDATE_GOLDEN=1
// in the environment the golden picture is replaced instead.
::testing::AssertionResult MatchesGolden(const QImage& picture, const std::string& name, int tolerance = 24,
                                         int maxOffPixels = 8);
// The size of the golden picture, empty when there is none: a picture test waits for the
// window's layout to reach it instead of waiting a while.
QSize GoldenSize(const std::string& name);
