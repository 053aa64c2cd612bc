#pragma once
#include <cstddef>

// What the packer writes for the library: the resource block and the numbers its
// exports answer.
struct VrtInfo {
    int topicCount;
    int firstTopicId;
    int imageCount;
    int firstImageId;
    int soundCount;
    int firstSoundId;
    int markerIds[2];
};

extern const unsigned char kVrtImage[];
extern const VrtInfo kVrtInfo;
