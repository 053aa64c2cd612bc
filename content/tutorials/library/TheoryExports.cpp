// The tutorials library's exports: its resource block and where in it the topics,
// pictures and sounds start.
#include "content/tutorials/library/TheoryData.h"

#include <cstdint>

#define VRT_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
// Integer resource types, as the program reads them.
constexpr uintptr_t kTopicType = 256;
constexpr uintptr_t kNotesType = 257;
} // namespace

VRT_EXPORT const void* Vrt_GetResourceInstance()
{
    return kVrtImage;
}

VRT_EXPORT int Vrt_GetNumTopics()
{
    return kVrtInfo.topicCount;
}

VRT_EXPORT int Vrt_GetFirstTopicRsrcID()
{
    return kVrtInfo.firstTopicId;
}

VRT_EXPORT const char* Vrt_GetTopicResourceType()
{
    return reinterpret_cast<const char*>(kTopicType);
}

VRT_EXPORT int Vrt_GetNumImages()
{
    return kVrtInfo.imageCount;
}

VRT_EXPORT int Vrt_GetFirstImageRsrcID()
{
    return kVrtInfo.firstImageId;
}

VRT_EXPORT int Vrt_GetNumSounds()
{
    return kVrtInfo.soundCount;
}

VRT_EXPORT int Vrt_GetFirstSoundRsrcID()
{
    return kVrtInfo.firstSoundId;
}

VRT_EXPORT const char* Vrt_GetSoundResourceType()
{
    return reinterpret_cast<const char*>(kNotesType);
}

VRT_EXPORT int Vrt_GetHotSpotImageRsrcID(int fullColour)
{
    return kVrtInfo.markerIds[fullColour != 0 ? 1 : 0];
}
