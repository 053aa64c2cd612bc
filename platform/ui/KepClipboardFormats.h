#pragma once
#include <cstdint>
#include <string>

// The program's four clipboard formats, registered by name on first use, and the
// access functions that the music layer's clipboard hooks take (put, get, available).
uint32_t KepSectionClipboardFormat();   // "CRynSection"
uint32_t KepSegmentClipboardFormat();   // "CRynSegment"
uint32_t KepChordClipboardFormat();     // "CRynFormula.Chord"
uint32_t KepScaleClipboardFormat();     // "CRynFormula.Scale"

bool KepPutSectionClipboard(const std::string& text);
bool KepGetSectionClipboard(std::string& text);
bool KepHasSectionClipboard();
bool KepPutSegmentClipboard(const std::string& text);
bool KepGetSegmentClipboard(std::string& text);
bool KepHasSegmentClipboard();
