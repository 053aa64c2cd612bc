#pragma once
#include "music/settings/RynSegmentSettings.h"

// The product's segment editor defaults: the built-in view and the tool defaults of the
// melody, rhythm and drum kinds.
class CSegmentSettings : public CRynSegmentSettings {
    KEP_SETTINGS_CLASS(CSegmentSettings)
public:
    CSegmentSettings();
};
