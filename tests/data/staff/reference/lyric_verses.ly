\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 paper-width = 180\mm paper-height = 60\mm }
\score {
  <<
    \new Staff \with { instrumentName = "Voice" } \new Voice = "tune" \relative c'' { \clef treble \time 3/4 \tempo 4 = 120
      g4\f g a | g c b | g g a | g d' c \bar "|." }
    \new Lyrics \lyricsto "tune" { Ev -- ery morn -- ing the sun ev -- ery eve -- ning the moon }
  >>
  \layout { }
}
