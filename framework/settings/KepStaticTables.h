#pragma once

// Constant texts shared by the lyric handling and staff notation.

// The list separator of event states, event arrays and the music layer's settings texts.
inline constexpr char kKepListSeparator = '|';

// Lyric handling: a blank alone; blank, hyphen and underscore (the lyric grid); the three
// one-character marks of the lyric array; the punctuation the lyric grid and sheet keep.
inline constexpr const char* kKepLyricBlank = " ";
inline constexpr const char* kKepLyricSeparators = " -_";
inline constexpr const char* kKepLyricHyphen = "-";
inline constexpr const char* kKepLyricUnderscore = "_";
inline constexpr const char* kKepLyricBracket = "[";
inline constexpr const char* kKepLyricPunctuation = ",.?!";

// The dynamics marks of staff notation, loudest first.
inline constexpr const char* kKepDynamicsMarks[8] = { "fff", "ff", "f", "mf", "mp", "p", "pp", "ppp" };
