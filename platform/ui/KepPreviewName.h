#pragma once

// The object name of the print preview's window: while it shows, the main window's context
// help is the preview's.
inline constexpr char kKepPrintPreviewName[] = "KepPrintPreview";
