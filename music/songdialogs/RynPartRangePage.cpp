#include "music/songdialogs/RynPartRangePage.h"

#include "common/VrxTrace.h"
#include "framework/foundation/KepEventKernel.h"
#include "music/events/RynPartRecord.h"

#include <QPointer>
#include <QTimer>

namespace {
constexpr uint16_t kCheckNoPart = 113;
constexpr int kModifiedDelay = 10;
const CKepEventKernel kNoSetting{};
} // namespace

CRynPartRangePage::CRynPartRangePage(int dialogId)
    : CKepPropertyPage(dialogId, 0)
{
}

void CRynPartRangePage::Attach(const RynPartRecord* part, KepColor text, KepColor back, uint16_t element,
                               const CKepMidiMap* used, const CKepEventState* auditionState, bool readOnly)
{
    if (part == nullptr)
        AssertFail(kCheckNoPart);
    m_part = part;
    m_text = text;
    m_back = back;
    m_element = element;
    m_used = used;
    m_auditionState = auditionState;
    m_readOnly = readOnly;
}

void CRynPartRangePage::MarkModifiedSoon()
{
    QPointer<CRynPartRangePage> self(this);
    QTimer::singleShot(kModifiedDelay, this, [self] {
        if (self)
            self->SetModified(true);
    });
}

bool CRynPartRangePage::OnSetActive()
{
    SendToSheet(kRynAskSetupEvents, reinterpret_cast<LPARAM>(&m_setupEvents));
    return CKepPropertyPage::OnSetActive();
}

bool CRynPartRangePage::OnInitDialog()
{
    CKepPropertyPage::OnInitDialog();
    m_initialised = true;
    return true;
}

const CKepEventKernel& CRynPartRangePage::Stored() const
{
    return m_part != nullptr ? m_part->rangeSetting : kNoSetting;
}

void CRynPartRangePage::AskDefault(CKepEventKernel& setting)
{
    GetRangeSetting(setting);
    SendToSheet(kRynAskDefaultRange, reinterpret_cast<LPARAM>(&setting));
}

uint8_t CRynPartRangePage::Channel() const
{
    return m_part != nullptr ? m_part->channel : 128;
}
