/*
 * Gives each format a function that registers its name once and then returns the stored id. A
 * static initialiser calls all four before main, and the section and segment helpers pass the ids
 * on to the general clipboard calls.
 */
#include "platform/ui/KepClipboardFormats.h"

#include "platform/ui/KepClipboard.h"

namespace {
// Registered before the program starts, always in this order, so that every process of the
// program gives each format the same id.
[[maybe_unused]] const bool g_registered = (KepSectionClipboardFormat(), KepChordClipboardFormat(),
    KepScaleClipboardFormat(), KepSegmentClipboardFormat(), true);
} // namespace

// First in the start-up order, so its id is 0xC000 if no other name was registered before.
uint32_t KepSectionClipboardFormat() {
    static const uint32_t format = VrxRegisterClipboardFormat("CRynSection");
    return format;
}

// Last in that order, after chord and scale, which makes it 0xC003 under the same condition.
uint32_t KepSegmentClipboardFormat() {
    static const uint32_t format = VrxRegisterClipboardFormat("CRynSegment");
    return format;
}

uint32_t KepChordClipboardFormat() {
    static const uint32_t format = VrxRegisterClipboardFormat("CRynFormula.Chord");
    return format;
}

uint32_t KepScaleClipboardFormat() {
    static const uint32_t format = VrxRegisterClipboardFormat("CRynFormula.Scale");
    return format;
}

bool KepPutSectionClipboard(const std::string& text) { return VrxSetClipboardText(text, KepSectionClipboardFormat()); }
// On false, text keeps its earlier contents.
bool KepGetSectionClipboard(std::string& text) { return VrxGetClipboardText(text, KepSectionClipboardFormat()); }
bool KepHasSectionClipboard() { return VrxIsClipboardFormat(KepSectionClipboardFormat()); }
bool KepPutSegmentClipboard(const std::string& text) { return VrxSetClipboardText(text, KepSegmentClipboardFormat()); }
bool KepGetSegmentClipboard(std::string& text) { return VrxGetClipboardText(text, KepSegmentClipboardFormat()); }
bool KepHasSegmentClipboard() { return VrxIsClipboardFormat(KepSegmentClipboardFormat()); }
