#pragma once
#include "music/song/RynIconVariantSink.h"

class CKepApp;
class CKepIconManager;

// The icon manager as the song sees it when it colours its part icons.
class CRynPartIconSink : public CRynIconVariantSink {
public:
    explicit CRynPartIconSink(CKepIconManager& icons);
    void SetIconVariant(int count, const uint32_t* iconIds, uint32_t variant) override;

    // Gives the open song's part icons the colours of the display options; false when the
    // application has no icon manager, song or display options yet. Run at start-up and when
    // the display options change.
    static bool ColourSongIcons(const CKepApp& app);

private:
    CKepIconManager& icons_;
};
