#pragma once

// The height, in a window's own units, of the program's small interface text (8.5 points).
// Controls that fit their drawing to their window never scale their writing below it, so
// that on a screen scaled to 200 % they grow with the menus instead of staying at their
// unscaled size.
int KepReadableTextHeight();
