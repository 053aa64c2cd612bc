#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What the tutorials report prints: 0 the current topic, 1 its tutorial, 2 all tutorials,
// and the page breaks between topics and before a new tutorial: 0 none, 1 next page, 2 odd page.
struct KepTopicPrintOptions {
    uint16_t scope = 0;
    uint16_t topicBreak = 0;
    uint16_t tutorialBreak = 1;
};

// One printed page of topics: from a topic's line to another topic's line, both included.
struct KepTopicPageRecord {
    int32_t firstTopic = 0;
    int32_t firstLine = 0;
    int32_t lastTopic = 0;
    int32_t lastLine = 0;
    int32_t option = 0;
    bool firstPage = false;
    bool oddPage = false;  // the next page starts on an odd page
};

// An entry of the report's contents: the page it starts on and its level (0 a topic, 1 the
// report's first tutorial heading, 3 a later one).
struct KepTopicContentsEntry {
    int32_t page = 0;
    std::string title;
    int32_t number = 0;
    int level = 0;
};

// The pages and contents of a tutorials report.
struct KepTopicPages {
    std::vector<KepTopicPageRecord> pages;
    std::vector<KepTopicContentsEntry> contents;
};
