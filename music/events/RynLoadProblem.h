#pragma once
// The load-problem record lives in the lowest music layer, where theory, segment and song
// readers all reach it; this name stays for code written against the old place.
#include "music/basics/RynLoadProblem.h"
