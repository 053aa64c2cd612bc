/*
 * Renders a song to an audio file in stages that run on timers, so the dialog keeps responding.
 * Setup has to run before the dialog opens: it builds the MIDI stream, the length and the capture
 * format that OnInitDialog needs to start the render job. OnTimer polls the job, and OnRendered
 * then pads, mixes down and levels the samples. They go straight to the file writer or, for export
 * type 3, through the codec first and then to the writer. Failures after the render has started
 * end in Fail, which stops the running stage and cancels the dialog.
 */
#include "music/songdialogs/RynRenderWaveDlg.h"

#include "common/VrxFormat.h"
#include "common/VrxTrace.h"
#include "common/VrxTraceScope.h"
#include "framework/controls/KepLevelMeter.h"
#include "framework/controls/KepPositionCtrl.h"
#include "framework/devices/KepWaveFormat.h"
#include "framework/document/KepDocHost.h"
#include "framework/drawing/KepThemeXP.h"
#include "framework/foundation/KepMidiStream.h"
#include "framework/foundation/KepTempoArray.h"
#include "music/document/RynSongDialogs.h"
#include "music/songdialogs/RynPartPageSupport.h"
#include "music/songdialogs/SongDialogText.h"
#include "music/songexport/RynAudioFileWriter.h"
#include "music/songexport/RynRecordingGain.h"
#include "platform/core/Cp1252.h"
#include "platform/gdi/KepLogFontOf.h"
#include "platform/gdi/KepPainterDC.h"
#include "platform/gdi/KepSysColors.h"
#include "platform/resources/KepResources.h"
#include "platform/ui/UiDefs.h"
#include "platform/midi/SoftSynth.h"
#include "platform/ui/VrxApp.h"
#include "platform/vrmulti/VrmRenderJob.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <filesystem>

namespace {

constexpr uint16_t kFileId = 2223;
constexpr int kTimeFormat = 10344;
constexpr int kMsgCannotWrite = 6233;
constexpr int kMsgNoSoundFont = 6269;
constexpr int kMsgMaximumGain = 10396;
constexpr int kMsgSilence = 10489;
constexpr int kStatusCompressing = 10541;
constexpr int kMsgCompressFailed = 10543;
constexpr int kStatusWriting = 10588;
// Timers: 2 render progress, 4 compression, 5 writing.
constexpr int kTimerRender = 2;
constexpr int kRingOutMs = 5000;
constexpr int kQuietMs = 200;
constexpr int kTimerCompress = 4;
constexpr int kTimerWrite = 5;

int Ask(int stringId, const std::vector<KepMessageField>& fields, unsigned style)
{
    CVrxTraceScope trace(kFileId, 9);
    return RynAsk(stringId, fields, style);
}

} // namespace

CRynRenderWaveDlg::CRynRenderWaveDlg(QWidget* parent)
    : CKepDialog(kDialogId, parent)
{
}

// Covers a dialog destroyed without OnCancel. After OnCancel, StopAll simply finds the job and the
// writer already reset.
CRynRenderWaveDlg::~CRynRenderWaveDlg()
{
    CVrxTraceScope trace(kFileId, 10);
    StopAll();
}

void CRynRenderWaveDlg::Setup(const std::vector<CKepMidiTrack>& tracks, const RynRenderRequest& request,
                              const RynExportOptions& options, const std::string& soundFont)
{
    CVrxTraceScope trace(kFileId, 1);
    m_options = options;
    m_soundFont = soundFont;
    m_monitorGain = request.monitorGain;
    m_path = DefaultExportPath(options);
    // Type 3 is the compressed export. Its codecs are listed here because OnRendered later opens
    // the chosen one on the finished recording.
    if (options.type == 3) {
        int count = 0;
        const uint32_t* tags = ExportCodecFormatTags(options.type, count);
        m_codec.Enumerate(tags, count);
        // Rendered at the format the encoder takes.
        m_captureFormat = CRynAudioCodec::GetSourceFormat();
        m_id3Tag = request.id3Tag;
    } else {
        m_codec.Clear();
        m_captureFormat = options.wavFormat;
    }
    m_stream = std::make_unique<CKepMidiStream>();
    // A long song takes a moment to build: the wait cursor shows meanwhile.
    CKepDocHost* host = KepGetDocHost();
    if (host)
        host->BeginWaitCursor();
    // Without tracks, resolution or tempo nothing is built, and OnInitDialog closes the dialog
    // when it finds the stream's buffer empty.
    if (!tracks.empty() && request.ticksPerQuarter > 0 && request.tempo > 0)
        m_stream->BuildFromTracks(int(tracks.size()), tracks.data(), request.tempo, request.masterVolume,
                                  request.reverb, request.ticksPerQuarter, 0, request.endTick, false, 5);
    if (host)
        host->EndWaitCursor();
    // The length follows the song's tempo changes, which travel in its first track.
    CKepTempoArray tempi;
    if (request.ticksPerQuarter > 0 && request.tempo > 0) {
        // The tempo counts tenths of a beat per minute: 1200 gives 600000000 / 1200 = 500000
        // microseconds per quarter, which is 120 beats per minute. The check above also keeps a
        // tempo of 0 out of the division.
        tempi.Init(request.ticksPerQuarter, int32_t(600000000 / request.tempo));
        if (!tracks.empty())
            tracks.front().CollectTempos(tempi);
        tempi.Finish(request.endTick);
        m_duration = tempi.TickToMs(request.endTick);
    }
}

