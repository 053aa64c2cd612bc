\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 paper-width = 180\mm paper-height = 60\mm }
\score {
  <<
    \new ChordNames \chordmode { c1 g:7 }
    \new Staff \with { instrumentName = "Melody" } \relative c' { \clef treble \key c \major \time 4/4 \tempo 4 = 120 c4\fff d e f | g a b c \bar "|." }
  >>
  \layout { }
}
