/*
 * Gives fixed numbers to commands, notices and messages, so that the code that sends one and the
 * code that answers it agree. The song view takes commands and notices in OnCmdMsg and the
 * messages in WindowProc. It also keeps the id of a running play in playCommand_, where 0 stands
 * for no play, so no play command may have the value 0.
 */
#pragma once
// The command ids of the song zones, the notices the song view answers and the stream
// messages it receives.
namespace rynsongcmd {
inline constexpr int kClear = 57632;
inline constexpr int kCopy = 57634;
inline constexpr int kCut = 57635;
inline constexpr int kPaste = 57637;
inline constexpr int kPasteSpecial = 57639;
inline constexpr int kSelectAll = 57642;
inline constexpr int kUndo = 57643;
inline constexpr int kRedo = 57644;
inline constexpr int kEscape = 59107;
inline constexpr int kLocation = 59168;
inline constexpr int kStyleIndicator = 59169;
inline constexpr int kSelectNone = 59808;
inline constexpr int kSelectTracks = 59809;
inline constexpr int kSelectBars = 59810;
inline constexpr int kGoToLocation = 59811;
inline constexpr int kGoToStart = 59812;
inline constexpr int kPriorCell = 59813;
inline constexpr int kNextCell = 59814;
inline constexpr int kSelectRange = 59815;
inline constexpr int kGoToBar = 59816;
inline constexpr int kGoToMarker = 59817;
inline constexpr int kPasteStyle = 59818;
inline constexpr int kTimeLocation = 59900;
inline constexpr int kPlay = 59904;
inline constexpr int kPause = 59905;
inline constexpr int kStop = 59906;
inline constexpr int kPlaySpecial = 59907;
inline constexpr int kSongSetup = 59908;
inline constexpr int kTempoChange = 59909;
inline constexpr int kVolumeChange = 59910;
inline constexpr int kSectionMarker = 59911;
inline constexpr int kMetronome = 59912;
inline constexpr int kInsertBars = 59913;
inline constexpr int kDeleteBars = 59914;
inline constexpr int kProtection = 59915;
inline constexpr int kPlayBar = 59916;
inline constexpr int kExchangeTracks = 59917;
inline constexpr int kPublisher = 59918;
inline constexpr int kConvertMeter = 59919;
inline constexpr int kChangeSongStyle = 59920;
inline constexpr int kTrackSetup = 59936;
inline constexpr int kMute = 59937;
inline constexpr int kPlaySolo = 59938;
inline constexpr int kFirstAdjust = 59939;
inline constexpr int kLastAdjust = 59945;
inline constexpr int kPlayBarSolo = 59946;
inline constexpr int kNormalize = 59947;
inline constexpr int kChangeTrackStyle = 59948;
inline constexpr int kEditSegment = 59968;
inline constexpr int kRecordSegment = 59969;
inline constexpr int kSplit = 59970;
inline constexpr int kJoin = 59971;
inline constexpr int kRepeat = 59972;
inline constexpr int kAutostyle = 59973;
inline constexpr int kRender = 59974;
// Ids from here to kLastTool that the current zone leaves go from the view to the application's
// RunTool; a new tool must stay within 60032 to 60063 to take that path.
inline constexpr int kFirstTool = 60032;
inline constexpr int kGuitarChord = 60037;
inline constexpr int kNextChord = 60040;
inline constexpr int kLastTool = 60063;

inline constexpr int kNoticeSongStructure = 53510;
// The view lets its controls take the new song first and stops a running play after that.
inline constexpr int kNoticeContentsReplaced = 53511;

inline constexpr unsigned kMsgStreamStarted = 0x140A;
// Its parameters carry the section id and one packed word, the bar in the upper 16 bits and the
// tick in the lower.
inline constexpr unsigned kMsgStreamPosition = 0x140B;
inline constexpr unsigned kMsgStreamNotice = 0x140C;
inline constexpr unsigned kMsgStreamStopped = 0x140D;
// Carries two levels in one number, the left in the lowest byte and the right in the next.
inline constexpr unsigned kMsgAudioLevels = 0x140E;
inline constexpr unsigned kMsgZoneQuery = 0x1500;
} // namespace rynsongcmd
