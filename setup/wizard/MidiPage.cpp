/*
 * Lets the user pick the MIDI output and input from two drop-down lists. The constructor gathers
 * the device names, adding built-in ones where the product has them, and OnInitDialog fills the
 * lists and hides the half the product does not use. Back and Next store the chosen rows, but only
 * Next turns them into the names that ChosenName returns. Product values 5 and 4 decide whether
 * output and input take part.
 */
#include "setup/wizard/MidiPage.h"

#include "common/VrxFormat.h"
#include "common/VrxProduct.h"
#include "platform/core/Cp1252.h"
#include "platform/midi/MidiPorts.h"
#include "platform/ui/VrxMessageBox.h"
#include "setup/wizard/SetupApp.h"
#include "setup/wizard/SetupSheet.h"

#include <QComboBox>

namespace {

// The program's name for its built-in synthesizer, which stands in for the system's.
constexpr const char* kSynthesizerName = "Software Synthesizer";
constexpr const char* kQwertyName = "Qwerty Keyboard";

uint32_t ProductValue(int selector)
{
    return VrxGetProductValue(VrxGetProductCode(), selector);
}

std::vector<std::string> Names(const std::vector<MidiPortInfo>& ports)
{
    std::vector<std::string> names;
    for (const MidiPortInfo& port : ports)
        names.push_back(port.name);
    return names;
}

QComboBox* Combo(const CSetupPage* page, int id)
{
    return qobject_cast<QComboBox*>(page->GetDlgItem(id));
}

} // namespace

CMidiPage::CMidiPage() : CSetupPage(24834)
{
    CollectMidiDevices(Names(MidiPorts::ListOutputs()), Names(MidiPorts::ListInputs()));
}

CMidiPage::CMidiPage(std::vector<std::string> outputs, std::vector<std::string> inputs) : CSetupPage(24834)
{
    CollectMidiDevices(std::move(outputs), std::move(inputs));
}

void CMidiPage::CollectMidiDevices(std::vector<std::string> outputs, std::vector<std::string> inputs)
{
    // The synthesizer goes in before the system's devices, which makes it the preselected output.
    if (ProductValue(10) != 0) {
        outputNames_.push_back(kSynthesizerName);
        hasSynth_ = true;
    }
    for (std::string& name : outputs)
        outputNames_.push_back(std::move(name));
    inputNames_ = std::move(inputs);
    // The keyboard goes in last, so it is preselected only when the system lists no input.
    if (ProductValue(11) != 0)
        inputNames_.push_back(kQwertyName);
}

bool CMidiPage::OnInitDialog()
{
    CSetupPage::OnInitDialog();
    const auto fill = [this](int id, const std::vector<std::string>& names, int& selection) {
        QComboBox* combo = Combo(this, id);
        if (combo == nullptr)
            return;
        combo->clear();
        // Row 0 stands for no device, which shifts the names by one: row 1 is names[0].
        combo->addItem(QString::fromStdString(Cp1252ToUtf8(" " + SetupApp().Strings().Load(26637))));
        for (const std::string& name : names)
            combo->addItem(QString::fromStdString(Cp1252ToUtf8(" " + name)));
        // The first device is preselected, or row 0 when there is none. This resets an earlier
        // choice whenever the dialog is initialised.
        selection = names.empty() ? 0 : 1;
        combo->setCurrentIndex(selection);
    };
    fill(27692, outputNames_, outputSelection_);
    fill(27693, inputNames_, inputSelection_);
    SetItemFont(27661, false, true);
    const bool output = ProductValue(5) != 0;
    const bool input = ProductValue(4) != 0;
    // The wording follows what is offered: 26652 for both, 26650 for output alone, 26651 in the
    // remaining cases.
    const uint32_t which = output && input ? 26652 : output ? 26650 : 26651;
    SetItemText(27661, VrxFormatText(ItemText(27661), { SetupApp().Strings().Load(which) }));
    for (const int id : { 27694, 27692 }) {
        if (QWidget* item = GetDlgItem(id))
            item->setVisible(output);
    }
    for (const int id : { 27695, 27693 }) {
        if (QWidget* item = GetDlgItem(id))
            item->setVisible(input);
    }
    return true;
}

void CMidiPage::TakeSelections()
{
    if (const QComboBox* combo = Combo(this, 27692))
        outputSelection_ = combo->currentIndex();
    if (const QComboBox* combo = Combo(this, 27693))
        inputSelection_ = combo->currentIndex();
}

LRESULT CMidiPage::OnWizardBack()
{
    TakeSelections();
    return 0;
}

LRESULT CMidiPage::OnWizardNext()
{
    TakeSelections();
    // Both names are emptied first, so an earlier choice does not linger when the user now picks
    // none or the product lacks that direction.
    outputName_.clear();
    inputName_.clear();
    if (ProductValue(5) != 0) {
        const int lines = static_cast<int>(outputNames_.size()) + 1;
        if (outputSelection_ > 0) {
            outputName_ = outputNames_[static_cast<size_t>(outputSelection_ - 1)];
        } else if (lines >= 2 && !(lines == 2 && hasMapper_)
            && SetupApp().MessageBoxById(26632, MB_YESNO | MB_ICONQUESTION) == IDNO) {
            return -1;
        }
    }
    if (ProductValue(4) != 0) {
        const int lines = static_cast<int>(inputNames_.size()) + 1;
        if (inputSelection_ > 0) {
            // Row 2 gives inputNames_[1], since row 0 is the line for none.
            inputName_ = inputNames_[static_cast<size_t>(inputSelection_ - 1)];
        } else if (lines >= 2 && SetupApp().MessageBoxById(26649, MB_YESNO | MB_ICONQUESTION) == IDNO) {
            return -1;
        }
    }
    return 0;
}

bool CMidiPage::OnSetActive()
{
    if (CSetupSheet* sheet = Sheet())
        sheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT, true);
    return CSetupPage::OnSetActive();
}
