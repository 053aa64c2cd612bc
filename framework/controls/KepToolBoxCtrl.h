#pragma once
#include "framework/controls/KepCtrl.h"
#include "framework/controls/KepListBox.h"
#include "platform/core/MulDiv.h"

#include <QFont>
#include <QTimer>

#include <string>
#include <vector>

inline constexpr uint16_t KEP_TN_TOOL = 0x468;
inline constexpr uint16_t KEP_TN_DOUBLE = 0x469;
inline constexpr uint16_t KEP_TN_RIGHT = 0x46A;

// The tools of a tool box: ids, icon ids and names in display order, and a value carried along.
struct CKepToolList {
    std::vector<uint32_t> ids;
    std::vector<uint32_t> images;
    std::vector<std::string> names;  // Windows-1252
    uint16_t value = 0;
    bool IsConsistent() const {
        return !ids.empty() && ids.size() == images.size() && ids.size() == names.size();
    }
};

// A row of equal-width tool buttons of which one is the current tool.
class CKepToolBoxCtrl : public CKepCtrl {
public:
    explicit CKepToolBoxCtrl(const QFont* tipFont = nullptr, QWidget* parent = nullptr);

    bool CreateFromItem(QWidget* parent, int itemId) { return ReplaceItem(parent, itemId); }
    virtual void SetTools(const CKepToolList& tools, int secondValue);
    void RemoveAllTools();
    virtual uint32_t GetToolId(int index) const;
    virtual int GetCurrentIndex() const { return current_; }
    uint32_t GetCurrentTool() const;
    virtual bool SelectTool(uint32_t id);
    void SetBackground(KepColor color, const std::vector<KepColor>* gradient, int offset);
    void SetFlat(bool flat);
    virtual KepRect GetToolArea() const;
    // The icons of the tools, by icon id (the application's icon manager).
    void SetIconSource(KepIconSource icons) { icons_ = std::move(icons); }
    int GetToolCount() const { return count_; }
    const CKepToolList& Tools() const { return tools_; }
    KepRect GetToolRect(int index) const;
    int ToolWidth() const { return EnsureLayout(), toolWidth_; }
    int ToolHeight() const { return EnsureLayout(), toolHeight_; }
    int HotTool() const { return hot_; }
    // The name shown as a tooltip at a point; empty when none.
    virtual std::string ToolTipAt(const QPoint& point) const;
    // A tool's name shows once the pointer has rested on it, sooner when moving on from a tip,
    // and stays for five seconds.
    static constexpr int kTipInitialMs = 800;
    static constexpr int kTipReshowMs = 200;
    static constexpr int kTipShownMs = 5000;
    int GetPendingTipDelay() const { return tipTimer_.isActive() ? tipTimer_.interval() : 0; }

protected:
    void OnSize() override;
    void OnDraw(KepDC& dc) override;
    virtual void DrawExtra(KepDC& dc);
    void RecalcLayout();
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void DrawIcon(KepDC& dc, uint32_t imageId, const KepRect& rect, bool enabled) const;
    const QFont* TipFont() const { return tipFont_; }
    // The pointer left the tools: no tool is hot and no tip waits.
    void LeaveToolArea();
    // The pointer moved to a point (client coordinates): the tip for it shows once it rests.
    void RestTipAt(const QPoint& point);
    // A tip asked for by the system shows only when no rest is pending.
    void OnTipRequest();

    int current_ = KEP_NONE;

private:
    const QFont* tipFont_;
    bool flat_ = false;
    KepColor background_;
    const std::vector<KepColor>* gradient_ = nullptr;
    int gradientOffset_ = 0;
    int count_ = 0;
    CKepToolList tools_;
    int toolWidth_ = 0;
    int toolHeight_ = 0;
    std::vector<KepRect> rects_;
    QPoint last_{-1, -1};
    int hot_ = KEP_NONE;
    QTimer tipTimer_;
    void ShowTip();
    KepIconSource icons_;
};
