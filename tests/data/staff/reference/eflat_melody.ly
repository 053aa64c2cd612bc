\version "2.24.0"
\header { tagline = ##f }
\paper { indent = 0 paper-width = 180\mm paper-height = 60\mm }
\score {
  <<
    \new ChordNames \chordmode { ees1 aes bes:7 }
    \new Staff \with { instrumentName = "Melody" } \relative c'' { \clef treble \key ees \major \time 4/4 \tempo 4 = 120 g4\f aes8 a bes4 c~ | c b c d8 ees | bes2. fis4 \bar "|." }
  >>
  \layout { }
}
