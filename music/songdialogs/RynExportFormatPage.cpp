#include "music/songdialogs/RynExportFormatPage.h"

#include "framework/windows/KepBrowseFolder.h"
#include "music/exchange/RynMidiExporter.h"
#include "music/settings/RynExportSettings.h"
#include "music/songdialogs/RynAudioCodecDlg.h"
#include "music/songdialogs/SongDialogText.h"
#include "platform/ui/UiDefs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>

namespace {

constexpr uint16_t kLayouts[] = {0, 1, CRynMidiExporter::kOneFilePerTrack};
constexpr int kMsgNoCodec = 10542;

QCheckBox* Check(const CKepPropertyPage& page, int id)
{
    return qobject_cast<QCheckBox*>(page.GetDlgItem(id));
}

} // namespace

CRynExportFormatPage::CRynExportFormatPage()
    : CKepPropertyPage(kDialogId, 0)
{
}

void CRynExportFormatPage::Setup(RynExportOptions* options, int32_t defaultGain, bool hasLyrics)
{
    m_options = options;
    m_defaultGain = defaultGain;
    m_hasLyrics = hasLyrics;
}

bool CRynExportFormatPage::OnInitDialog()
{
    CKepPropertyPage::OnInitDialog();
    if (m_options == nullptr)
        return true;
    RynSetWidgetText(GetDlgItem(kFolder), m_options->folder);
    RynSetWidgetText(GetDlgItem(kFileName), m_options->fileName);
    RynSetWidgetText(GetDlgItem(kSuffix), m_options->fileSuffix);
    if (auto* layout = qobject_cast<QComboBox*>(GetDlgItem(kMidiLayout))) {
        const auto* at = std::find(std::begin(kLayouts), std::end(kLayouts), m_options->midiLayout);
        layout->setCurrentIndex(at == std::end(kLayouts) ? 1 : int(at - std::begin(kLayouts)));
    }
    Check(*this, kControlTrack)->setChecked(m_options->controlTrack);
    Check(*this, kLyricsTrack)->setChecked(m_options->lyricsTrack);
    Check(*this, kTempoEveryFile)->setChecked(m_options->exportTempo);
    if (auto* gain = qobject_cast<QSpinBox*>(GetDlgItem(kGain))) {
        gain->setRange(0, 1000);
        gain->setValue(m_options->audioGain);
        gain->setToolTip(QString::fromStdString("0: automatic (" + std::to_string(m_defaultGain) + "%)"));
    }
    return true;
}

void CRynExportFormatPage::UpdateControls()
{
    if (!HasWindow() || m_options == nullptr)
        return;
    const bool midi = m_options->type == 1;
    for (const int id : {kMidiLayout, kControlTrack, kLyricsTrack, kTempoEveryFile, kSuffix})
        GetDlgItem(id)->setEnabled(midi);
    Check(*this, kLyricsTrack)->setEnabled(midi && m_hasLyrics);
    const auto* layout = qobject_cast<QComboBox*>(GetDlgItem(kMidiLayout));
    const bool perTrack = midi && layout != nullptr && layout->currentIndex() == 2;
    GetDlgItem(kSuffix)->setEnabled(perTrack);
    Check(*this, kTempoEveryFile)->setEnabled(perTrack);
    GetDlgItem(kGain)->setEnabled(!midi);
    for (const int id : {kFormat, kSelectFormat})
        GetDlgItem(id)->setEnabled(!midi);
    ShowAudioFormat();
}

RynCodecChoice CRynExportFormatPage::AudioChoice() const
{
    if (m_options->type == 2)
        return CRynAudioCodec::PcmChoice(m_options->wavFormat);
    return {m_options->codecName, m_options->codecFormatTag, m_options->codecSampleRate, m_options->codecByteRate,
            m_options->codecChannels};
}

void CRynExportFormatPage::SetAudioChoice(const RynCodecChoice& choice)
{
    if (m_options->type == 2) {
        if (const uint32_t format = CRynAudioCodec::PcmWaveFormat(choice))
            m_options->wavFormat = uint16_t(format);
        return;
    }
    m_options->codecName = choice.name;
    m_options->codecFormatTag = choice.formatTag;
    m_options->codecSampleRate = choice.samplesPerSecond;
    m_options->codecByteRate = choice.averageBytesPerSecond;
    m_options->codecChannels = uint16_t(choice.channels);
}

