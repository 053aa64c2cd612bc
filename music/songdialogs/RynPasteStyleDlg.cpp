/*
 * Lets the user pick a style and one of its sections, hear it on the selected tracks and choose
 * how it will be pasted. SaveData copies the section and the options from the controls into
 * members, and the getters answer from those members. A new style runs a fixed chain in
 * OnStyleChanged: sections, saved data, enabled controls, then perhaps an audition. Auditions play
 * through the application's stream, and m_started records that this dialog began one, which the
 * destructor checks before cancelling.
 */
#include "music/songdialogs/RynPasteStyleDlg.h"

#include "framework/controls/KepButton.h"
#include "framework/controls/KepDropComboCtrl.h"
#include "framework/controls/KepDropValueCtrl.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/foundation/KepMidiStream.h"
#include "music/app/RynApp.h"
#include "music/basics/PartKindTraits.h"
#include "music/basics/StyleFragment.h"
#include "music/compiler/RynStyle.h"
#include "music/services/RynStyleManager.h"
#include "music/songdialogs/RynDialogItems.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/ui/UiDefs.h"
#include "platform/ui/VrxApp.h"
#include "common/VrxTraceScope.h"

#include <QComboBox>

#include <memory>

namespace {
constexpr uint16_t kFileId = 2174;
}  // namespace

namespace {
constexpr int kNoneText = 6144;
constexpr int32_t kMelodyKind = 4;
constexpr int kStyleRows = 25;

// Null when there is no application object; callers then carry on as if there were no styles.
CRynStyleManager* Styles()
{
    CVrxTraceScope trace(kFileId, 1);
    CRynApp* app = GetRynApp();
    return app != nullptr ? app->GetStyleManager() : nullptr;
}
} // namespace

CRynPasteStyleDlg::CRynPasteStyleDlg(const RynPasteStyleRequest& request, QWidget* parent)
    : CKepDialog(8539, parent)
    , m_request(request)
{
}

CRynPasteStyleDlg::~CRynPasteStyleDlg()
{
    CVrxTraceScope trace(kFileId, 2);
    // The audition ends with the dialog; a stream another window of the program plays by now
    // is not this dialog's to stop.
    CRynApp* app = GetRynApp();
    if (m_started && app != nullptr && (app->IsStreamActive(true) || app->HasQueuedStream()))
        app->CancelStream();
}

QComboBox* CRynPasteStyleDlg::Combo(int id) const
{
    CVrxTraceScope trace(kFileId, 3);
    return qobject_cast<QComboBox*>(GetDlgItem(id));
}

uint16_t CRynPasteStyleDlg::GetFragmentCode() const
{
    CVrxTraceScope trace(kFileId, 4);
    // Returns 0 when no section is selected, which includes a style without sections, where the
    // index is -1.
    if (m_sectionIndex < 0 || m_sectionIndex >= static_cast<int>(m_sections.size()))
        return 0;
    return ParseFragmentName(m_sections[size_t(m_sectionIndex)]);
}

bool CRynPasteStyleDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 5);
    CKepDialog::OnInitDialog();
    RynCheck(GetDlgItem(kRepeat), m_repeat);
    // The box shows the opposite of m_keepScope; SaveData turns it round again when reading it.
    RynCheck(GetDlgItem(kExpandScope), !m_keepScope);
    RynCheck(GetDlgItem(kOmitMelody), m_omitMelody);
    RynCheck(GetDlgItem(m_merge ? kMerge : kReplace), true);
    rynpart::SetupButtons(this, m_buttons, {kTestStyle}, {5385});
    AddToolTips({kTestStyle});
    m_styles = new CKepDropValueCtrl(this);
    // Without the chooser the dialog still opens, but m_styleName stays empty, so UpdateEnabled
    // disables the section, the options and OK. The pointer is cleared because other methods test
    // it.
    if (!m_styles->CreateFromItem(this, kStyle, false)) {
        delete m_styles;
        m_styles = nullptr;
        UpdateEnabled();
        return true;
    }
    m_styles->SetVisibleRows(kStyleRows);
    std::vector<std::string> names;
    if (CRynStyleManager* manager = Styles())
        for (int i = 0; i < manager->GetStyleCount(); ++i)
            names.push_back(manager->GetStyleName(i));
    RynFillStyleList(*m_styles, names, RynDialogText(kNoneText));
    m_styles->setFont(VrxGetAppFont(true, false));
    // Row 1 is preferred when there is one. With a single entry no style name is read, and
    // UpdateEnabled leaves OK disabled.
    m_styles->SetCurSel(m_styles->GetCount() > 1 ? 1 : 0);
    if (m_styles->GetCount() > 1)
        OnStyleChanged();
    else
        UpdateEnabled();
    return true;
}

