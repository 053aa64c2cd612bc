/*
 * Builds the wizard's pages, keeps their order and collects their answers. BuildSetupPages creates
 * the pages the product calls for, and RebuildSetupPages puts the later ones into the sheet
 * according to what is kept of an earlier installation. Pages taken out stay alive until the
 * sheet's destructor, so they can be read and added again. The getters ask the pages directly and
 * give an empty, zero or false answer for a page that was not created. Cancel, by button or by
 * reject(), goes through the active page's OnQueryCancel.
 */
#include "setup/wizard/SetupSheet.h"

#include "common/VrxFormat.h"
#include "common/VrxProduct.h"
#include "common/VrxUtility.h"
#include "platform/core/Cp1252.h"
#include "platform/ui/KepDispatch.h"
#include "platform/ui/VrxApp.h"
#include "platform/ui/VrxPropertyPage.h"
#include "setup/wizard/FinishPage.h"
#include "setup/wizard/InstallPage.h"
#include "setup/wizard/InstrumPage.h"
#include "setup/wizard/IntroPage.h"
#include "setup/wizard/LegalPage.h"
#include "setup/wizard/LevelPage.h"
#include "setup/wizard/MidiPage.h"
#include "setup/wizard/OrientPage.h"
#include "setup/wizard/PreviousPage.h"
#include "setup/wizard/ProgressPage.h"
#include "setup/wizard/SetupApp.h"

#include <QPushButton>

namespace {

uint32_t ProductValue(int selector)
{
    return VrxGetProductValue(VrxGetProductCode(), selector);
}

} // namespace

CSetupSheet::CSetupSheet() : KepSheetWnd(std::string())
{
    SetWizardMode(true);
}

CSetupSheet::~CSetupSheet()
{
    // This covers pages that are not in the sheet at the moment; for pages never created, deleting
    // null does nothing.
    for (CSetupPage* page : std::initializer_list<CSetupPage*> { intro_, legal_, previous_, install_, instrum_, level_,
             orient_, midi_, progress_, finish_ })
        delete page;
}

// Call it once on a new sheet, since it overwrites the owning page pointers. With an earlier
// installation the sheet holds just three pages afterwards, and the others wait for a
// RebuildSetupPages call.
void CSetupSheet::BuildSetupPages(bool installedBefore)
{
    intro_ = new CIntroPage();
    legal_ = new CLegalPage();
    AddPage(intro_);
    AddPage(legal_);
    if (installedBefore) {
        previous_ = new CPreviousPage();
        AddPage(previous_);
    }
    install_ = new CInstallPage(SetupApp().Shell().systemInstall, !SetupApp().Shell().desktop.empty());
    // Product value 8 decides about both CInstrumPage and COrientPage; a page whose value is 0
    // stays null.
    if (ProductValue(8) != 0)
        instrum_ = new CInstrumPage();
    if (ProductValue(7) != 0)
        level_ = new CLevelPage();
    if (ProductValue(8) != 0)
        orient_ = new COrientPage();
    if (ProductValue(4) != 0 || ProductValue(5) != 0)
        midi_ = new CMidiPage();
    progress_ = new CProgressPage();
    finish_ = new CFinishPage();
    if (!installedBefore)
        RebuildSetupPages();
}

void CSetupSheet::RebuildSetupPages()
{
    // Removing index 3 moves the later pages down, so the index stays fixed: ten pages shrink to
    // the first three in seven rounds. Each page is marked first, so that it sets up its controls
    // again when it is added back and shown.
    while (GetPageCount() >= 4) {
        if (auto* page = dynamic_cast<CSetupPage*>(GetPage(3)))
            page->MarkWindowDestroyed();
        RemovePage(3);
    }
    const bool preserveWorkspace = GetPreserveWorkspace();
    install_->SetExistingFolder(previous_ != nullptr ? previous_->Folder() : std::string(), GetPreserveSamples());
    AddPage(install_);
    // A kept workspace leaves out the question pages: the first three plus install, progress and
    // finish make six.
    if (!preserveWorkspace) {
        for (CSetupPage* page : std::initializer_list<CSetupPage*> { instrum_, level_, orient_, midi_ }) {
            if (page != nullptr)
                AddPage(page);
        }
    }
    AddPage(progress_);
    AddPage(finish_);
}

