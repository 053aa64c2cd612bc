#pragma once
#include "framework/controls/KepCheckListBox.h"
#include "music/theory/RynPitchArray.h"
#include "platform/ui/KepMessageTarget.h"

#include <QPointer>

class CRynFormula;

// What a pitch list is filled with: the pitches in the order given, the spelled root and
// type naming them as degrees (or none: plain note names), whether each goes in at the top,
// the colours, and the lock that keeps the lowest pitch ticked.
struct RynPitchListFill {
    const CRynPitchArray* pitches = nullptr;
    uint16_t root = 0;
    const CRynFormula* formula = nullptr;
    bool insertAtTop = false;
    KepColor textColor = 0;
    KepColor background = 0xFFFFFF;
    bool lock = false;
    // The pitches ticked at the start when the holder's fill asks for ticks.
    const CRynPitchArray* ticked = nullptr;
};

// Notifications of the pitch list: to its drop holder (the owner), or to its parent.
inline constexpr uint16_t RYN_PLN_KILLFOCUS = 0x521;
inline constexpr uint16_t RYN_PLN_ENTER = 0x522;
inline constexpr uint16_t RYN_PLN_ESCAPE = 0x523;
inline constexpr uint16_t RYN_PLN_TAB = 0x524;
inline constexpr uint16_t RYN_PLN_CHECKCHANGE = 0x528;

// A drop-down check list of pitches: one line per note of a voicing, named by note (with its
// octave when a root and type spell it), ticked for the notes to keep. It follows the drop
// holder's list protocol: fill (0x1405) with a RynPitchListFill, value (0x1406) the ticked
// pitches.
class CRynPitchListBox : public CKepCheckListBox, public KepMessageTarget {
public:
    explicit CRynPitchListBox(QWidget* parent = nullptr);
    static QWidget* Make(QWidget* holder, int itemHeight);

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

    // Fills the list; the note names follow general items 202, 203 and 212.
    void Setup(const CRynPitchArray& pitches, uint16_t root, const CRynFormula* formula, bool insertAtTop,
        KepColor text, KepColor background, bool lock);
    // Ticks exactly the pitches listed and shows the lowest pitch without a selection.
    void SetChecks(const CRynPitchArray& pitches);
    // The ticked pitches, lowest first for a list filled in rising order.
    void GetChecked(CRynPitchArray& pitches) const;
    void SetOwner(QObject* owner) { owner_ = owner; }
    bool IsAscending() const { return ascending_; }
    int ItemHeight() const;

    KepColor GetTextColor() const override { return text_; }
    KepColor GetBackColor() const override { return background_; }
    void OnCheckChanged(int index, int state) override;
    // The drop holder's list protocol: fill (answers the height the list wants) and value
    // (answers the ticked pitches, in a store the receiver copies).
    LRESULT OnFillRequest(LPARAM request);
    LRESULT OnGetValue();

    // The item text of a pitch: the pitch class named with the flats, or, with a root and a
    // type, the pitch spelled as their degree with its octave.
    static std::string PitchText(int pitch, uint16_t root, const CRynFormula* formula, uint16_t flats,
        int namingStyle, bool lowerOctaves);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Notify(uint16_t ownerCode, uint16_t parentCode, bool post);
    int LowestIndex() const { return ascending_ ? 0 : count() - 1; }

    QPointer<QObject> owner_;
    KepColor text_;
    KepColor background_;
    bool lock_ = false;
    bool ascending_ = true;
};