// The order matters: SaveData reads the section that FillSections selected, and UpdateEnabled
// needs the index SaveData stored. The test button's state then tells whether there is anything to
// play.
void CRynPasteStyleDlg::OnStyleChanged()
{
    CVrxTraceScope trace(kFileId, 6);
    m_styleName = m_styles != nullptr ? m_styles->GetText() : std::string();
    FillSections();
    SaveData();
    UpdateEnabled();
    if (QWidget* test = GetDlgItem(kTestStyle); test != nullptr && test->isEnabled())
        Audition(false);
}

void CRynPasteStyleDlg::FillSections()
{
    CVrxTraceScope trace(kFileId, 7);
    // Cleared before any early return, so names from the previous style never remain beside a new
    // one.
    m_sections.clear();
    QComboBox* sections = Combo(kSection);
    if (sections == nullptr)
        return;
    // Refilling must not pass for a user's choice, since a section change saves the data and
    // starts an audition.
    const QSignalBlocker blocker(sections);
    sections->clear();
    CRynStyleManager* manager = Styles();
    const std::shared_ptr<const CRynStyle> style =
        manager != nullptr && !m_styleName.empty() ? manager->GetStyle(m_styleName) : nullptr;
    if (!style)
        return;
    style->GetFragmentNames(m_sections);
    // The section named by GetFragmentName(1, 1, 0) is selected if the style has it, otherwise the
    // first one.
    int chosen = 0;
    const std::string main = GetFragmentName(1, 1, 0);
    for (size_t i = 0; i < m_sections.size(); ++i) {
        sections->addItem(RynQText(" " + m_sections[i]));
        if (m_sections[i] == main)
            chosen = static_cast<int>(i);
    }
    sections->setCurrentIndex(m_sections.empty() ? -1 : chosen);
}

void CRynPasteStyleDlg::SaveData()
{
    CVrxTraceScope trace(kFileId, 8);
    QComboBox* sections = Combo(kSection);
    // Rows are added in the order of m_sections, so the combo's row also serves as an index into
    // that vector.
    m_sectionIndex = sections != nullptr ? sections->currentIndex() : -1;
    m_keepScope = !RynIsChecked(GetDlgItem(kExpandScope));
    m_repeat = RynIsChecked(GetDlgItem(kRepeat));
    m_omitMelody = RynIsChecked(GetDlgItem(kOmitMelody));
    m_merge = RynIsChecked(GetDlgItem(kMerge));
}

