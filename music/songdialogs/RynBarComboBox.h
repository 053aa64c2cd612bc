#pragma once
#include <QComboBox>

class CVrxEditCtrl;

// A combo box of the bars of a section, each shown by its label ("i", "ii" for pickup bars,
// then "1", "2", ...). The user picks a bar in the list or types its label; a typed label
// counts when the box loses the focus (or its owner confirms it) and only when it is one of
// the labels, else the last confirmed bar comes back. The owner reads the bar as the
// selected index and hears CBN_SELCHANGE for every choice.
class CRynBarComboBox : public QComboBox {
public:
    explicit CRynBarComboBox(QWidget* parent = nullptr);

    // A box of its own at a rectangle of the parent, with the control id.
    bool Create(const QFont& font, const QRect& rectangle, QWidget* parent, int id);
    bool CreateFromItem(int itemId, QWidget* parent, const QFont& font);
    void SetBars(int count, int pickups);
    int GetPickups() const { return m_pickups; }
    // Takes a typed label as the focus leaving the box does; true when it chose a bar.
    bool ConfirmTyped();
    CVrxEditCtrl* GetEdit() const { return m_edit; }
    // Where the labels start, in the edit field and the list.
    int GetLabelIndent() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Confirmed();
    // Selects the typed label, or the last confirmed bar again: the label's index, -1 for none.
    int TakeTyped();

    CVrxEditCtrl* m_edit;
    int m_pickups = 0;
    int m_previous = -1;
    bool m_edited = false;
};
