// Chord and scale types come as clipboard text from any program and as lines of the formula
// settings: any text must be refused or read without a crash, and a type that reads writes
// back a text that reads to the same type and root. The first byte picks chord or scale and
// the form.
#include "music/theory/RynFormula.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const bool chord = (data[0] & 1) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    CRynFormula formula;
    int root = 0;
    std::string written;
    if ((data[0] & 2) != 0) {
        const int form = (data[0] & 4) != 0 ? CRynFormula::kPlainForm : CRynFormula::kStandardForm;
        if (!formula.ReadText(text, chord, form))
            return 0;
        formula.WriteText(written, form);
        CRynFormula again;
        std::string rewritten;
        if (!again.ReadText(written, chord, form) || !again.IsEqual(formula)
            || (again.WriteText(rewritten, form), rewritten != written))
            std::abort();
    } else {
        if (!formula.ReadClipboardText(text, chord, root))
            return 0;
        written = formula.WriteClipboardText(root);
        CRynFormula again;
        int rootAgain = -1;
        if (!again.ReadClipboardText(written, chord, rootAgain) || rootAgain != root || !again.IsEqual(formula))
            std::abort();
    }
    std::string message;
    bool nameProblem = false;
    if (!formula.Validate(message, nameProblem))
        std::abort(); // a type that reads is a valid type
    for (int n = 0; n < formula.GetNoteCount(); ++n)
        (void)formula.GetNthDegree(n);
    for (int note = 0; note < 12; ++note)
        (void)formula.ContainsNote(root, note);
    return 0;
}
