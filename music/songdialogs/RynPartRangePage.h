#pragma once
#include "framework/foundation/KepEventState.h"
#include "framework/windows/KepPropertyPage.h"
#include "platform/gdi/KepGdiTypes.h"

#include <cstdint>

class CKepEventKernel;
class CKepMidiMap;
struct RynPartRecord;

// Questions a page of the part setup sheet asks its sheet (KEP_PAGE_ASK_SHEET).
inline constexpr WPARAM kRynAskSetupEvents = 1020; // lParam CKepEventState*
inline constexpr WPARAM kRynAskTestOctave = 1021;  // lParam int32_t*
inline constexpr WPARAM kRynAskDefaultRange = 1022; // lParam CKepEventKernel*
inline constexpr WPARAM kRynAskDefinition = 1023;  // lParam std::string*

// The page of a part's range setting (inversions, note range, drum kit, lyric layout). Before
// its window opens it reports the part's stored setting; afterwards what its controls hold.
class CRynPartRangePage : public CKepPropertyPage {
public:
    explicit CRynPartRangePage(int dialogId);

    // Answers the read-only flag it was given.
    virtual bool Attach(const RynPartRecord* part, KepColor text, KepColor back, uint16_t element,
                        const CKepMidiMap* used, const CKepEventState* auditionState, bool readOnly);
    virtual void GetRangeSetting(CKepEventKernel& setting) const = 0;
    // The octave the part's notes sound in; 128 for none.
    virtual int32_t GetOctave() const { return 128; }
    // The page marks itself modified a moment after it opens (a setting it had to correct).
    void MarkModifiedSoon();

    bool OnSetActive() override;
    bool IsInitialised() const { return m_initialised; }

protected:
    bool OnInitDialog() override;
    const CKepEventKernel& Stored() const;
    // The sheet's default setting for the part, widened to what the part uses.
    void AskDefault(CKepEventKernel& setting);
    uint8_t Channel() const;

    const RynPartRecord* m_part = nullptr;
    KepColor m_text = 0x000000;
    KepColor m_back = 0xFFFFFF;
    uint16_t m_element = 0;
    const CKepMidiMap* m_used = nullptr;
    const CKepEventState* m_auditionState = nullptr;
    bool m_readOnly = false;
    CKepEventState m_setupEvents{false};

private:
    bool m_initialised = false;
};
