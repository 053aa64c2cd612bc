#pragma once
#include "framework/app/KepViewZone.h"
#include "music/views/RynSongSelection.h"

#include <cstdint>
#include <string>
#include <vector>

class CRynSection;
class CRynSong;
class CRynSongView;
struct RynBarSpanSetup;
struct RynHarmonyContext;

// The base of the zones that show the song in the song view. It carries every song command
// (UpdateCommand and ExecuteCommand), the playback hooks the view calls, the current section,
// track and selection the concrete zones answer, and the refresh level other zones' edits
// raise. It has no window of its own: its controls belong to the derived zones.
class CRynSongZone : public CKepViewZone {
public:
    explicit CRynSongZone(CRynSongView* view);
    ~CRynSongZone() override;

    CRynSongView* GetSongView() const { return songView_; }
    uint16_t GetRefreshLevel() const { return refreshLevel_; }

    virtual void OnPlayStarted(bool restart);
    virtual void OnPlayPosition();
    virtual void OnPlayLevels(int left, int right);
    virtual void OnPlayStopped(int reason, int command);
    virtual int32_t OnZoneQuery(int32_t value, uint32_t flags);
    virtual uint16_t GetCurrentSection() const = 0;
    virtual uint16_t GetCurrentTrack() const = 0;
    virtual bool HasTrackWhilePlaying() const;
    // True with a selected range; the last bar is none for one bar of part of the tracks.
    virtual bool GetSelectedBars(int& first, int& last, bool special) const = 0;
    virtual void GetSelection(RynSongSelection& selection) const = 0;
    // The bar span the report and range dialogs start from: the section's bars and markers
    // and the selected bars.
    void GetPlayRange(RynBarSpanSetup& span) const { GetSpanSetup(span); }
    // Called before every song edit, so that an editor in the zone can store what it holds.
    virtual void CommitEdits();
    // Applies an edit's selection at a refresh level (0 selection only, 1-2 redraw the
    // range, 3 lay out again) and raises the other song zones to that level.
    virtual void SetSelection(uint16_t level, const RynCellRange& redraw, const RynSongSelection& selection);
    // The Setup Track command shows the current track's icon; 9688 and every part's icon
    // take their part's colour.
    virtual void UpdateCommandIcons();
    // The notes, chords and scales of the selection and the section's first chord track, as
    // the theory tools start from them; empty while playing.
    virtual void GetHarmonyContext(RynHarmonyContext& context) const;
    // The song commands: their state, and their action after that state allows it.
    virtual bool UpdateCommand(CKepCmdUI& ui);
    virtual bool ExecuteCommand(int id, bool skipCheck);
    // Notes To Chords (or Scales) over the selection's notes; nothing is written back here.
    virtual void OpenNotesTool(bool chords);

    // A popup built at run time: text is "title|item format|extra item", one item per value
    // (the format filled with it) under the matching command, then, when extraCommand is not
    // 0, a separator and the extra item. Inserted at the position, or appended when it is
    // negative.
    static QMenu* AddCommandSubmenu(QMenu* menu, int position, const std::string& text,
                                    const std::vector<int32_t>& values, const std::vector<int>& commands,
                                    int extraCommand);

    void RestoreSelection();
    void RaiseOtherRefreshLevels(uint16_t level);
    // Whether the id lies in the song commands' ranges.
    static bool IsSongCommand(int id);

    // CKepViewZone
    bool OnSpaceKey() override;
    void FillDynamicMenu(QMenu* menu, int position) override;
    void GetStatusPanes(std::vector<std::string>& texts, std::vector<uint32_t>& ids) override;
    // The staff, lyric and chord sheets of the song.
    const void* GetReportInfo(int& count, uint16_t& flags) override;
    bool OnControlCommand(int id, uint16_t code) override;
    bool OnCmdMsg(int id) override;
    bool OnUpdateCmdUI(CKepCmdUI& ui) override;
    bool HasCommandHandler(int id) override;

protected:
    CRynSong* Song() const;
    CRynSection* Section() const;
    bool IsPlaying() const;
    // The cell's sound after an edit: none while the song plays, which keeps the output.
    void PreviewCell(const RynCell& cell);
    // The song's protection locks its structure (Lock Structure), or forbids every edit
    // (Prevent Editing): the style commands are refused.
    bool LocksStructure() const;
    // T of the command rules: the current track, none while playing unless the zone keeps it.
    uint16_t RuleTrack() const;
    // The pending level joined with the given one; the pending level becomes 0.
    uint16_t TakeRefreshLevel(uint16_t level);

    // Command actions.
    void Play(bool special);
    void PlaySolo();
    void PlayBarCommand(int command);
    void ClearRange(bool cut);
    void Select(bool bars, bool tracks);
    // The commands that ask a dialog first (RynSongZoneDialogs.cpp); each does nothing on Cancel.
    static bool HasDialog(int id);
    void InsertBarsCommand();
    void DeleteBarsCommand();
    void SectionMarkerCommand();
    void ChangeCommand(bool tempo);
    void GoToCommand(int id);
    void SelectRangeCommand();
    void AdjustCommand(int id);
    void ChangeStyleCommand(int id, const std::string* styleName = nullptr);
    // Change Style with a style name picked in the transport bar's list.
    void ChangeStyleTo(const std::string& styleName);
    // The transport bar's style list: enabled state, style, colour and, when they changed,
    // the names of the styles folder.
    void UpdateStyleIndicator(CKepCmdUI& ui, uint16_t track, uint32_t traits);
    void PasteStyleCommand();
    // Pastes the section clipboard at the cursor; special asks the paste choices first.
    void PasteCommand(bool special);
    // The theory tools that start from the harmony context (RynSongZoneTools.cpp); false for
    // other ids.
    bool OpenTheoryTool(int id);
    RynCellRange SelectedArea() const;
    // The bar span record of the selection, as the span choosers start from it.
    void GetSpanSetup(RynBarSpanSetup& span) const;
    // One song edit framed by an undo transaction: the selection before, the change, the
    // selection after.
    void BeginEdit(uint16_t code, bool songLevel);
    void EndEdit(bool songLevel, const RynSongSelection& after);

private:
    CRynSongView* songView_;
    uint16_t refreshLevel_ = 0;
};
