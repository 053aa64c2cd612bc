#pragma once
#include "platform/vrtheory/KepTheoryLibrary.h"

#include <cstdint>
#include <string>
#include <vector>

// A tutorials library made in memory: resources packed into a block as the build packs
// them, and exports that answer from it. One fixture is live at a time.
class TopicFixture {
public:
    static constexpr int kFirstTopic = 1000;
    static constexpr int kFirstImage = 3000;
    static constexpr int kFirstSound = 5000;

    TopicFixture();
    ~TopicFixture();

    // Topic entries ("title|number|top|tutorial") with their texts.
    void AddTopic(const std::string& entry, const std::string& text);
    void AddImage(const std::string& entry, const std::string& pngBytes);
    void AddSound(const std::string& entry, const std::string& noteText);
    void AddResource(uint32_t type, uint32_t id, const std::string& bytes);
    // Packs the block; the exports read it until the next Build or the fixture ends.
    KepTheoryExports Build();
    std::string& Block() { return block_; }

    // A small PNG of the size, white.
    static std::string Png(int width, int height);

private:
    struct Resource {
        uint32_t type;
        uint32_t id;
        std::string bytes;
    };
    std::vector<Resource> resources_;
    int topics_ = 0;
    int images_ = 0;
    int sounds_ = 0;
    std::string block_;
};
