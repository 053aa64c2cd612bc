\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 paper-width = 180\mm paper-height = 60\mm }
\score {
  <<
    \new ChordNames \chordmode { f1 c }
    \new Staff \with { instrumentName = "Melody" } \relative c' { \clef treble \key f \major \time 4/4 \tempo 4 = 120
      \tuplet 3/2 { f4\f g8 } \tuplet 3/2 { a4 bes8 } \tuplet 3/2 { c4 bes8 } \tuplet 3/2 { a4 g8 } |
      \tuplet 3/2 { c8 d c } a2. \bar "|." }
  >>
  \layout { }
}
