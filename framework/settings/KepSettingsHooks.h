#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// What the settings groups ask of the system around them, replaceable so that the image
// library and tests can answer: whether a font face can be used, which image a context
// names and whether an image id exists.
struct KepSettingsHooks {
    std::function<bool(std::string_view face)> isFaceUsable;
    std::function<uint16_t(uint16_t context)> contextImage;
    std::function<bool(uint16_t imageId)> imageExists;
    // The images the Display page offers: how many of a kind, the id at an index, and a
    // short description of an image.
    std::function<int(int kind)> imageCount;
    std::function<uint16_t(int kind, int index)> imageIdAt;
    std::function<std::string(uint16_t imageId)> imageDescription;
};

const KepSettingsHooks& KepGetSettingsHooks();
// Empty members keep the standard answer.
void KepSetSettingsHooks(KepSettingsHooks hooks);

// An installed face, or one of the program's own element faces (the drawing layer puts a
// system face in their place where they are not installed).
bool KepIsFaceUsable(std::string_view face);
