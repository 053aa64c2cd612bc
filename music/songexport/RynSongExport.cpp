#include "music/songexport/RynSongExport.h"

#include "common/VrxFormat.h"
#include "common/VrxTraceScope.h"
#include "common/VrxUtility.h"
#include "framework/document/KepDocHost.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepMidiTrack.h"
#include "music/compiler/RynSectionCompiler.h"
#include "music/compiler/RynSoundServices.h"
#include "music/document/RynCreditSettings.h"
#include "music/document/RynSectionArray.h"
#include "music/document/RynSong.h"
#include "music/document/RynSongDialogs.h"
#include "music/exchange/RynMidiExporter.h"
#include "music/settings/RynConfigManager.h"
#include "music/settings/RynExportSettings.h"
#include "music/settings/RynMidiSettings.h"
#include "music/song/RynSection.h"
#include "music/song/RynSongSettings.h"
#include "platform/core/Cp1252.h"
#include "platform/resources/KepResources.h"

#include <climits>

namespace {

constexpr uint16_t kFileId = 2072;
constexpr int kItemChannelConflicts = 235;
constexpr int kMsgAudioExported = 10398;
constexpr std::string_view kBullet = "\x95 "; // Windows-1252, like every text shown

int Show(const std::string& text, unsigned style)
{
    CVrxTraceScope trace(kFileId, 2);
    CKepDocHost* host = KepGetDocHost();
    return host ? host->ShowMessage(0, {text}, style) : kKepIdCancel;
}

// The monitor gain of the output device selected now: the user may pick another one at any time.
int32_t MonitorGain(const RynExportEnvironment& environment)
{
    CVrxTraceScope trace(kFileId, 5);
    return environment.midi != nullptr ? environment.midi->GetMonitorGain() : environment.monitorGain;
}

// The options stored for the song's file, or new ones for it.
RynExportOptions OptionsFor(const CRynSong& song, const RynExportEnvironment& environment)
{
    CVrxTraceScope trace(kFileId, 3);
    const std::string& path = song.GetPath();
    if (environment.exportSettings != nullptr && !path.empty()) {
        if (const RynExportOptions* stored = environment.exportSettings->Find(path))
            return *stored;
    }
    const CRynSongSettings& settings = song.GetSongSettings();
    RynExportOptions options;
    // The options name files as the file system spells them: the song's title without a file
    // of its own is the program's text, its file name is already the file system's.
    const std::string name = path.empty() ? Cp1252ToUtf8(song.GetDefaultFileName()) : VrxPathFileName(path);
    // The song's count-in is for playing along; an exported song starts on its first bar
    // unless the user asks for a count-off on the content page.
    InitExportOptions(options, name, environment.exportFolder, MonitorGain(environment), 0, settings.metronome);
    // A title has no extension to take off: "Vol. 2 Ballads" stays whole.
    if (path.empty())
        options.fileName = name;
    if (options.folder.empty()) {
        options.folder = path.empty() ? environment.programFolder : VrxPathFolder(path);
        while (options.folder.size() > 1 && options.folder.back() == '/')
            options.folder.pop_back();
    }
    return options;
}

const RynExportEnvironment* g_environment = nullptr;

} // namespace

void CRynSongExport::Install(const RynExportEnvironment* environment)
{
    CVrxTraceScope trace(kFileId, 4);
    g_environment = environment;
    if (environment == nullptr) {
        CRynSong::SetSongExporter(nullptr);
        return;
    }
    CRynSong::SetSongExporter([](CRynSong& song, uint16_t sectionId, int32_t firstBar, int32_t lastBar) {
        if (g_environment != nullptr)
            Run(song, *g_environment, sectionId, firstBar, lastBar);
    });
}

void CRynSongExport::Run(CRynSong& song, const RynExportEnvironment& environment, uint16_t sectionId,
                         int32_t firstBar, int32_t lastBar)
{
    CVrxTraceScope trace(kFileId, 1);
    CRynSongDialogs* dialogs = CRynSong::GetDialogs();
    CKepDocHost* host = KepGetDocHost();
    if (!dialogs || !host || !environment.sound)
        return;
    CRynSectionArray& sections = song.GetSections();
    const CRynSection* section = sections.FindSection(sectionId);
    if (section == nullptr && sections.GetCount() > 0)
        section = sections.GetAt(0);
    if (section == nullptr)
        return;
    const CRynSongSettings& settings = song.GetSongSettings();
    RynExportOptions options = OptionsFor(song, environment);
    int32_t first = firstBar == INT32_MIN ? 0 : firstBar;
    int32_t last = lastBar == INT32_MIN ? section->GetBarCount() - 1 : lastBar;
    // The wizard's span is the one exported.
    if (!dialogs->ExportSong(options, *section, first, last, MonitorGain(environment)))
        return;
    if (!song.GetPath().empty()) {
        if (environment.store != nullptr)
            environment.store->SetExportOptions(song.GetPath(), options);
        else if (environment.exportSettings != nullptr)
            environment.exportSettings->Store(song.GetPath(), options);
    }

    const std::unique_ptr<CRynSectionCompiler> compiler = environment.sound->MakeCompiler(settings, *section);
    if (compiler->HasChannelConflict(0, 128)
        && host->ConfirmOption(kItemChannelConflicts, kKepMbYesNo | kKepMbIconQuestion, kKepIdYes) != kKepIdYes)
        return;
    std::vector<std::string> names;
    int32_t endTick = 0;
    // A long song takes a while to compile: the wait cursor shows meanwhile.
    host->BeginWaitCursor();
    std::vector<CKepMidiTrack> tracks = compiler->CompileExport(names, endTick, options, first, last, options.transpose);
    host->EndWaitCursor();
    if (tracks.empty())
        return;
    const CRynCreditSettings& credits = song.GetCredits();
    std::vector<CKepEventKernel> lines(size_t(credits.GetLineCount()));
    for (size_t i = 0; i < lines.size(); ++i)
        credits.MakeCreditEvent(int(i), lines[i]);
    CRynMidiExporter exporter;
    exporter.Prepare(tracks, lines);

    if (options.type == 1) {
        if (!exporter.Write(tracks, names, endTick, settings.resolution, options))
            Show(exporter.GetErrorText(), kKepMbOk | kKepMbIconExclamation);
        else
            Show(exporter.GetSuccessText(options), kKepMbOk | kKepMbIconInformation);
        return;
    }
    // Every track goes to the render, the first too: its tempo changes set the pace.
    RynRenderRequest request;
    request.tempo = uint16_t(settings.GetTempo());
    request.masterVolume = settings.GetVolume();
    request.reverb = uint16_t(settings.songReverb);
    request.ticksPerQuarter = settings.resolution;
    request.endTick = endTick;
    request.monitorGain = MonitorGain(environment);
    credits.MakeId3Tag(request.id3Tag, FileNameToCp1252(options.fileName));
    int32_t gain = options.audioGain;
    if (!dialogs->RenderAudio(tracks, request, options, gain))
        return;
    const std::string path = DefaultExportPath(options);
    std::string line(kBullet);
    line += FileNameToCp1252(VrxPathFileName(path));
    host->ShowMessage(kMsgAudioExported, {FileNameToCp1252(VrxPathFolder(path)), line, std::to_string(gain)},
                      kKepMbOk | kKepMbIconInformation);
}
