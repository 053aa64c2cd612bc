#pragma once
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepTempoArray.h"
#include "framework/windows/KepDialog.h"
#include "framework/windows/KepEdgeAnchor.h"
#include "music/events/RynPartRecord.h"
#include "music/recording/model/RynCapture.h"
#include "music/recording/model/RynRecordRows.h"
#include "music/recording/model/RynRecordTake.h"
#include "music/recording/model/RynRecordTiming.h"
#include "music/segment/model/SegmentEditRecords.h"
#include "music/settings/RynRecordSettings.h"
#include "music/settings/RynSegmentSettings.h"
#include "platform/gdi/KepGdiTypes.h"

#include <array>
#include <map>
#include <vector>
#include <memory>
#include <string>

class CKepButton;
class CKepMidiStream;
class CRynLinkContext;
class CRynMusicTrack;
class CRynPianoCtrl;
class CRynQwertyMap;
class CRynQwertyKeyRelay;
class CRynSegment;
class CRynSegmentCtrl;
class CKepDropComboCtrl;
class CKepDropValueCtrl;

// The cell to record and where it sits in its section.
struct RynRecordRequest {
    const CRynSegment* cell = nullptr;
    const RynPartRecord* part = nullptr;
    // The song's context of the part (its colours, picture, follower and default set-up and
    // range), handed to Part Setup as the edit dialog hands it; null: the part as found.
    const RynPartContext* partContext = nullptr;
    const CKepEventKernel* partSetting = nullptr; // note range, kit or the linked range
    const CRynLinkContext* harmony = nullptr;
    const CKepMidiMap* usedNotes = nullptr; // the notes the part plays outside the cell
    SegmentPlacement placement;
    int32_t currentBar = 0;
    uint16_t sectionId = 0;
    uint16_t trackId = 0;
    int32_t cellStart = 0;       // section tick of the cell's first bar
    int32_t cellLength = 0;      // ticks of the cell's bars
    const CKepTempoArray* tempoMap = nullptr; // the section's
    int32_t barTicks = 0;
    std::string partName;
    uint8_t partChannel = 0;
    uint32_t partImage = 0; // the part's icon, shown on Part Setup; 0: the plain setup icon
    // The display elements of the part's colour and background; 0: dark grey on white.
    uint16_t colourElement = 0;
    uint16_t backgroundElement = 0;
    uint16_t usedChannels = 0; // the channels the song's parts play on
    int32_t width = 0;  // the size the dialog had when it last closed; 0: the form's
    int32_t height = 0;
};

// Record Segment: records MIDI input (a MIDI keyboard, the computer keyboard or the piano
// shown) into one rhythm, melody or drum cell while the cell plays with count-in and
// metronome, once or looping with every pass kept. Works on copies; Update hands the new
// segment back, which the caller stores as one edit.
class CRynSegmentRecordDlg : public CKepDialog {
public:
    static constexpr int kDialogId = 8489;
    static constexpr int kSnap = 11394, kResetTempo = 11398, kTempoList = 11601, kTempoUp = 11399, kTempoDown = 11401;
    static constexpr int kControl = 11397, kKeyboard = 11568, kGoToStart = 11328, kPriorBar = 11456, kNextBar = 11458;
    static constexpr int kRecord = 11488, kRecordLoop = 11613, kPlay = 11486, kPlaySolo = 11485;
    static constexpr int kClearCapture = 11609, kStoreCapture = 11491, kRecordOptions = 11551, kKeepOriginal = 11614;
    static constexpr int kHZoomList = 11387, kZoomToWidth = 11449, kHZoomIn = 11388, kHZoomOut = 11389;
    static constexpr int kVZoomList = 11390, kZoomToHeight = 11450, kVZoomIn = 11391, kVZoomOut = 11392;
    // Event marks in the control: the cell's previous events, stored captures, the new
    // capture and notes being recorded live.
    static constexpr uint16_t kMarkPrevious = 0x100, kMarkStored = 0x200, kMarkCapture = 0x400, kMarkLive = 0x800;
    static constexpr uint16_t kMarkFlags = 0x0F00;
    static constexpr int kGridList = 11393, kMoreGrid = 11395, kLessGrid = 11396, kPartSetup = 11438;

    explicit CRynSegmentRecordDlg(QWidget* parent = nullptr);
    ~CRynSegmentRecordDlg() override;

