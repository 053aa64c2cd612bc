/*
 * Holds what range pages for a part have in common: the part they show, their colours and their
 * exchange with the sheet. Attach stores the caller's pointers before the page is used, and
 * OnSetActive and AskDefault send the sheet the address of a member or variable to work on. Stored
 * and Channel read from the part and have substitutes for a null one.
 */
#include "music/songdialogs/RynPartRangePage.h"

#include "common/VrxTrace.h"
#include "framework/foundation/KepEventKernel.h"
#include "music/events/RynPartRecord.h"
#include "common/VrxTraceScope.h"

#include <QPointer>
#include <QTimer>

namespace {
constexpr uint16_t kFileId = 2146;
}  // namespace

namespace {
constexpr uint16_t kCheckNoPart = 113;
constexpr int kModifiedDelay = 10;
const CKepEventKernel kNoSetting{};
} // namespace

CRynPartRangePage::CRynPartRangePage(int dialogId)
    : CKepPropertyPage(dialogId, 0)
{
}

bool CRynPartRangePage::Attach(const RynPartRecord* part, KepColor text, KepColor back, uint16_t element,
                               const CKepMidiMap* used, const CKepEventState* auditionState, bool readOnly)
{
    CVrxTraceScope trace(kFileId, 1);
    if (part == nullptr)
        AssertFail(kCheckNoPart);
    // The part, the map and the audition state are kept as pointers, so they must outlive the
    // page's use of them.
    m_part = part;
    m_text = text;
    m_back = back;
    m_element = element;
    m_used = used;
    m_auditionState = auditionState;
    m_readOnly = readOnly;
    return m_readOnly;
}

void CRynPartRangePage::MarkModifiedSoon()
{
    CVrxTraceScope trace(kFileId, 2);
    // The change is reported from the event loop after 10 ms, once the current handler has
    // returned. The guard pointer turns null if the page is destroyed in between.
    QPointer<CRynPartRangePage> self(this);
    QTimer::singleShot(kModifiedDelay, this, [self] {
        if (self)
            self->SetModified(true);
    });
}

bool CRynPartRangePage::OnSetActive()
{
    CVrxTraceScope trace(kFileId, 3);
    // Runs on every activation, before the base class, so that m_setupEvents reflects what the
    // sheet supplies at that moment.
    SendToSheet(kRynAskSetupEvents, reinterpret_cast<LPARAM>(&m_setupEvents));
    return CKepPropertyPage::OnSetActive();
}

bool CRynPartRangePage::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 4);
    CKepPropertyPage::OnInitDialog();
    // Set only after the base class has finished, so the flag stays unchanged while the controls
    // are being initialised.
    m_initialised = true;
    return true;
}

const CKepEventKernel& CRynPartRangePage::Stored() const
{
    CVrxTraceScope trace(kFileId, 5);
    // Returns a reference, so the substitute has to be the file-level constant; a local one would
    // be gone on return.
    return m_part != nullptr ? m_part->rangeSetting : kNoSetting;
}

void CRynPartRangePage::AskDefault(CKepEventKernel& setting)
{
    CVrxTraceScope trace(kFileId, 6);
    // Loads the page's present range first, so the sheet receives a filled setting and can alter
    // it in place.
    GetRangeSetting(setting);
    SendToSheet(kRynAskDefaultRange, reinterpret_cast<LPARAM>(&setting));
}

uint8_t CRynPartRangePage::Channel() const
{
    CVrxTraceScope trace(kFileId, 7);
    // Without a part this is 128, the value rynpart::PlayTrack takes for the preview channel.
    return m_part != nullptr ? m_part->channel : 128;
}
