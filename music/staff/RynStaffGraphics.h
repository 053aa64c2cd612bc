#pragma once
#include "framework/drawing/KepCompressFonts.h"
#include "framework/drawing/KepGlyph.h"
#include "platform/gdi/KepDC.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CKepDisplaySettings;
class CKepFormatSettings;
class CRynSongParts;
class CRynStaffDC;
class CRynStaffSettings;

// The sizes of the notation for one page or window, in device units.
struct StaffMetrics {
    int32_t headWidthAtSpace = 0;
    int32_t space = 0;
    int32_t staffHeight = 0;
    int32_t lineThickness = 0;
    int32_t dotDiameter = 0;
    int32_t stemThickness = 0;
    int32_t stemLength = 0;
    int32_t tieHeight = 0;
    int32_t flagHeight = 0;
    int32_t beamDistance = 0;
    int32_t beamThickness = 0;
    int32_t tripletHeight = 0;
    int32_t ledgerLength = 0;
    int32_t ledgerThickness = 0;
    int32_t plainGap = 0;
    int32_t stavedGap = 0;
    int32_t lineGap = 0;
    int32_t barLineWidth = 0;
    int32_t sharpHeight = 0;
    int32_t flatHeight = 0;
    int32_t naturalHeight = 0;
    int32_t headWidth = 0;
    int32_t headHeight = 0;
    std::array<int32_t, 7> restHeights {}; // whole, half, quarter, eighth, 16th, 32nd, 64th
    int32_t clefWidth = 0;
    int32_t trebleHeight = 0;
    int32_t bassHeight = 0;
    int32_t barNumberFont = 0;
    int32_t titleFont = 0;
    int32_t markerFont = 0;
    int32_t tempoFont = 0;
    int32_t dynamicsHeight = 0;
    int32_t chordFont = 0;
    int32_t scaleFont = 0;
    int32_t lyricFont = 0;
};

// The drawing kit of the staff notation: the music glyphs, the metrics of one page or
// window, the fonts of the text elements and one colour, pen and brush per staff element
// and track. On screen the display elements give colours and fonts, on paper the staff
// sheet's print format.
class CRynStaffGraphics {
public:
    // Glyph ids.
    enum : uint32_t {
        kBassClef = 8960, kFilledHead = 8961, kFlat = 8962, kNatural = 8963, kOpenHead = 8964, kSharp = 8965,
        kTrebleClef = 8966, kFlagDown = 8967, kFlagUp = 8968, kDigit0 = 8969, kBrace = 8979, kQuarterRest = 8980,
        kWholeHead = 8981, kEighthRest = 8982, kHalfRest = 8986, kWholeRest = 8987, kTieOver = 8988,
        kTieUnder = 8989, kTriplet = 8990, kLetterF = 8991, kLetterM = 8992, kLetterP = 8993, kOctave = 8994
    };

    CRynStaffGraphics();
    virtual ~CRynStaffGraphics();
    CRynStaffGraphics(const CRynStaffGraphics&) = delete;
    CRynStaffGraphics& operator=(const CRynStaffGraphics&) = delete;

    void Prepare(KepDC& dc, uint16_t mode, const CRynSongParts* parts, const std::vector<uint16_t>& colourTable,
                 bool trackColour, int32_t left, int32_t top, int32_t right, int32_t bottom,
                 const CRynStaffSettings& settings, const CKepDisplaySettings* display,
                 const CKepFormatSettings* format);
    void Clear();
    bool IsReady() const { return m_ready; }
    uint16_t GetMode() const { return m_mode; }
    const StaffMetrics& GetMetrics() const { return m_metrics; }
    // The staff space for a page at a stave size (percent) in an output mode.
    static int32_t StaffSpaceFor(int32_t staveSize, int32_t pageWidth, int32_t pageHeight, uint16_t mode);

    KepColor GetColor(uint16_t trackId, uint16_t element) const;
    const KepPen* GetPen(uint16_t trackId, uint16_t element) const;
    const KepBrush* GetBrush(uint16_t trackId, uint16_t element) const;
    const CKepCompressFonts* GetSymbolFont(uint16_t trackId, bool small) const;
    const CKepCompressFonts& GetMarkerFonts() const { return *m_series[0]; }