void CRynExportFormatPage::ShowAudioFormat()
{
    if (m_options->type != 2 && m_options->type != 3) {
        RynSetWidgetText(GetDlgItem(kFormat), {});
        return;
    }
    if (m_codecType != m_options->type) {
        m_codecType = m_options->type;
        int count = 0;
        const uint32_t* tags = ExportCodecFormatTags(m_options->type, count);
        const uint32_t pcm = CRynAudioCodec::kTagPcm;
        const bool found = m_options->type == 2 ? m_codec.Enumerate(&pcm, 1) : m_codec.Enumerate(tags, count);
        if (!found)
            RynAsk(kMsgNoCodec, {}, kKepMbOk | kKepMbIconExclamation);
    }
    RynCodecChoice choice = AudioChoice();
    if (m_codec.ResolveChoice(choice))
        SetAudioChoice(choice);
    // The codec on one line, the type and the quality on the next.
    std::string text = m_codec.Describe(choice);
    if (const size_t first = text.find("\r\n"); first != std::string::npos) {
        text.replace(first, 2, "\n");
        if (const size_t second = text.find("\r\n", first); second != std::string::npos)
            text.replace(second, 2, ", ");
    }
    RynSetWidgetText(GetDlgItem(kFormat), text);
    GetDlgItem(kSelectFormat)->setEnabled(m_codec.GetFormatCount() > 0);
}

void CRynExportFormatPage::SelectAudioFormat()
{
    RynCodecChoice choice = AudioChoice();
    if (!m_codec.ResolveChoice(choice))
        return;
    CRynAudioCodecDlg dialog(this);
    dialog.Setup(&m_codec, choice);
    if (dialog.DoModal() != IDOK)
        return;
    dialog.GetChoice(choice);
    SetAudioChoice(choice);
    ShowAudioFormat();
}

void CRynExportFormatPage::Collect()
{
    if (!HasWindow() || m_options == nullptr)
        return;
    m_options->folder = RynWidgetText(GetDlgItem(kFolder));
    m_options->fileName = RynWidgetText(GetDlgItem(kFileName));
    m_options->fileSuffix = RynWidgetText(GetDlgItem(kSuffix));
    if (const auto* layout = qobject_cast<QComboBox*>(GetDlgItem(kMidiLayout)))
        m_options->midiLayout = kLayouts[std::clamp(layout->currentIndex(), 0, 2)];
    m_options->controlTrack = Check(*this, kControlTrack)->isChecked();
    m_options->lyricsTrack = Check(*this, kLyricsTrack)->isChecked();
    m_options->exportTempo = Check(*this, kTempoEveryFile)->isChecked();
    if (const auto* gain = qobject_cast<QSpinBox*>(GetDlgItem(kGain)))
        m_options->audioGain = gain->value();
}

bool CRynExportFormatPage::OnSetActive()
{
    UpdateControls();
    return CKepPropertyPage::OnSetActive();
}

bool CRynExportFormatPage::OnKillActive()
{
    Collect();
    return CKepPropertyPage::OnKillActive();
}

bool CRynExportFormatPage::OnWizardFinish()
{
    Collect();
    // A file needs a name and a folder to go to.
    if (m_options != nullptr && (m_options->fileName.empty() || m_options->folder.empty())) {
        GetDlgItem(m_options->folder.empty() ? kFolder : kFileName)->setFocus();
        return false;
    }
    return CKepPropertyPage::OnWizardFinish();
}

bool CRynExportFormatPage::OnCommand(int id, uint16_t code, LPARAM lParam)
{
    if (id == kBrowse) {
        std::string folder = RynWidgetText(GetDlgItem(kFolder));
        if (KepBrowseFolder(folder, "Export Folder", this))
            RynSetWidgetText(GetDlgItem(kFolder), folder);
        return true;
    }
    if (id == kSelectFormat) {
        SelectAudioFormat();
        return true;
    }
    if (id == kMidiLayout) {
        UpdateControls();
        return true;
    }
    return CKepPropertyPage::OnCommand(id, code, lParam);
}