    void SetSegment(const RynRecordRequest& request);
    // The cell as recorded: the previous events when kept, with every capture.
    std::unique_ptr<CRynSegment> GetSegment() const;
    int32_t GetCurrentBar() const { return currentBar_; }
    // Whether the bar the recording starts at was moved here; the grid's cursor follows it.
    bool IsBarChanged() const { return barChanged_; }
    bool IsBusy() const { return busy_; }
    int GetRunningCommand() const { return running_; }
    const CRynRecordTake& GetTake() const { return take_; }
    const RynRecordMaps& GetMaps() const { return maps_; }
    CRynPianoCtrl* GetPiano() const { return piano_; }
    CRynSegmentCtrl* GetControl() const { return control_; }
    // What the caller keeps after Update (the view also after Cancel).
    bool IsPartChanged() const { return partChanged_; }
    const RynPartRecord& GetPart() const { return part_; }
    bool IsViewChanged() const { return viewChanged_; }
    const RynSegmentView& GetViewSettings() const { return view_; }
    bool IsSizeChanged() const { return size_ != QSize(request_.width, request_.height); }
    QSize GetDialogSize() const { return size_; }
    // How a part's held notes follow a harmony change: 0 Continue, 1 Truncate, 2 Retrigger.
    int GetChangeMode() const { return changeMode_; }
    // The thru flags the recording asks for: notes retrigger on a harmony change.
    uint32_t GetThruFlags() const { return changeMode_ == 2 ? 0x0800u : 0u; }
    // Whether a check button (Snap To Grid, the transport, "Keep Original Events") shows on.
    bool IsButtonChecked(int id) const;

    // The channel that plays back the passes recorded so far; 128 for none.
    virtual uint8_t GetOverdubChannel() const;

    // Starts, or while busy stops, a play or a recording (one of the four transport ids).
    void StartPlayOrRecord(int command);

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // The computer keyboard plays before any control of the dialog sees the key.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Tab and Shift+Tab in the cell stay with the cell's control that has the focus.
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void done(int result) override;

    // Whether the MIDI input is the computer keyboard.
    virtual bool IsQwertyInput() const;
    // The part's setup sheet over a copy of the part record; false when it was cancelled.
    virtual bool RunPartSheet(RynPartRecord& part, const CKepMidiMap& usedNotes);

    // The sound service's side, overridden where no sound service runs: compile the cell
    // from a bar (count-in bars before it; the override segment plays instead of the cell)
    // and start it, the part sounding by the given set-up events; answers the count-in ticks,
    // or KEP_NONE when nothing started.
    virtual int32_t CompileAndStart(int bar, bool solo, bool metronome, int32_t countIn, int32_t tempoPercent,
                                    const CRynSegment& override, const CKepEventState& setup);
    // Record Loop: the cell from its first bar, compiled once for every later pass (no
    // count-in); and the start of a later pass's stream, which the dialog keeps.
    virtual bool CompileLoop(CKepMidiStream& stream, bool metronome, int32_t tempoPercent, const CRynSegment& playing,
                             const CKepEventState& setup);
    virtual bool StartLoopStream(CKepMidiStream& stream);
    virtual void CancelStream();
    virtual bool StartCapture();
    virtual void SendInput(uint32_t shortMessage);
    // The set-up events of the MIDI settings' thru.
    virtual void ReadThruSetup(CKepEventState& events) const;
    // Input plus output latency in milliseconds.
    virtual int32_t GetLatencyMs() const;
    virtual int32_t GetOutputLatencyMs() const;
    virtual void TakeInput(bool on);
    // A steady clock in milliseconds, for the notes played between two loop passes.
    virtual int64_t ClockMs() const;

private:
    void OnStreamStarted();
    void PrepareCaptureState();
    // The notes played between the last pass and this one, for this pass's capture.
    void TakeGapInput();
    void OnStreamPosition(int64_t packed);
    void OnStreamStopped(int64_t reason);
    void EndPass(bool ranToEnd);
    // The next loop pass: the cell with what was recorded so far played back; false when it
    // could not start.
    bool StartNextLoopPass();
    // Stops what runs at the user's word.
    void StopRunning();
    void FreeLoop();
    // What a capture is converted against: timing, start, maps and loop playback.
    RynCaptureSetup MakeCaptureSetup(bool stopped) const;
    void OnLiveInput(uint32_t message, const uint16_t* masks);
    void OnCaptureDelivered(uint64_t first, const void* captured);
    void RefreshMaps();
    void UpdatePiano();
    void UpdateKeyMarks();
    // The colour of the keyboard's held keys and of the options' key map.
    KepColor KeyColour() const;
    // reset: the rows are built again (a new part set-up); else the events change in place.
    void ShowSegment(bool reset = false);
    // What the control shows: previous events (marked), stored and new captures, live notes.
    std::unique_ptr<CRynSegment> BuildShownSegment() const;
    // Live notes, drawn while a recording runs until the pass's capture replaces them.
    void RecordNote(uint8_t row, bool down, uint8_t velocity, uint8_t key);
    void ExtendLiveNotes(int32_t tick);
    // Ends, at the cell tick, the live notes whose keys no longer record into their rows.
    void ReleaseMissingNotes(const CKepMidiMap& keyMap, int32_t tick);
    void ClearLiveNotes();
    bool HasLiveNotes() const;
    int32_t PlayTickInCell() const;
    void ShowHeldRows(const uint16_t* masks);
    void UpdateControls();
    void SetTempoStep(int step);
    void MoveBar(int bar);
    bool ForwardKey(QKeyEvent* event, bool down);
    void OnRecordOptions();
    void OnPartSetup();
    void SetupViewControls();
    // Puts the program's drop list in place of the form's item.
    CKepDropComboCtrl* PlaceList(CKepDropComboCtrl* list, int id);
    void SetupButtons();
    void SetButtonCheck(int id, bool checked);
    void ShowView();
    void ViewEdited();
    void StepZoom(bool horizontal, int steps);
    bool RunViewControl(int id);
    void RecordAnchors();
    // Maps for the harmony in force at a cell tick (the start offset when none is given).
    void RebuildMapsAt(int32_t cellTick);
    void ApplyThru();
    // The harmony item under the play position changed: the maps follow it.
    void OnPositionHarmony(const RynRecordPosition& position);
    int HarmonyItemAt(const RynRecordPosition& position) const;
    uint16_t HarmonyMaskAt(int32_t cellTick) const;
    // The pitch classes of the harmony under a melody cell's tick, whatever the options say.
    uint16_t HarmonyPitchClassesAt(int32_t cellTick) const;
    const std::vector<uint8_t>* VoicingAt(int32_t cellTick) const;
    int32_t StartOffsetOfCurrentBar() const;
    CRynRecordTiming MakeTiming() const;
    int32_t BarStart(int32_t bar) const;