bool CRynRenderWaveDlg::OnInitDialog()
{
    CVrxTraceScope trace(kFileId, 2);
    CKepDialog::OnInitDialog();
    QString caption = windowTitle();
    caption.replace(QStringLiteral("%s"), QString::fromStdString(Cp1252ToUtf8(ExportTypeName(m_options.type))));
    setWindowTitle(caption);
    // The item lends its rectangle and is then deleted, as paintEvent draws the path there itself.
    if (QWidget* item = GetDlgItem(kPath)) {
        m_pathRect = item->geometry();
        delete item;
    }
    m_left = new CKepLevelMeter(this);
    m_right = new CKepLevelMeter(this);
    m_left->CreateFromItem("L", this, kLeftMeter);
    m_right->CreateFromItem("R", this, kRightMeter);
    const KepColor shadow = KepGetSysColor(COLOR_3DDKSHADOW);
    m_left->SetScale(100, shadow);
    m_right->SetScale(100, shadow);
    const KepLogFont font = KepLogFontOf(VrxGetAppFont(true, true));
    m_elapsedDisplay = new CKepPositionCtrl(0, this);
    m_totalDisplay = new CKepPositionCtrl(0, this);
    m_elapsedDisplay->CreateFromItem(this, kElapsed);
    m_totalDisplay->CreateFromItem(this, kTotal);
    m_elapsedDisplay->SetColors(0x000000, 0xFFFFFF);
    const QColor face = palette().color(QPalette::Button);
    // The total and the output path take the text colour of the first display element.
    m_totalDisplay->SetColors(rynpart::DisplayColor(101, 0x800000), KepColor(face.red() | face.green() << 8 | face.blue() << 16));
    m_elapsedDisplay->SetTextFont(font);
    m_totalDisplay->SetTextFont(font);
    // The bar counts tenths of a second, so 185000 ms make 1850 steps. The minimum of 1 avoids a
    // range of 0 to 0, which Qt shows as a busy indicator.
    if (auto* progress = qobject_cast<QProgressBar*>(GetDlgItem(kProgress)))
        progress->setRange(0, std::max(m_duration / 100, 1));
    ShowTime(true, m_duration);
    ShowTime(false, 0);
    // The refusals from here on end the dialog and return before the render timer is set, so no
    // tick follows them.
    if (m_captureFormat == 0 || !KepIsWaveFormat(m_captureFormat)) {
        AssertFail(680);
        EndDialog(IDCANCEL);
        return true;
    }
    if (m_stream == nullptr || m_stream->GetBufferSize() == 0) {
        EndDialog(IDCANCEL);
        return true;
    }
    // A SoundFont that cannot be read would render silence: the user learns which file it is.
    const std::string soundFont = m_soundFont.empty() ? SoftSynth::DefaultSoundFont() : m_soundFont;
    if (!SoftSynth::IsSoundFontFile(soundFont)) {
        Ask(kMsgNoSoundFont, {soundFont}, kKepMbOk | kKepMbIconExclamation);
        EndDialog(IDCANCEL);
        return true;
    }
    VrmStreamJob job;
    job.ticksPerQuarter = m_stream->GetTicksPerQuarter();
    job.tempo = m_stream->GetTempo();
    job.masterVolume = m_stream->GetMasterVolume();
    job.reverb = m_stream->GetReverb();
    // The buffer size is in bytes and an element takes four, so 4000 bytes are 1000 elements.
    job.first.assign(m_stream->GetBuffer(), m_stream->GetBuffer() + m_stream->GetBufferSize() / 4);
    job.callerValue = m_stream->GetUserValue();
    // Rendered at the capture format's rate, which OnTimer and OnRendered also use to turn frames
    // into time and back.
    m_job = std::make_unique<VrmRenderJob>(m_soundFont, KepWaveRate(m_captureFormat));
    // The last notes ring out: the render goes on after the song's end until their sound has
    // died away, at most as long as the recording has room for after the song.
    if (!m_job->Start(std::move(job), kRingOutMs, kQuietMs)) {
        EndDialog(IDCANCEL);
        return true;
    }
    SetTimer(kTimerRender, 50);
    return true;
}

