#pragma once

class CRynFormulaSettings;

// The chord (or scale) types the import and exchange wizards recognise and name chords with:
// the application's active set, or the standard types where no application runs.
CRynFormulaSettings& RynWizardFormulas(bool chords);
