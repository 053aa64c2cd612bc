#pragma once
#include "framework/settings/KepSettings.h"

#include <string>

// The printer's measures that the printable areas are computed from.
struct KepPrinterMetrics {
    int printableWidth; // device pixels
    int printableHeight;
    int pixelsPerInchX;
    int pixelsPerInchY;
};

struct KepPageRect {
    int left, top, right, bottom;
    bool operator==(const KepPageRect&) const = default;
};

// The page set-up of one report kind (the variant): margins in millimetres, mirrored
// margins, the footer with its three positions, and the orientation.
class CKepPageSettings : public CKepSettings {
    KEP_SETTINGS_CLASS(CKepPageSettings)
public:
    void ResetDefaults() override;
    void WriteToMap(KepStringMap& map) const override;
    bool ReadFromMap(const KepStringMap& map) override;
    void CopyFrom(const CKepSettings& other, bool copyVariant) override;

    virtual bool UsesFixedFooters() const;
    virtual uint16_t GetFooter(bool fixedPage, bool left, bool right) const;
    virtual uint16_t DefaultFooter(bool left, bool right) const;

    // Footer items with their report-kind masks (bit k - 1 for kind k) and "|"-separated names.
    static void RegisterFooterItems(int count, const uint16_t* ids, const uint32_t* masks, const char* names);
    static void ResetFooterItemsForTest();
    int CountFooterItems() const;
    uint16_t GetFooterItem(int n, std::string* name) const;
    bool IsFooterItem(uint16_t id) const;

    // The page and its printable areas for odd and even pages, in device pixels.
    void GetPageRects(KepPageRect& page, KepPageRect& odd, KepPageRect& even, const KepPrinterMetrics& printer) const;

    bool mirror = false;
    bool mirrorLeft = true;
    int32_t marginLeft = 25;
    int32_t marginTop = 25;
    int32_t marginRight = 25;
    int32_t marginBottom = 10;
    bool footer = true;
    bool lineAbove = true;
    uint16_t footerLeft = 0;
    uint16_t footerCentre = 0;
    uint16_t footerRight = 0;
    bool landscape = false;

    bool IsLandscape() const { return landscape; }
};

// The largest margins in millimetres a printer's page allows: a third of the printable
// width and height, at most 99.
void KepGetMaxMargins(int& maxHorizontal, int& maxVertical, const KepPrinterMetrics& printer);