void CRynRenderWaveDlg::OnCancel()
{
    CVrxTraceScope trace(kFileId, 3);
    StopAll();
    CKepDialog::OnCancel();
}

void CRynRenderWaveDlg::ShowTime(bool total, int32_t ms)
{
    CVrxTraceScope trace(kFileId, 11);
    // Minutes, seconds and hundredths: 83456 ms gives 1, 23 and 45.
    const std::string text = VrxFormatText(KepLoadString(kTimeFormat), {ms / 60000, ms % 60000 / 1000, ms % 1000 / 10});
    if (total) {
        if (m_totalDisplay)
            m_totalDisplay->SetText(text);
        return;
    }
    if (m_elapsedDisplay)
        m_elapsedDisplay->SetText(text);
    // QProgressBar ignores a value beyond its range, so the value is limited to let the bar reach
    // its end.
    if (auto* progress = qobject_cast<QProgressBar*>(GetDlgItem(kProgress)))
        progress->setValue(std::min(ms / 100, progress->maximum()));
}

// Turns a 16-bit peak into 0 to 100. A peak of 16384 is 50 at a gain of 100 and 75 at a gain of
// 150. An options gain of 0 counts as not set, and the monitor gain applies instead. The product
// is taken in 64 bits so that a high gain does not overflow before the clamp.
int32_t CRynRenderWaveDlg::MeterLevel(int32_t peak, int32_t optionsGain, int32_t monitorGain)
{
    CVrxTraceScope trace(kFileId, 8);
    const int32_t gain = optionsGain != 0 ? optionsGain : monitorGain;
    return std::clamp(int32_t(int64_t(peak) * 100 / 32768 * gain / 100), 0, 100);
}

void CRynRenderWaveDlg::SetStatus(int stringId)
{
    CVrxTraceScope trace(kFileId, 12);
    SetDlgItemText(kStatus, KepLoadString(uint32_t(stringId)));
}

void CRynRenderWaveDlg::OnTimer(int id)
{
    CVrxTraceScope trace(kFileId, 4);
    // The job is tested too, so a tick that comes after the job has been reset does nothing.
    if (id == kTimerRender && m_job) {
        const VrmRenderJob::Progress progress = m_job->Poll();
        const int32_t rate = KepWaveRate(m_captureFormat);
        // At a rate of 44100, 88200 frames are 2000 ms. While the last notes ring out the frames
        // run past the song, so the display is held at its length.
        ShowTime(false, std::min<int32_t>(m_duration, int32_t(progress.frames * 1000 / rate)));
        m_left->SetLevel(MeterLevel(progress.peakLeft, m_options.audioGain, m_monitorGain));
        m_right->SetLevel(MeterLevel(progress.peakRight, m_options.audioGain, m_monitorGain));
        if (!progress.done)
            return;
        // The timer ends before the next stage begins, which sets a timer of its own.
        KillTimer(kTimerRender);
        m_left->SetLevel(0);
        m_right->SetLevel(0);
        ShowTime(false, m_duration);
        if (!progress.ok) {
            Fail();
            return;
        }
        OnRendered();
        return;
    }
    if (id == kTimerCompress) {
        // Killed while the step runs, so no further tick comes in during the conversion or while a
        // message box is open. It is set again as long as work remains.
        KillTimer(kTimerCompress);
        int percent = 0;
        // False means there is more to convert. True means the codec has ended, and then a percent
        // of 0 tells a failure from a finished conversion.
        if (!m_codec.Convert(15, percent)) {
            SetTimer(kTimerCompress, 30);
            ShowTime(false, int32_t(int64_t(m_duration) * percent / 100));
            return;
        }
        if (percent > 0) {
            WriteCompressed();
            return;
        }
        Ask(kMsgCompressFailed, {}, kKepMbOk | kKepMbIconExclamation);
        Fail();
        return;
    }
    if (id == kTimerWrite && m_writer) {
        KillTimer(kTimerWrite);
        int percent = 0;
        if (!WriteStep(percent)) {
            SetTimer(kTimerWrite, 30);
            ShowTime(false, int32_t(int64_t(m_duration) * percent / 100));
            return;
        }
        // The file counts as written once Close has succeeded too; a failure there is reported
        // like a failed step.
        if (percent > 0 && m_writer->Close()) {
            // The writer goes before the samples, since an uncompressed export opened it on this
            // recording.
            m_writer.reset();
            m_recording.clear();
            EndDialog(IDOK);
            return;
        }
        m_writer->Abort();
        Ask(kMsgCannotWrite, {FileNameToCp1252(m_path)}, kKepMbOk | kKepMbIconExclamation);
        Fail();
    }
}

