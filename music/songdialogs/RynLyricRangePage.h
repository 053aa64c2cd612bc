#pragma once
#include "music/songdialogs/RynPartRangePage.h"
#include "platform/gdi/KepGdiTypes.h"

#include <QFont>

#include <string>
#include <vector>

class CKepPropGridCtrl;
class KepDC;

// The Layout page of a lyric part: how lyric events are sized and where lyric sheets break
// lines, with a preview of one lyric over two quarter notes.
class CRynLyricRangePage : public CRynPartRangePage {
public:
    enum : int { kGrid = 11411, kPreview = 11528, kReset = 11286 };
    enum : int32_t { kRowWidth = 1, kRowDuration = 2, kRowNewlines = 3, kRowFirstFlag = 4 };

    CRynLyricRangePage();
    ~CRynLyricRangePage() override;

    void GetRangeSetting(CKepEventKernel& setting) const override;
    CKepPropGridCtrl* GetGrid() const { return m_grid; }
    // The lyric box of the preview inside its rectangle, and the digits it shows.
    QRect GetBoxRect() const;
    std::string GetPreviewText() const;
    // The part's track display font the preview writes the text in, before it is fitted.
    QFont GetPreviewFont() const;
    // The preview font compressed to the narrowest width the box needs, at three quarters of
    // the box's height.
    KepLogFont FitPreviewFont(KepDC& dc) const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildRows();
    void OnGridChanged();
    void OnResetClicked();
    void LoadValues(const CKepEventKernel& setting);
    // The preview, the two quarters inside it and the lyric box over them.
    KepRect PreviewRect() const;
    KepRect InnerRect() const;
    KepRect BoxRect() const;

    CKepPropGridCtrl* m_grid = nullptr;
    int32_t m_width = 4;
    int32_t m_duration = 1 << 16 | 4;
    int32_t m_newlines = 1;
    int32_t m_flags = 0;
    QRect m_preview;
    std::vector<int32_t> m_durationValues, m_newlineValues;
    std::vector<std::string> m_durationTexts, m_newlineTexts;
};
