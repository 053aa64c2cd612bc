#pragma once
#include "framework/windows/KepDialog.h"
#include "music/songdialogs/RynStyleVerifyGrid.h"

#include <QFont>
#include <QRect>
#include <QString>

#include <string>
#include <vector>

class CRynSectionArray;

// Verify Style: before a style is saved, one row per fragment and one column per time
// signature, each cell the fragment's length in bars coloured by how complete it is, with a
// legend of the states that occur. OK lets the save go on.
class CRynStyleVerifyDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8527;
    static constexpr int kList = 11813;
    static constexpr int kGrid = 11814;
    static constexpr int kStatus = 11815;
    static constexpr int kFile = 11816;

    explicit CRynStyleVerifyDlg(QWidget* parent = nullptr);
    void Setup(const std::string& title, const CRynSectionArray& sections);
    const CRynStyleVerifyGrid& GetGrid() const { return m_grid; }
    int GetColumnWidth() const { return m_columnWidth; }
    // The rows are as high as the large interface font's text.
    int GetRowHeight() const { return m_rowHeight; }
    int GetLabelWidth() const { return m_labelWidth; }
    QRect GetHeadingRect() const { return m_headingRect; }
    QRect GetTitleRect() const { return m_titleRect; }
    // The title as it is drawn in its frame: shortened in the middle of its path when too long.
    QString GetShownTitle() const;
    // Where each legend item stands inside the Status group, left to right.
    std::vector<QRect> GetLegendRects() const;

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont TitleFont() const;

    std::string m_title;
    bool m_setUp = false;
    CRynStyleVerifyGrid m_grid;
    int m_labelWidth = 0;
    int m_columnWidth = 0;
    int m_rowHeight = 0;
    QRect m_titleRect;
    QRect m_headingRect;
};