void CRynRenderWaveDlg::OnRendered()
{
    CVrxTraceScope trace(kFileId, 5);
    CKepDocHost* host = KepGetDocHost();
    if (host)
        host->BeginWaitCursor();
    m_recording = m_job->TakeSamples();
    m_job.reset();
    // The song's length at least, with the sound that rings on after its end.
    const int channels = KepWaveChannels(m_captureFormat);
    // The samples are stereo pairs, hence the division by 2. A 10 second song at 44100 gets at
    // least 441000 frames: a shorter recording is filled up with silence, and a longer one keeps
    // its ringing end.
    const size_t frames =
        std::max(size_t(int64_t(m_duration) * KepWaveRate(m_captureFormat) / 1000), m_recording.size() / 2);
    m_recording.resize(frames * 2, 0);
    if (channels == 1) {
        // Mixes to mono in place. Frame i is read from 2 * i and 2 * i + 1, which are not before
        // i, so no sample is overwritten before it is read. The sum is taken in 32 bits because
        // two 16-bit samples can exceed their own range.
        for (size_t i = 0; i < frames; ++i)
            m_recording[i] = int16_t((int32_t(m_recording[2 * i]) + m_recording[2 * i + 1]) / 2);
        m_recording.resize(frames);
    }
    // Levelled after the mix, so the gain is measured on the samples that are written or
    // compressed.
    m_appliedGain = Normalize();
    if (host)
        host->EndWaitCursor();
    if (m_appliedGain < 0) {
        Ask(kMsgSilence, {}, kKepMbOk | kKepMbIconExclamation);
        Fail();
        return;
    }
    // Uncompressed types open the file at once and write it in timer steps; type 3 has to be
    // compressed before there is anything to write.
    if (m_options.type != 3) {
        m_writer = std::make_unique<CRynAudioFileWriter>();
        if (!m_writer->OpenWave(m_path, m_recording, KepWaveRate(m_captureFormat), channels,
                                KepWaveBits(m_captureFormat))) {
            OpenOutputFailed();
            return;
        }
        SetStatus(kStatusWriting);
        ShowTime(false, 0);
        SetTimer(kTimerWrite, 30);
        return;
    }
    SetStatus(kStatusCompressing);
    ShowTime(false, 0);
    RynCodecChoice choice{m_options.codecName, m_options.codecFormatTag, m_options.codecSampleRate,
                          m_options.codecByteRate, m_options.codecChannels};
    if (!m_codec.Open(m_recording, choice)) {
        Ask(kMsgCompressFailed, {}, kKepMbOk | kKepMbIconExclamation);
        Fail();
        return;
    }
    SetTimer(kTimerCompress, 30);
}

// Brings the recording to 95 % of full scale (90 % for MP3), or to the options' gain when the
// user keeps it; -1 for a silent recording.
int32_t CRynRenderWaveDlg::Normalize()
{
    CVrxTraceScope trace(kFileId, 16);
    // One recording, levelled once: a second pass would level it again.
    if (m_normalized) {
        AssertFail(323);
        return -1;
    }
    // Set before the work, because the question below can keep a message box open during it.
    m_normalized = true;
    // The target is in millionths of full scale, so 950000 is the 95 %. The function calls back
    // with the highest gain it found, and the user's Yes is returned to it as true.
    return RynNormalizeCapture(m_recording, KepWaveBits(m_captureFormat), m_options.type == 3 ? 900000 : 950000,
                               m_options.audioGain, [](int32_t maximum) {
                                   return Ask(kMsgMaximumGain, {std::to_string(maximum)},
                                              kKepMbYesNo | kKepMbIconQuestion) == kKepIdYes;
                               });
}

