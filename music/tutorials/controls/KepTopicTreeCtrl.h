#pragma once
#include <QTreeWidget>

#include <cstdint>
#include <string>
#include <vector>

class CKepTopicManager;

// The contents of the Tutorials zone: every topic in the library's order, tutorials as bold
// books holding their topics. A selection change is told to the parent as a WM_COMMAND
// notification.
class CKepTopicTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr uint16_t kNotifySelection = 0x408;

    CKepTopicTreeCtrl(uint32_t pageIcon, uint32_t closedIcon, uint32_t openIcon, QWidget* parent = nullptr);
    ~CKepTopicTreeCtrl() override;

    bool Create(QWidget* parent, int id);
    void Fill(const CKepTopicManager* manager, int numbering, bool selectFirst);
    void RefreshTitles(int numbering);
    bool SelectTopic(int32_t number);
    int32_t GetSelectedTopic() const;
    int GetSelectedPosition() const;
    int GetTopicCount() const { return static_cast<int>(items_.size()); }
    std::string GetSelectedText() const;
    void MoveSelection(bool next);
    void ExpandSelected(bool expand);
    bool CanExpandSelected(bool expand) const;
    void ExpandAll(bool expand);
    bool CanExpandAll(bool expand) const;
    void LoadImages();
    // The icons loaded again (the high-colour option changed) and shown on every item.
    void RefreshImages();
    bool IsHighColour() const { return highColour_; }
    // The icon an item shows.
    QIcon GetItemIcon(int index) const;
    void ApplyFont();
    void ApplyDisplaySettings();
    // The item of a topic index (tests look at it).
    QTreeWidgetItem* GetItem(int index) const;

protected:
    // Dotted lines join each item to its siblings and its book, as in the desktop's trees.
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int IndexOf(const QTreeWidgetItem* item) const;
    void SetImage(QTreeWidgetItem* item, int image);
    void OnCurrentChanged(QTreeWidgetItem* current);
    // The column as wide as the widest row shown, and at least as wide as the list.
    void FitColumn();

    uint32_t iconIds_[3];
    QIcon icons_[3];
    const CKepTopicManager* manager_ = nullptr;
    std::vector<QTreeWidgetItem*> items_;
    std::vector<int32_t> numbers_;
    bool filling_ = false;
    int itemHeight_ = 19;
    bool highColour_ = true;
};
