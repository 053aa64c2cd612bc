/*
 * Packs test resources into one binary block and hands out exports that answer from it. The Add
 * methods queue resources; Build writes a header, a directory and the bytes, then points g_live at
 * the result. The export lambdas capture nothing and read that shared state, so the latest Build
 * answers. The destructor clears it, so the exports must not be called afterwards.
 */
#include "TopicFixture.h"

#include "platform/gdi/KepImageCodec.h"
#include "platform/vrtheory/KepTheoryImage.h"

namespace {
struct Live {
    const std::string* block = nullptr;
    int topics = 0;
    int images = 0;
    int sounds = 0;
    int hotSpots[2] = {0, 0};
};
Live g_live;

// Puts the low byte first whatever the host's byte order: 0x0102 becomes 02 01 00 00.
void PutWord(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}
} // namespace

TopicFixture::TopicFixture() = default;

TopicFixture::~TopicFixture()
{
    g_live = {};
}

void TopicFixture::AddTopic(const std::string& entry, const std::string& text)
{
    // Entry and text share one id, which pairs them; the third topic gets 1002.
    const auto id = static_cast<uint32_t>(kFirstTopic + topics_++);
    AddResource(KepTheoryImage::kTypeString, id, entry);
    AddResource(KepTheoryImage::kTypeTopic, id, text);
}

void TopicFixture::AddImage(const std::string& entry, const std::string& pngBytes)
{
    const auto id = static_cast<uint32_t>(kFirstImage + images_++);
    AddResource(KepTheoryImage::kTypeString, id, entry);
    AddResource(KepTheoryImage::kTypeBitmap, id, pngBytes);
}

void TopicFixture::AddSound(const std::string& entry, const std::string& noteText)
{
    const auto id = static_cast<uint32_t>(kFirstSound + sounds_++);
    AddResource(KepTheoryImage::kTypeString, id, entry);
    AddResource(KepTheoryImage::kTypeNotes, id, noteText);
}

// Leaves the three counts alone, so a resource added here directly is packed but not counted by
// the exports.
void TopicFixture::AddResource(uint32_t type, uint32_t id, const std::string& bytes)
{
    resources_.push_back({type, id, bytes});
}

KepTheoryExports TopicFixture::Build()
{
    block_ = "KVRT";
    PutWord(block_, 1);
    // The header is four words and so is each directory entry, 16 bytes apiece. With two resources
    // of 5 and 3 bytes, the first starts at 48, the second at 53, and the total is 56.
    size_t offset = 16 + 16 * resources_.size();
    size_t total = offset;
    for (const Resource& resource : resources_)
        total += resource.bytes.size();
    PutWord(block_, static_cast<uint32_t>(total));
    PutWord(block_, static_cast<uint32_t>(resources_.size()));
    for (const Resource& resource : resources_) {
        PutWord(block_, resource.type);
        PutWord(block_, resource.id);
        PutWord(block_, static_cast<uint32_t>(offset));
        PutWord(block_, static_cast<uint32_t>(resource.bytes.size()));
        offset += resource.bytes.size();
    }
    for (const Resource& resource : resources_)
        block_ += resource.bytes;
    g_live = {&block_, topics_, images_, sounds_, {0, 0}};
    // The markers are named only when the fixture holds them (6000 reduced, 6001 full colour).
    for (const Resource& resource : resources_)
        if (resource.type == KepTheoryImage::kTypeBitmap && (resource.id == 6000 || resource.id == 6001))
            g_live.hotSpots[resource.id - 6000] = static_cast<int>(resource.id);

    KepTheoryExports exports;
    exports.getResourceInstance = [] { return static_cast<const void*>(g_live.block->data()); };
    exports.getNumTopics = [] { return g_live.topics; };
    exports.getFirstTopicRsrcId = [] { return kFirstTopic; };
    // The type number travels as the pointer's value, like a Win32 integer resource name; there is
    // no string behind it.
    exports.getTopicResourceType = [] { return reinterpret_cast<const char*>(uintptr_t{KepTheoryImage::kTypeTopic}); };
    exports.getNumImages = [] { return g_live.images; };
    exports.getFirstImageRsrcId = [] { return kFirstImage; };
    exports.getNumSounds = [] { return g_live.sounds; };
    exports.getFirstSoundRsrcId = [] { return kFirstSound; };
    exports.getSoundResourceType = [] { return reinterpret_cast<const char*>(uintptr_t{KepTheoryImage::kTypeNotes}); };
    // Gives 0 when the fixture holds no such marker.
    exports.getHotSpotImageRsrcId = [](int fullColour) { return g_live.hotSpots[fullColour != 0 ? 1 : 0]; };
    return exports;
}

std::string TopicFixture::Png(int width, int height)
{
    std::string bytes;
    KepEncodePng(KepBitmap(width, height), bytes);
    return bytes;
}
