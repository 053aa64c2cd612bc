#pragma once
// The drum fills of the families: each plays its own instruments in its own feel.
#include "tools/stylegen/StyleBar.h"
#include "tools/stylegen/StyleDescription.h"

namespace stylegen {

// Turns the drums of a Main bar into a fill from the step `region` on: the lanes that keep
// time in the family go on, the others stop and the fill's own lanes take over.
void AddDrumFill(BarMaterial& bar, const StyleFamily& family, int region);

} // namespace stylegen
