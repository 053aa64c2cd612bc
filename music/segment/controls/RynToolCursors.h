#pragma once
#include <QCursor>

// The creation tools' own mouse cursors of the segment editor, by cursor resource id: a fine
// cross whose centre is the hot spot, with a small picture of what the tool makes beside it.
// Melody: 8324 Note, 8325 Note Roll, 8334 Dynamic Note, 8335 Slide Note, 8336 Vibrato Note,
// 8339 Bend Note, 8343 Sustain Note; drums: 8322 Drum Beat, 8323 Drum Roll; rhythm: 8320 Chord,
// 8321 Strum Chord, 8337 Slide Chord, 8338 Vibrato Chord, 8340 Bend Chord, 8342 Human Chord,
// 8344 Sustain Chord; lyrics: 8333 Text. Another id gives the plain cross.
QCursor RynToolCursor(int id);
