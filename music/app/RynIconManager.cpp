#include "music/app/RynIconManager.h"
#include "common/VrxTraceScope.h"

#include <iterator>

namespace {
constexpr uint16_t kFileId = 2017;
}  // namespace

namespace {

// Variant group 0xA0: the blue of the picture takes the colour given to the icon (a track's
// part colour, for one).
constexpr KepIconEntry kMusicIcons[] = {
    {9530, 59776, 0xFF},  // Import Midi
    {9499, 59812, 0xFF},  // Go To Start
    {9501, 59813, 0xFF},  // Prior Cell
    {9502, 59814, 0xFF},  // Next Cell
    {9517, 59872, 0xFF},  // Snap To Grid
    {9503, 59900, 0xFF},  // Time Location
    {9518, 59840, 0xFF},  // Zoom To Width
    {9505, 59856, 0xFF},  // Zoom To Height
    {9577, 59901, 0xFF},  // Wrap Staves
    {9578, 59902, 0xFF},  // Fixed #Bar#s
    {9576, 59873, 0xFF},  // Auto Resolution
    {9486, 59904, 0xFF},  // Play
    {9487, 59905, 0xFF},  // Pause
    {9488, 59906, 0xFF},  // Stop
    {9504, 59907, 0xFF},  // Play Special
    {9542, 59911, 0xFF},  // Section Marker
    {9581, 59909, 0xFF},  // Tempo Change
    {9580, 59910, 0xFF},  // Volume Change
    {9521, 59913, 0xFF},  // Insert #Bar#s
    {9513, 59914, 0xFF},  // Delete #Bar#s
    {9538, 59912, 0xFF},  // Metronome
    {9571, 59908, 0xFF},  // Setup Song
    {9510, 59916, 0xFF},  // Play #Bar#
    {5427, 59915, 0xFF},  // Song Protection
    {9689, 59918, 0xFF},  // Song Publisher
    {9688, 59937, 0xA0},  // Mute Track
    {9526, 59938, 0xFF},  // Play Solo
    {9509, 59946, 0xFF},  // Play #Bar# Solo
    {9522, 59968, 0xFF},  // Edit Segment
    {9500, 59969, 0xFF},  // Record Segment
    {9511, 59970, 0xFF},  // Split Segments
    {9520, 59971, 0xFF},  // Join Segments
    {9519, 59972, 0xFF},  // Repeat Segment
    {9514, 59973, 0xFF},  // Autostyle Segment
    {9508, 60000, 0xA0},  // Select All
    {9507, 60005, 0xA0},  // Properties
    {9695, 60003, 0xFF},  // Play Event
    {9687, 60016, 0xFF},  // Selection Tool
    {9560, 60065, 0xFF},  // Back
    {9561, 60066, 0xFF},  // Forward
    {9562, 60070, 0xFF},  // Refresh
    {9531, 60073, 0xFF},  // Search
    {9570, 60071, 0xFF},  // Upload Song
    {9563, 60067, 0xFF},  // Home
    {9583, 60072, 0xFF},  // Songs
    {9564, 60068, 0xFF},  // Forums
    {9559, 60069, 0xFF},  // Logout
    {9481, 60035, 0xFF},  // Relations
    {9534, 60032, 0xFF},  // Notes To Chords
    {9535, 60033, 0xFF},  // Notes To Scales
    {9536, 60034, 0xFF},  // Chords To Scales
    {9537, 60037, 0xFF},  // Guitar Chord
    {9711, 60040, 0xFF},  // Next Chord
    {9712, 60036, 0xFF},  // Metronome
    {9478, 57600, 0xFF},  // New Song
    {9706, 0, 0xA0}, {9707, 0, 0xA0}, {9708, 0, 0xA0}, {9702, 0, 0xA0}, {9704, 0, 0xA0}, {9709, 0, 0xA0},
    {9703, 0, 0xA0}, {9705, 0, 0xA0}, {9497, 0, 0xA0}, {9498, 0, 0xA0}, {9555, 0, 0xA0}, {9554, 0, 0xA0},
    {9556, 0, 0xA0}, {9566, 0, 0xA0}, {9685, 0, 0xA0}, {9490, 0, 0xA0}, {9489, 0, 0xA0}, {9557, 0, 0xA0},
    {9558, 0, 0xA0}, {9567, 0, 0xA0}, {9584, 0, 0xA0}, {9686, 0, 0xA0}, {9491, 0, 0xA0}, {9492, 0, 0xA0},
    {9548, 0, 0xA0}, {9525, 0, 0xA0}, {9523, 0, 0xA0}, {9524, 0, 0xA0}, {9533, 0, 0xA0}, {9528, 0, 0xA0},
    {9529, 0, 0xA0}, {9516, 0, 0xA0}, {9515, 0, 0xA0}, {9579, 0, 0xA0},
    {9543, 0, 0xFF}, {9544, 0, 0xFF}, {9545, 0, 0xFF}, {9550, 0, 0xFF}, {9549, 0, 0xFF}, {9582, 0, 0xFF},
    {9574, 0, 0xFF}, {9547, 0, 0xFF}, {9565, 0, 0xFF}, {9713, 0, 0xFF}, {9715, 0, 0xFF}, {9572, 0, 0xFF},
    {9694, 0, 0xFF}, {9482, 0, 0xFF}, {9483, 0, 0xFF}, {9551, 0, 0xFF}, {9539, 0, 0xFF}, {9540, 0, 0xFF},
    {9573, 0, 0xFF}, {9527, 0, 0xFF}, {9532, 0, 0xFF}, {9693, 0, 0xFF}, {9568, 0, 0xFF}, {9569, 0, 0xFF},
    {9714, 0, 0xFF},
    // The degree buttons of the chord and scale type editor, and the picture of a track that
    // has none of its own.
    {5391, 0, 0xFF},
};

}  // namespace

CRynIconManager::CRynIconManager()
{
    CVrxTraceScope trace(kFileId, 1);
    static const bool registered = [] {
        RegisterIcons(static_cast<int>(std::size(kMusicIcons)), kMusicIcons);
        return true;
    }();
    (void)registered;
}