    RynRecordRequest request_;
    struct LiveNote {
        int32_t start = KEP_NONE; // cell tick; KEP_NONE: the row holds nothing
        int32_t end = KEP_NONE;
        uint8_t velocity = 0;
        uint8_t key = 128;
        uint8_t row = 0;
    };
    std::array<LiveNote, 128> held_{};
    std::vector<LiveNote> finished_;
    RynPartRecord part_;
    bool hasPartContext_ = false;
    RynPartContext partContext_; // its part pointer unused: the sheet edits a copy of part_
    bool partChanged_ = false;
    bool keepAllowed_ = true;
    bool viewChanged_ = false;
    int changeMode_ = 0;
    int harmonyItem_ = KEP_NONE;
    mutable std::vector<uint8_t> voicing_;
    CKepDropValueCtrl* hzoom_ = nullptr;
    CKepDropValueCtrl* vzoom_ = nullptr;
    CKepDropComboCtrl* grid_ = nullptr;
    std::map<int, CKepButton*> buttons_;
    using Anchor = KepEdgeAnchor;
    std::map<int, Anchor> anchors_;
    QSize initialSize_;
    QSize size_;
    bool updatingView_ = false;
    std::unique_ptr<CRynSegment> cell_;
    CRynRecordSettings settings_;
    CRynRecordTake take_;
    RynRecordMaps maps_;
    std::unique_ptr<CRynQwertyMap> qwerty_;
    std::unique_ptr<CRynQwertyKeyRelay> keys_; // made at the first key
    CRynSegmentCtrl* control_ = nullptr;
    CRynPianoCtrl* piano_;
    CKepDropComboCtrl* tempoList_ = nullptr;
    int32_t currentBar_ = 0;
    bool barChanged_ = false;
    bool keepOriginal_ = false;
    RynSegmentView view_;
    uint16_t inputChannels_ = 0xFFFF;
    bool recordingThru_ = true;
    bool listening_ = false;

    // The running command.
    int running_ = 0;
    bool busy_ = false;
    int passes_ = 0;
    int capturePass_ = 1;
    int32_t tempoPercent_ = 100;
    int32_t leadInOffset_ = 0;
    int32_t startOffset_ = 0;
    bool capturePending_ = false;
    bool endWaiting_ = false;
    // The user stopped: a loop pass whose end is still on its way starts no other.
    bool stopAsked_ = false;
    RynRecordPosition lastPosition_;
    // Record Loop: the cell compiled for repetition, the notes recorded so far in the pitches
    // they sound at (played back in later passes) and the stream of the running later pass.
    std::unique_ptr<CKepMidiStream> loopStream_;
    std::unique_ptr<CRynMusicTrack> loopCapture_;
    std::unique_ptr<CKepMidiStream> passStream_;
    // Between two loop passes no capture runs: the notes played then, with the clock time
    // they came at, are given to the next pass's capture as played just before it began.
    bool betweenPasses_ = false;
    std::vector<std::pair<int64_t, uint32_t>> gapInput_;
    std::vector<RynCapturedMessage> gapCapture_;
    CKepEventState captureState_;
    CKepEventState savedThruSetup_;
};
