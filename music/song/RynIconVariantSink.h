#pragma once
#include <cstdint>

// Where the song hands its part icons their colours: the application's icon manager, which
// draws an icon in the variant it was given.
class CRynIconVariantSink {
public:
    virtual ~CRynIconVariantSink() = default;
    virtual void SetIconVariant(int count, const uint32_t* iconIds, uint32_t variant) = 0;
};