    const CKepGlyph* GetGlyph(uint32_t id) const;
    uint32_t GetHeadGlyph(int32_t value) const;
    uint32_t GetRestGlyph(int32_t value, int32_t& height) const;
    uint32_t GetFlagGlyph(bool up) const { return up ? kFlagUp : kFlagDown; }
    uint32_t GetDigitGlyph(int digit) const { return digit >= 0 && digit <= 9 ? kDigit0 + uint32_t(digit) : 0; }
    uint32_t GetAccidentalGlyph(int32_t accidental) const;
    KepSize GetAccidentalSize(int32_t accidental) const;
    uint32_t GetTieGlyph(int32_t position) const { return position < 5 ? kTieOver : kTieUnder; }
    uint32_t GetTripletGlyph() const { return kTriplet; }
    KepSize GetTripletSize() const;
    KepSize GetClefSize(bool treble) const;
    KepSize GlyphSize(uint32_t id, int32_t height) const;

    // Symbols that belong to no single note; positions in device units.
    void DrawStaffLines(CRynStaffDC& dc, int32_t x, int32_t top, int32_t width) const;
    void DrawBarLine(CRynStaffDC& dc, int32_t x, int32_t y, const std::vector<std::pair<int32_t, int32_t>>& bands) const;
    void DrawBarNumber(CRynStaffDC& dc, int32_t x, int32_t centre, int32_t bandHeight, const std::string& text,
                       uint16_t placement) const;
    int32_t DrawClefAndKey(CRynStaffDC& dc, uint16_t trackId, bool treble, int32_t x, int32_t top, uint16_t key,
                           int32_t octaveShift) const;
    int32_t GetClefKeyWidth(uint16_t key) const;
    // The staff position of a key signature's k-th sharp or flat (from 0), in half staff
    // spaces below the top line of a treble staff.
    static int32_t GetKeyAccidentalY(bool sharps, int k);
    int32_t DrawTimeSig(CRynStaffDC& dc, uint16_t trackId, int32_t x, int32_t top, uint16_t timeSig) const;
    int32_t GetTimeSigWidth(uint16_t timeSig) const;
    void DrawBrace(CRynStaffDC& dc, int32_t x, int32_t top, int32_t height) const;
    void DrawTrackTitle(CRynStaffDC& dc, uint16_t trackId, int32_t x, int32_t top, bool above,
                        const std::string& text, uint16_t key) const;
    int32_t DrawDynamics(CRynStaffDC& dc, const KepRect& rect, const std::string& mark) const;
    // A dotted note stands for the beat of a compound meter (a dotted quarter).
    int32_t DrawTempo(CRynStaffDC& dc, const KepRect& rect, const std::string& text, bool dotted = false) const;
    int32_t DrawMarker(CRynStaffDC& dc, const KepRect& rect, const std::string& label) const;
    // A glyph at its origin in an element's colour.
    void DrawGlyphAt(CRynStaffDC& dc, uint32_t id, int32_t x, int32_t y, int32_t width, int32_t height,
                     uint16_t trackId, uint16_t element) const;

    static uint16_t StaffElementDisplayId(uint16_t element);

private:
    void ComputeMetrics(int32_t pageWidth, int32_t pageHeight, const CRynStaffSettings& settings,
                        const CKepFormatSettings* format);
    void BuildFontsAndColors(KepDC& dc, const CRynSongParts* parts, const std::vector<uint16_t>& colourTable,
                             bool trackColour, const CKepDisplaySettings* display, const CKepFormatSettings* format);
    int32_t ElementSize(uint16_t element, int32_t value, const CKepFormatSettings* format) const;
    KepColor ElementColor(uint16_t element, const CKepDisplaySettings* display,
                          const CKepFormatSettings* format) const;
    KepLogFont ElementFont(uint16_t element, const CKepDisplaySettings* display,
                           const CKepFormatSettings* format) const;
    void StoreColor(uint16_t element, uint16_t trackId, KepColor color, bool withPen);
    void EnsurePenAndBrush(KepColor color);
    int32_t TextLineHeight(int tenths) const;

    std::map<uint32_t, std::unique_ptr<CKepGlyph>> m_glyphs;
    uint16_t m_mode = 0;
    bool m_ready = false;
    StaffMetrics m_metrics;
    std::map<uint32_t, KepColor> m_colors;
    std::map<KepColor, KepPen> m_pens;
    std::map<KepColor, KepBrush> m_brushes;
    KepLogFont m_barNumberFont;
    KepLogFont m_titleFont;
    KepLogFont m_tempoFont;
    // Section markers, lyrics, chord symbols, small chord symbols, scale symbols, small scale symbols.
    std::array<std::unique_ptr<CKepCompressFonts>, 6> m_series;
    std::map<uint16_t, int> m_trackKinds;
};
