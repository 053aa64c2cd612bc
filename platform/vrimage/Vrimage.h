#pragma once
#include <cstdint>

// The image library. Images are numbered by 16-bit ids and come in two kinds: kind 1 holds the
// default picture of each image context (the background a display element starts with), kind
// 0 further pictures the user may choose. Id 0 is no image.

// How many images of that kind there are; 0 for an unknown kind.
int Vri_GetCount(int kind);
// The id of the image at that index of the kind (from 0); 0 when there is none.
uint16_t Vri_GetImageID(int kind, int index);
// Copies the image's description, cut to fit and always zero-terminated, into the buffer of
// that size; false (an empty text) for an unknown id.
bool Vri_GetDescription(uint16_t imageId, char* buffer, int size);
// The default image of an image context among the images of the kind; 0 for none.
uint16_t Vri_GetContextImageID(int kind, uint16_t context);
// Nonzero when the library has the image and its picture.
int Vri_IsExistImageID(uint16_t imageId);
