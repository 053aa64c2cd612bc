\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 paper-width = 180\mm paper-height = 60\mm }
\score {
  <<
    \new DrumStaff \with { instrumentName = "Drums" } \drummode { \time 4/4 bd8 r bd r bd r bd r | bd r bd r bd r bd r }
    \new Staff \with { instrumentName = "Bass" } \relative c, { \clef "bass_8" \time 4/4 \tempo 4 = 120 c4\f g' a8 ais b4 | f2 g \bar "|." }
  >>
  \layout { }
}
