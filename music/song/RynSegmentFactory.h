#pragma once
#include <cstdint>
#include <memory>

class CRynSegment;

// A new empty segment of the class that holds cells of the part kind (0 control to 6
// lyric); null for any other kind.
std::unique_ptr<CRynSegment> RynCreateSegment(int32_t kind);
// A new segment of the same class holding a copy of the source, event flags included.
std::unique_ptr<CRynSegment> RynCloneSegment(const CRynSegment& source);