QPushButton* CSetupSheet::ButtonOf(uint32_t flag) const
{
    switch (flag) {
    case PSWIZB_BACK: return GetButton(ID_WIZBACK);
    case PSWIZB_NEXT: return GetButton(ID_WIZNEXT);
    case PSWIZB_FINISH: return GetButton(ID_WIZFINISH);
    default: return nullptr;
    }
}

void CSetupSheet::SetWizardButtons(uint32_t flags, bool cancelEnabled)
{
    // Back and Next lose any caption an earlier page gave them, and Back is shown again at the
    // end; a page that wants Back hidden must hide it after this call.
    for (const uint32_t flag : { PSWIZB_BACK, PSWIZB_NEXT })
        SetWizardButtonText(flag, 0);
    if (QPushButton* cancel = GetButton(IDCANCEL))
        cancel->setEnabled(cancelEnabled);
    KepSheetWnd::SetWizardButtons(flags);
    if (QPushButton* back = ButtonOf(PSWIZB_BACK))
        back->setVisible(true);
}

void CSetupSheet::ShowWizardButton(uint32_t buttonFlag, bool show)
{
    if (QPushButton* button = ButtonOf(buttonFlag))
        button->setVisible(show);
}

void CSetupSheet::SetWizardButtonText(uint32_t buttonFlag, uint32_t stringId)
{
    QPushButton* button = ButtonOf(buttonFlag);
    if (button == nullptr)
        return;
    const int index = buttonFlag == PSWIZB_BACK ? 0 : buttonFlag == PSWIZB_NEXT ? 1 : 2;
    const std::string text = stringId == 0 ? captions_[index] : SetupApp().LoadSetupText(stringId);
    button->setText(QString::fromStdString(Cp1252ToUtf8(text)));
}

std::string CSetupSheet::FormatSetupTitle() const
{
    const KepPageWnd* page = GetActivePage();
    const std::string caption = page != nullptr ? page->GetCaption() : std::string();
    // Indexes count from 0, and the last two pages are progress and finish. With ten pages, index
    // 3 gives step 1 of 5 and index 7 gives step 5 of 5, while indexes 0 to 2, 8 and 9 get the
    // caption without numbers.
    const int p = GetActiveIndex();
    const int n = GetPageCount();
    const CSetupStringTable& strings = SetupApp().Strings();
    std::string title;
    if (caption.empty())
        title = strings.Load(26646);
    else if (p > 2 && p < n - 2)
        title = VrxFormatText(strings.Load(26643), { p - 2, n - 5, caption });
    else
        title = VrxFormatText(strings.Load(26642), { caption });
    // Expanded last, so that placeholders inside the page's caption are replaced too.
    return SetupApp().ExpandSetupText(title);
}

bool CSetupSheet::OnInitDialog()
{
    VrxSetFontTree(this, VrxGetAppFont(false, false));
    // The captions are saved before the base call, so that pages activated from then on can have
    // them restored.
    for (const uint32_t flag : { PSWIZB_BACK, PSWIZB_NEXT, PSWIZB_FINISH }) {
        const int index = flag == PSWIZB_BACK ? 0 : flag == PSWIZB_NEXT ? 1 : 2;
        if (QPushButton* button = ButtonOf(flag))
            captions_[index] = Utf8ToCp1252(button->text().toStdString());
    }
    return KepSheetWnd::OnInitDialog();
}

bool CSetupSheet::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    if (id == IDCANCEL && code == BN_CLICKED) {
        QueryCancel();
        return true;
    }
    return KepSheetWnd::OnCommand(id, code, lParam);
}