// One portion of the output file; true when the file is written or writing failed
// (percent 0).
bool CRynRenderWaveDlg::WriteStep(int& percent)
{
    CVrxTraceScope trace(kFileId, 17);
    return m_writer->Step(percent);
}

void CRynRenderWaveDlg::WriteCompressed()
{
    CVrxTraceScope trace(kFileId, 6);
    const std::vector<uint8_t>* output = m_codec.GetOutput();
    // Nothing came out of the codec: nothing to write and nothing to say about a file.
    if (output == nullptr || output->empty()) {
        Fail();
        return;
    }
    m_writer = std::make_unique<CRynAudioFileWriter>();
    // The codec stays open here, because the writer works on the output that belongs to it;
    // StopAll closes it later.
    if (!m_writer->OpenBytes(m_path, *output, m_id3Tag)) {
        OpenOutputFailed();
        return;
    }
    SetStatus(kStatusWriting);
    ShowTime(false, 0);
    SetTimer(kTimerWrite, 30);
}

bool CRynRenderWaveDlg::OpenOutputFailed()
{
    CVrxTraceScope trace(kFileId, 13);
    // Dropped before Fail, so StopAll finds no writer and does not abort a file that could not be
    // opened.
    m_writer.reset();
    Ask(kMsgCannotWrite, {FileNameToCp1252(m_path)}, kKepMbOk | kKepMbIconExclamation);
    Fail();
    return false;
}

// Shows no message itself; callers that have something to tell the user do so first.
void CRynRenderWaveDlg::Fail()
{
    CVrxTraceScope trace(kFileId, 14);
    StopAll();
    EndDialog(IDCANCEL);
}

// Can run more than once, as OnCancel, Fail and the destructor each call it. The timers go first,
// so no tick reaches a stage that is being taken down.
void CRynRenderWaveDlg::StopAll()
{
    CVrxTraceScope trace(kFileId, 7);
    for (const int id : {kTimerRender, kTimerCompress, kTimerWrite})
        KillTimer(id);
    if (m_job)
        m_job->Cancel();
    m_job.reset();
    // An unfinished file is aborted. After a successful export OnTimer has already reset the
    // writer, so the finished file is left alone when the destructor comes here.
    if (m_writer)
        m_writer->Abort();
    m_writer.reset();
    m_codec.Close();
}

void CRynRenderWaveDlg::paintEvent(QPaintEvent* event)
{
    CVrxTraceScope trace(kFileId, 15);
    CKepDialog::paintEvent(event);
    // Stays empty when the dialog has no path item; the time displays then get no frames either.
    if (m_pathRect.isEmpty())
        return;
    QPainter painter(this);
    {
        // Kept in its own block, so this drawing context is gone before the painter is used
        // directly for the text.
        KepPainterDC dc(painter);
        const CKepThemeXP theme;
        theme.DrawEditFramesAroundItems(dc, 0, this, {kElapsed}, 1);
        theme.DrawPanelFramesAroundItems(dc, 0, this, {kTotal}, 1, 1);
        const QRect& p = m_pathRect;
        // QRect::right() is the last column inside: with left 10 and width 100 it is 109. Adding 2
        // gives 111, an end just past column 110, which matches the one-pixel margin that starts
        // at 9.
        theme.DrawPanelFrames(dc, 0, this, {KepRect {p.left() - 1, p.top() - 1, p.right() + 2, p.bottom() + 2}}, 0, 0);
    }
    QFont font = VrxGetAppFont(false, true);
    painter.setFont(font);
    const KepColor text = rynpart::DisplayColor(101, 0x800000);
    // Red is in the low byte, so the fallback 0x800000 is a dark blue with red 0, green 0 and blue
    // 128.
    painter.setPen(QColor(text & 0xFF, (text >> 8) & 0xFF, (text >> 16) & 0xFF));
    const QString path = QStringLiteral(" %1 ").arg(QString::fromStdString(Cp1252ToUtf8(FileNameToCp1252(m_path))));
    // Shortened in the middle, so the start of the path and the file name stay readable.
    const QString shown = QFontMetrics(font).elidedText(path, Qt::ElideMiddle, m_pathRect.width());
    painter.drawText(m_pathRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}
