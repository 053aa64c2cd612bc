#pragma once
#include "framework/controls/KepToolBoxCtrl.h"
#include "framework/foundation/KepEventKernel.h"
#include "framework/foundation/KepEventState.h"
#include "framework/foundation/KepMidiMap.h"
#include "framework/windows/KepDialog.h"
#include "framework/windows/KepEdgeAnchor.h"
#include "music/events/RynPartRecord.h"
#include "music/segment/model/SegmentEditRecords.h"

#include <QFont>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CKepButton;
class CKepToolComboCtrl;
class CRynLinkContext;
class CRynSegment;
class CRynSegmentCtrl;
class CKepDropComboCtrl;
class CKepDropValueCtrl;

// The Edit Segment dialog: one cell of a rhythm, melody, drum or lyric track in the segment
// editor, with the view controls, repeat and autostyle, its own undo and bar navigation.
// It never changes the song: the caller reads the edited segment, the view record, the
// tool defaults, the bar and the size afterwards and applies them as one step of its own.
class CRynSegmentEditDlg : public CKepDialog {
public:
    static constexpr int kTemplateId = 8465;
    static constexpr int kEditorItem = 11397;

    explicit CRynSegmentEditDlg(QWidget* parent = nullptr);
    ~CRynSegmentEditDlg() override;

    // Called once before DoModal. The part record is copied; the rest must outlive the dialog.
    void SetSegment(const CRynSegment* segment, const RynPartRecord& part, const CKepEventKernel* rangeSetting,
                    const SegmentPlacement& placement, const CRynLinkContext* harmony, int32_t width,
                    int32_t height, int32_t currentBar, const SegmentViewSettings& view,
                    const CKepEventKernel* toolDefaults, bool clipboardKeys);

    // What Part Setup starts from: the song's part context (its part pointer is not used; the
    // sheet edits the dialog's copy) and the notes the track uses outside the cell.
    void SetPartContext(const RynPartContext& context, const CKepMidiMap* usedNotes);

    const CRynSegment* GetSegment() const;
    const CRynSegment* GetBlankSegment() const { return blank_.get(); }
    bool IsPartChanged() const { return partChanged_; }
    const RynPartRecord& GetPart() const { return part_; }
    bool IsViewChanged() const { return viewChanged_; }
    const SegmentViewSettings& GetViewSettings() const { return view_; }
    bool IsDefaultsChanged() const { return defaultsChanged_; }
    const CKepEventKernel* GetEventDefaults() const { return hasDefaults_ ? &defaults_ : nullptr; }
    bool IsBarChanged() const { return barChanged_; }
    int32_t GetCurrentBar() const { return currentBar_; }
    bool IsSizeChanged() const { return size_ != requested_; }
    QSize GetDialogSize() const { return size_; }

    CRynSegmentCtrl* GetEditor() const { return editor_; }
    CKepToolComboCtrl* GetToolBox() const { return toolBox_; }
    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    void UndoRedo(bool undo);
    // The view controls, for a test or a command: runs the control's action.
    void RunControl(int id);
    // Plays the cell with the edited segment in its place; a second press stops.
    void Play(bool barOnly, bool solo);
    void OnPartSetup();
    bool IsPlaying() const { return playing_; }
    int GetPlayingCommand() const { return playingCommand_; }

    LRESULT WindowProc(uint32_t message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, uint16_t code, LPARAM lParam) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Whether a key pressed in one of the dialog's controls is the dialog's own: Escape, and the
    // clipboard and undo keys where they have something to do.
    bool TakesKey(const QKeyEvent& event) const;
    bool InToolList(const QWidget* widget) const;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    // A play still running ends when the dialog does, before the caller takes its results.
    void done(int result) override;
    // Asks a question with Yes and No; answers the button chosen.
    virtual int AskUser(const std::string& text);
    // Compiles the cell's span with the working segment and starts the stream; false when
    // refused (no output, a declined channel question, a stream that does not start).
    virtual bool StartStream(bool barOnly, bool solo);
    virtual void CancelStream();
    virtual int32_t GetOutputLatencyMs() const;
    // The part sheet over the part copy; true after OK with its range and set-up events.
    virtual bool RunPartSheet(const RynPartContext& context, const CKepMidiMap& notes, CKepEventKernel& range,
                              CKepEventState& setup);

private:
    struct Step {
        std::unique_ptr<RynPartRecord> part; // a part step, else a segment step
        std::unique_ptr<CRynSegment> segment;
        std::vector<int32_t> selection;
        int32_t bar = KEP_NONE;
    };
    using Anchor = KepEdgeAnchor;

    void OnEditorNotify(uint16_t code);
    void ApplyView();
    void ViewEdited();
    void UpdateControls();
    void ShowView();
    void PushUndo(const CRynSegment& segment, const std::vector<int32_t>& selection);
    void SetFillMode(uint16_t mode);
    void MoveToBar(int32_t bar);
    void StepZoom(bool horizontal, bool larger);
    CKepButton* Button(int id) const;
    void ResetControl(uint32_t tool, const std::vector<int32_t>* selection);
    void OnStreamStarted();
    void OnStreamPosition(int64_t position);
    void OnStreamStopped(int64_t stopped);

    const CRynSegment* segment_ = nullptr;
    RynPartRecord part_;
    const CKepEventKernel* rangeSetting_ = nullptr;
    SegmentPlacement placement_;
    const CRynLinkContext* harmony_ = nullptr;
    std::unique_ptr<CRynSegment> blank_;
    QSize requested_;
    QSize size_;
    uint32_t traits_ = 0;
    bool clipboardKeys_ = false;
    SegmentViewSettings view_;
    bool viewChanged_ = false;
    CKepEventKernel defaults_;
    bool hasDefaults_ = false;
    bool defaultsChanged_ = false;
    int32_t currentBar_ = KEP_NONE;
    bool barChanged_ = false;
    CRynSegmentCtrl* editor_ = nullptr;
    CKepDropValueCtrl* hzoom_ = nullptr;
    CKepDropValueCtrl* vzoom_ = nullptr;
    CKepDropComboCtrl* grid_ = nullptr;
    CKepToolComboCtrl* toolBox_ = nullptr;
    QFont toolTipFont_;
    std::map<int, CKepButton*> buttons_;
    std::map<int, Anchor> anchors_;
    QSize initialSize_;
    std::vector<Step> undo_;
    std::vector<Step> redo_;
    bool updating_ = false;
    // Part Setup.
    bool hasContext_ = false;
    uint16_t contextValues_[3] = {0, 0, 0};
    CKepEventKernel defaultRange_;
    CKepEventState defaultSetup_{false};
    const CKepEventState* followerState_ = nullptr;
    CKepMidiMap usedNotes_;
    bool partChanged_ = false;
    // Play.
    int playingCommand_ = 0;
    bool playing_ = false;
    int32_t lastPlayBar_ = KEP_NONE;
    uint16_t masterTempo_ = 1200;
};
