#pragma once
#include "platform/gdi/KepBitmap.h"
#include "platform/gdi/KepGdiTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CKepTopicManager;
class KepDC;
struct KepTopicPages;
struct KepTopicPrintOptions;

// One output line of a laid-out topic.
struct KepTopicLine {
    int32_t position = 0;  // source position of its first character (keeps the reader's place)
    int32_t y = 0;
    int32_t kind = 0;  // 0 body text, 1 title, 2 inset, 3 picture
    bool boldStart = false;
    std::vector<std::string> runs;  // alternating weights, the first in the bold-start state
    int32_t picture = -1;           // index into the pictures for kind 3, else none
};

struct KepTopicPicture {
    std::string name;
    KepBitmap bitmap;
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;  // -1: centred
    int32_t y = 0;  // -1: a cover picture
    std::vector<uint32_t> hotSpots;  // (y << 16) | (x & 0xFFFF), picture pixels
    std::vector<uint32_t> sounds;
    int32_t drawnX = 0;  // where the last drawing placed a centred picture
};

// Turns one tutorial topic into a laid-out page: parses the topic markup (paragraphs, bold
// runs between single '*', inset boxes of '>' lines, '@' and '\xA9' pictures with hot
// spots), breaks paragraphs into lines for a width, draws them with scrolling offsets and
// finds the hot spot under a point. The screen and the printer each have one. Sizes are
// in the units of the device context given to Layout.
class CKepTopicDrawer {
public:
    CKepTopicDrawer();
    virtual ~CKepTopicDrawer();
    CKepTopicDrawer(const CKepTopicDrawer&) = delete;
    CKepTopicDrawer& operator=(const CKepTopicDrawer&) = delete;

    void Reset();
    // The topic library, the insets setting and the numbering; clears topic and layout.
    void SetSource(const CKepTopicManager* manager, bool insets, int numbering);
    // The same source as another drawer (the printer's drawer copies the screen's).
    void Attach(const CKepTopicDrawer& other);
    // Fonts for a reference size: kinds 0 body, 1 title, 2 inset; sizes in percent.
    void SetupFonts(bool printing, int32_t referenceWidth, int32_t referenceHeight, const KepLogFont fonts[3],
                    const KepColor colours[3], const int percents[3]);
    void SetTopic(int32_t number, bool titleBold);
    void Layout(KepDC& dc, int32_t width);

    void PaintScreen(KepDC& dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t scrollX,
                     int32_t scrollY, bool fullColour);
    int32_t DrawLines(KepDC& dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t scrollX,
                      int32_t firstOffset, int32_t firstLine, int32_t lastLine, bool fullColour);
    bool HitTest(int32_t x, int32_t y, uint16_t& sound) const;
    int32_t GetLineY(int32_t position) const;
    int32_t GetLinePos(int32_t y) const;

    // Printing: every page of the topics the options ask for, recorded in the index.
    void Paginate(KepDC& dc, KepTopicPages& index, const KepTopicPrintOptions& options, int32_t topicNumber,
                  int32_t left, int32_t top, int32_t right, int32_t bottom, bool skipCover, int32_t pageOption,
                  int32_t firstPageReserve);
    // Fills one page with lines from lineIndex; true when the page is full with lines left over.
    bool FitLines(int32_t& lineIndex, int32_t& remaining, bool& newPage) const;
    void DrawPage(KepDC& dc, const struct KepTopicPageRecord& page, const KepTopicPrintOptions& options, int32_t left,
                  int32_t top, int32_t right, int32_t bottom);

    bool HasSource() const { return manager_ != nullptr; }
    const CKepTopicManager* GetManager() const { return manager_; }
    bool GetInsets() const { return insets_; }
    int GetNumbering() const { return numbering_; }
    int32_t GetLineUnit() const { return lineHeights_[0]; }
    int32_t GetTitleHeight() const { return lineHeights_[1]; }
    int32_t GetScale() const { return scale_; }
    KepSize GetExtent() const { return extent_; }
    bool IsLaidOut() const { return laidOut_; }
    bool IsTopicSet() const { return topicSet_; }
    // A topic is set and the library holds it.
    bool IsKnownTopic() const;
    int32_t GetTopicNumber() const { return topicNumber_; }
    bool IsCoverTopic() const;
    bool IsLastTopic() const;
    bool IsTutorialHeading() const;
    const std::string& GetTitleText() const { return titleText_; }
    std::string GetTopicTitle() const;
    // The library's resource block and the bitmap id of its first picture, the title picture the
    // report's title page shows; null and 0 without a source or without pictures.
    const void* GetResourceInstance() const;
    int32_t GetFirstImageResourceId() const;
    const std::vector<std::unique_ptr<KepTopicLine>>& GetLines() const { return lines_; }
    const std::vector<std::unique_ptr<KepTopicPicture>>& GetPictures() const { return pictures_; }

private:
    void ClearLayout();
    void ClearTopic();
    void ClearFonts();
    int32_t CurrentIndex() const;
    void SelectFont(KepDC& dc, int kind, bool bold) const;
    // Lays one paragraph out at y; answers its size.
    KepSize AddParagraph(KepDC& dc, int kind, const std::string& text, int32_t y, int32_t position, int32_t width);
    KepSize AddPicture(const std::string& line, int32_t y, int32_t position, int32_t margin);
    void DrawCover(KepDC& dc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t scrollX, int32_t scrollY);
    void DrawInsetEdges(KepDC& dc, size_t line, int32_t y, int32_t leftEdge, int32_t rightEdge) const;
    bool IsHeadingForScope(int32_t index, int scope) const;

    const CKepTopicManager* manager_ = nullptr;
    KepSize markerSize_{};
    KepBitmap markers_[2];
    bool insets_ = false;
    int numbering_ = 0;
    bool fontsReady_ = false;
    bool printing_ = false;
    int32_t referenceWidth_ = 0;
    int32_t referenceHeight_ = 0;
    int32_t penWidth_ = 0;
    int32_t lineHeights_[3] = {0, 0, 0};
    KepLogFont fonts_[3][2];
    KepColor colours_[3] = {0, 0, 0};
    int32_t scale_ = 0;
    bool topicSet_ = false;
    int32_t topicNumber_ = 0;
    bool titleBold_ = false;
    std::string titleText_;
    std::string topicText_;
    bool laidOut_ = false;
    std::vector<std::unique_ptr<KepTopicLine>> lines_;
    std::vector<std::unique_ptr<KepTopicPicture>> pictures_;
    KepSize extent_{};
};