void CSetupSheet::reject()
{
    // A disabled Cancel button blocks this way out too. The base reject() is not called, so only
    // QueryCancel can end the dialog from here.
    QPushButton* cancel = GetButton(IDCANCEL);
    if (cancel == nullptr || cancel->isEnabled())
        QueryCancel();
}

void CSetupSheet::QueryCancel()
{
    auto* page = dynamic_cast<CSetupPage*>(GetActivePage());
    // The progress page answers false here and ends the dialog itself later; a page that is not a
    // CSetupPage closes without a question.
    if (page == nullptr || page->OnQueryCancel())
        EndDialog(IDCANCEL);
}

LRESULT CSetupSheet::OnMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    if (message == KEP_PAGE_ACTIVATED) {
        SetTitle(FormatSetupTitle());
        QPushButton* next = GetButton(ID_WIZNEXT);
        if (next != nullptr && next->isVisible())
            next->setFocus();
        return 0;
    }
    return KepSheetWnd::OnMessage(message, wParam, lParam);
}

std::string CSetupSheet::GetSetupFolder() const
{
    return install_ != nullptr ? install_->Folder() : std::string();
}

std::string CSetupSheet::GetSetupSubFolder(int index) const
{
    // The subfolder names are strings from 512 on: index 3 loads string 515.
    return VrxJoinPath(GetSetupFolder(), SetupApp().Strings().Load(512 + static_cast<uint32_t>(index)));
}

bool CSetupSheet::GetIconOption(int which) const
{
    if (install_ == nullptr)
        return false;
    return which == 0 ? install_->DesktopIcon() : install_->ProgramGroup();
}

std::string CSetupSheet::GetInstrumentName() const
{
    return instrum_ != nullptr ? instrum_->Field(0) : std::string();
}

std::string CSetupSheet::GetInstrumentValue() const
{
    return instrum_ != nullptr ? instrum_->Field(1) : std::string();
}

std::string CSetupSheet::GetTuningValue() const
{
    return instrum_ != nullptr ? instrum_->Field(2) : std::string();
}

int CSetupSheet::GetLevelIndex() const
{
    return level_ != nullptr ? level_->LevelIndex() : 0;
}

int CSetupSheet::GetHeadLeft() const
{
    // Index 0 answers 1 and any other index 0; without the page the answer is 0 as well.
    return orient_ != nullptr && orient_->HeadIndex() == 0 ? 1 : 0;
}

int CSetupSheet::GetBassTop() const
{
    return orient_ != nullptr && orient_->BassIndex() == 0 ? 1 : 0;
}

std::string CSetupSheet::GetMidiDeviceName(bool output) const
{
    return midi_ != nullptr ? midi_->ChosenName(output) : std::string();
}

bool CSetupSheet::GetPreserveWorkspace() const
{
    return previous_ != nullptr && previous_->PreserveWorkspace();
}

bool CSetupSheet::GetPreserveSamples() const
{
    return previous_ != nullptr && previous_->PreserveSamples();
}

SetupChoices CSetupSheet::Choices() const
{
    // Pages that exist but were left out of the sheet still answer here, so with a kept workspace
    // the instrument, level and MIDI values may come from pages the user was not shown.
    SetupChoices choices;
    choices.folder = GetSetupFolder();
    choices.desktopIcon = GetIconOption(0);
    choices.programGroup = GetIconOption(1);
    choices.levelIndex = GetLevelIndex();
    choices.instrumentName = GetInstrumentName();
    choices.instrumentValue = GetInstrumentValue();
    choices.tuningValue = GetTuningValue();
    choices.headLeft = GetHeadLeft();
    choices.bassTop = GetBassTop();
    choices.midiOut = GetMidiDeviceName(true);
    choices.midiIn = GetMidiDeviceName(false);
    choices.preserveWorkspace = GetPreserveWorkspace();
    choices.preserveSamples = GetPreserveSamples();
    return choices;
}