void CRynPasteStyleDlg::UpdateEnabled()
{
    CVrxTraceScope trace(kFileId, 9);
    bool fits = false;
    bool melody = false;
    CRynStyleManager* manager = Styles();
    if (manager != nullptr && !m_styleName.empty()) {
        // The track range comes from the request and is held to the parts present: negative
        // numbers are skipped and the loop ends with the last part.
        for (int t = m_request.firstTrack; t <= m_request.lastTrack && t < static_cast<int>(m_request.parts.size());
             ++t) {
            if (t < 0)
                continue;
            const RynPartRecord& part = m_request.parts[size_t(t)];
            // The kind is the high byte of the track id: 0x0403 gives 4, which is kMelodyKind.
            const int32_t kind = part.trackId >> 8;
            if (manager->FindStylePart(m_styleName, part.stylePart, kind) == nullptr)
                continue;
            // One matching track is enough for the style to fit, but the loop goes on because a
            // later track may be the melody one.
            fits = true;
            melody = melody || kind == kMelodyKind;
        }
    }
    const bool chosen = fits && m_sectionIndex >= 0;
    const auto enable = [this](int id, bool on) {
        if (QWidget* control = GetDlgItem(id))
            control->setEnabled(on);
    };
    enable(kSectionLabel, fits);
    enable(kSection, fits);
    for (int id : {static_cast<int>(kTestStyle), static_cast<int>(kReplace), static_cast<int>(kMerge),
                   static_cast<int>(kExpandScope), static_cast<int>(kRepeat), IDOK})
        enable(id, chosen);
    // Leaving out the melody is offered only if a selected melody track has a matching part in the
    // style.
    enable(kOmitMelody, chosen && melody);
}

// Asked is true for the test button and false for a play that follows a change of style or
// section. The latter goes ahead only if SoundAction allows it.
void CRynPasteStyleDlg::Audition(bool asked)
{
    CVrxTraceScope trace(kFileId, 10);
    if (!asked && !rynpart::SoundAction())
        return;
    if (!rynpart::HasOutput(asked))
        return;
    CRynStyleManager* manager = Styles();
    const std::shared_ptr<const CRynStyle> style = manager != nullptr ? manager->GetStyle(m_styleName) : nullptr;
    CRynApp* app = GetRynApp();
    if (!style || app == nullptr)
        return;
    const std::string name =
        m_sectionIndex >= 0 && m_sectionIndex < static_cast<int>(m_sections.size()) ? m_sections[size_t(m_sectionIndex)]
                                                                                   : std::string();
    auto stream = std::make_unique<CKepMidiStream>();
    if (!style->CompileFragmentPreview(*stream, &m_request.parts, m_request.firstTrack, m_request.lastTrack, name,
                                       m_request.meter, !asked))
        return;
    // The stream is handed over only when StartStream succeeds; otherwise the unique_ptr still
    // owns it and frees it on return.
    if (app->StartStream(stream.get(), nullptr, 0, true, 0)) {
        stream.release();
        m_started = true;
    }
}

void CRynPasteStyleDlg::OnOK()
{
    CVrxTraceScope trace(kFileId, 11);
    SaveData();
    CKepDialog::OnOK();
}

bool CRynPasteStyleDlg::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    CVrxTraceScope trace(kFileId, 12);
    // Other codes from the chooser go to RynStepStyleList, and a step it reports is treated like a
    // new selection.
    if (id == kStyle && (code == CBN_SELCHANGE || (m_styles != nullptr && RynStepStyleList(*m_styles, code)))) {
        OnStyleChanged();
        return true;
    }
    if (id == kSection && code == CBN_SELCHANGE) {
        SaveData();
        UpdateEnabled();
        Audition(false);
        return true;
    }
    if (id == kTestStyle && code == BN_CLICKED) {
        Audition(true);
        return true;
    }
    // These options do not affect what is enabled, so saving them is enough.
    if ((id == kReplace || id == kMerge || id == kRepeat || id == kExpandScope || id == kOmitMelody)
        && code == BN_CLICKED) {
        SaveData();
        return true;
    }
    return CKepDialog::OnCommand(id, code, lParam);
}

void CRynPasteStyleDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 13);
    // The base class paints first, so that its painting does not cover the frame.
    CKepDialog::paintEvent(event);
    // The style chooser sits in an edit box's frame.
    KepPainterDC dc(*static_cast<QPaintDevice*>(this));
    CKepThemeXP().DrawEditFramesAroundItems(dc, 0, this, { kStyle }, 1);
}
