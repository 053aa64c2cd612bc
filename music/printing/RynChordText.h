#pragma once
#include "platform/gdi/KepDC.h"

#include <string>
#include <vector>

// A piece of a chord name: plain text, or one flat or sharp sign.
struct RynChordRun {
    enum Kind { kText, kFlat, kSharp };
    Kind kind = kText;
    std::string text;
    bool operator==(const RynChordRun&) const = default;
};

// Chord names as printed: "b" after a note letter or before a degree ("Bb", "C7b9") and
// every "#" are the music font's flat and sharp; the rest is text in the selected font.
class CRynChordText {
public:
    static std::vector<RynChordRun> Split(const std::string& name);
    // The width the name takes in the selected font.
    static int32_t Measure(KepDC& dc, const std::string& name);
    // Draws the name from the box's left edge, at its top or centred in its height, in the
    // device's text colour.
    // percent: the width of the font in use against its natural width; the signs are
    // narrowed with it, as the letters are. outline: the pen that edges the signs (none by default).
    static void Draw(KepDC& dc, const std::string& name, const KepRect& box, bool centred, int percent = 100,
                     const KepPen& outline = KepPen {PS_NULL, 0, 0});
};
