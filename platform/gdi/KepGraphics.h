#pragma once

// Makes sure the process can measure fonts and draw: creates the graphical application
// object when none exists yet (tests, benchmarks and build tools call this; the program
// has its own). Safe to call more than once.
void KepEnsureGraphics();
