#pragma once
#include "music/theory/RynFormulaSettings.h"

// The product's chord and scale types: hands the standard tables to the formula sets.
class CFormulaSettings : public CRynFormulaSettings {
    KEP_SETTINGS_CLASS(CFormulaSettings)
public:
    CFormulaSettings();
};
