#pragma once
#include "framework/windows/KepPropertyPage.h"
#include "music/theory/RynPitchArray.h"
#include "platform/core/KepRect.h"

#include <cstdint>
#include <memory>

class CRynLinkContext;
class CRynPatternStaffCtrl;

// The "Relations" page of the chord and scale picker: the chord and the scale that sound
// together over the edited cell, each in its frame and both on one grand staff, where the
// chord's notes outside the scale and the scale's degrees the chord does not sound take a second
// colour. Each side plays; the page changes nothing. When it becomes active it asks its sheet
// (request 1000) to fill its own harmony with the edited cell.
class CRynPatrelPage : public CKepPropertyPage {
public:
    static constexpr int kDialogId = 8462;
    static constexpr WPARAM kFillOwnHarmony = 1000;
    static constexpr int kLeftLabel = 11481, kLeftFrame = 11479, kLeftPlay = 11477;
    static constexpr int kRightLabel = 11482, kRightFrame = 11480, kRightPlay = 11478;
    static constexpr int kStaff = 11476;

    // scaleCell: the edited cell is a scale cell; chordFirst: the chord stands left.
    CRynPatrelPage(bool scaleCell, bool chordFirst, uint16_t chordTrackId, const CRynLinkContext* linked);
    ~CRynPatrelPage() override;

    bool OnSetActive() override;
    CRynLinkContext& GetOwnHarmony() { return *own_; }
    CRynPatternStaffCtrl* GetStaff() const { return staff_; }
    const CRynPitchArray& GetChordPitches() const { return chordPitches_; }
    const CRynPitchArray& GetScalePitches() const { return scalePitches_; }
    int PlayButton(bool chord) const { return chord == chordFirst_ ? kLeftPlay : kRightPlay; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const CRynLinkContext* ChordSide() const;
    const CRynLinkContext* ScaleSide() const;
    void UpdateStaff();
    void UpdateButtons();
    void Play(bool chord);

    bool scaleCell_;
    bool chordFirst_;
    uint16_t chordTrackId_;
    const CRynLinkContext* linked_;
    std::unique_ptr<CRynLinkContext> own_;
    CRynPitchArray chordPitches_;
    CRynPitchArray scalePitches_;
    KepRect chordFrame_ {};
    KepRect scaleFrame_ {};
    CRynPatternStaffCtrl* staff_ = nullptr;
};
