#include "tools/stylegen/StyleFills.h"

#include <algorithm>

namespace stylegen {
namespace {

constexpr uint8_t kKick = 35;
constexpr uint8_t kSnare = 38;
constexpr uint8_t kClap = 39;
constexpr uint8_t kLowTom = 43;
constexpr uint8_t kMidLowTom = 45;
constexpr uint8_t kMidTom = 47;
constexpr uint8_t kHighTom = 48;
constexpr uint8_t kHighestTom = 50;
constexpr uint8_t kHatPedal = 44;
constexpr uint8_t kRide = 51;
constexpr uint8_t kCowbell = 56;
constexpr uint8_t kCongaOpen = 63;
constexpr uint8_t kTimbaleHigh = 65;
constexpr uint8_t kTimbaleLow = 66;
constexpr uint8_t kShaker = 82;
constexpr uint8_t kCabasa = 69;

// A crescendo over n hits: ghost, soft, hit, accent.
char Rise(int i, int n)
{
    static const char kMarks[] = "goxX";
    return kMarks[std::min(3, n <= 1 ? 3 : i * 4 / n)];
}

class FillLanes {
public:
    FillLanes(BarMaterial& bar, int steps, int region) : m_bar(bar), m_steps(steps), m_region(region) {}

    // Silences every lane from the region on except those the family keeps playing.
    void Cut(std::initializer_list<uint8_t> keep)
    {
        for (auto& [drum, text] : m_bar.drums) {
            if (std::find(keep.begin(), keep.end(), drum) != keep.end())
                continue;
            for (size_t i = size_t(m_region); i < text.size(); ++i)
                text[i] = '.';
        }
    }
    void Hit(uint8_t drum, int step, char mark)
    {
        if (step < m_region || step >= m_steps)
            return;
        std::string& lane = Lane(drum);
        lane[size_t(step)] = mark;
    }
    int Region() const { return m_region; }
    int Length() const { return m_steps - m_region; }
    int Steps() const { return m_steps; }

private:
    std::string& Lane(uint8_t drum)
    {
        // A lane of the fill's own, after the groove's, so that a kept lane is not doubled.
        for (auto it = m_added.begin(); it != m_added.end(); ++it) {
            if (it->first == drum)
                return m_bar.drums[it->second].second;
        }
        m_bar.drums.emplace_back(drum, std::string(size_t(m_steps), '.'));
        m_added.emplace_back(drum, m_bar.drums.size() - 1);
        return m_bar.drums.back().second;
    }

    BarMaterial& m_bar;
    int m_steps;
    int m_region;
    std::vector<std::pair<uint8_t, size_t>> m_added;
};

void KitFill(FillLanes& f)
{
    const int n = f.Length();
    f.Cut({});
    f.Hit(kKick, f.Region(), 'x');
    if (n < 4) {
        for (int i = 0; i < n; ++i)
            f.Hit(kSnare, f.Region() + i, Rise(i + 1, n));
        return;
    }
    const int snare = n / 2;
    const int high = std::max(1, n / 4);
    for (int i = 0; i < snare; ++i)
        f.Hit(kSnare, f.Region() + i, Rise(i, snare));
    for (int i = 0; i < high; ++i)
        f.Hit(kHighTom, f.Region() + snare + i, 'x');
    for (int i = f.Region() + snare + high; i < f.Steps(); ++i)
        f.Hit(kLowTom, i, i == f.Steps() - 1 ? 'X' : 'x');
}

// Jazz: the ride and hi-hat keep time; the snare talks in triplets and the bass drum drops a
// bomb on the last swung eighth.
void BrushFill(FillLanes& f)
{
    f.Cut({kRide, kHatPedal});
    const int n = f.Length();
    for (int i = 0; i < n - 1; ++i)
        f.Hit(kSnare, f.Region() + i, i % 3 == 0 ? 'o' : (i % 3 == 2 ? 'x' : 'g'));
    f.Hit(kSnare, f.Steps() - 1, 'X');
    f.Hit(kKick, f.Steps() - 1, 'X');
}

// Salsa and its kin: the clave and the bell go on; a timbale run rises into a rim shot.
void TimbaleFill(FillLanes& f, uint8_t clave)
{
    f.Cut({clave, kCowbell});
    const int n = f.Length();
    for (int i = 0; i < n - 2; ++i)
        f.Hit(i % 4 == 3 ? kTimbaleLow : kTimbaleHigh, f.Region() + i, Rise(i, n - 2));
    f.Hit(kCongaOpen, f.Steps() - 2, 'x');
    f.Hit(kTimbaleLow, f.Steps() - 1, 'X');
}

// Bossa: the clave and the shaker go on; soft toms answer, the kick closes.
void BossaFill(FillLanes& f, uint8_t clave)
{
    f.Cut({clave, kShaker, kCabasa, kRide});
    const int n = f.Length();
    for (int i = 0; i < n; i += 2)
        f.Hit(i * 2 < n ? kMidTom : kMidLowTom, f.Region() + i, i + 2 >= n ? 'x' : 'o');
    f.Hit(kKick, f.Steps() - 1, 'o');
}

// Samba: the surdo-like kick goes on under a snare roll; a low tom closes.
void SambaFill(FillLanes& f)
{
    f.Cut({kKick, kShaker});
    const int n = f.Length();
    for (int i = 0; i < n - 1; ++i)
        f.Hit(kSnare, f.Region() + i, Rise(i, n - 1));
    f.Hit(kLowTom, f.Steps() - 1, 'X');
}

// Reggae: the one drop stays; a tom run falls through the last beat.
void ReggaeFill(FillLanes& f)
{
    f.Cut({kKick});
    static const uint8_t kRun[] = {kHighestTom, kMidTom, kMidLowTom, kLowTom};
    const int n = f.Length();
    for (int i = 0; i < n; ++i)
        f.Hit(kRun[std::min(3, i * 4 / std::max(1, n))], f.Region() + i, i == n - 1 ? 'X' : 'x');
}

// Waltz: no toms; the snare leads into the next bar on the last beats.
void WaltzFill(FillLanes& f)
{
    f.Cut({kKick});
    const int n = f.Length();
    for (int i = 0; i < n; i += 2)
        f.Hit(kSnare, f.Region() + i, Rise(i, n));
    f.Hit(kSnare, f.Steps() - 1, 'x');
}

// Tango: marcato; staccato snare eighths and a last accent with the kick.
void TangoFill(FillLanes& f)
{
    f.Cut({});
    const int n = f.Length();
    for (int i = 0; i < n - 1; i += 2)
        f.Hit(kSnare, f.Region() + i, 'x');
    f.Hit(kKick, f.Region(), 'X');
    f.Hit(kSnare, f.Steps() - 1, 'X');
    f.Hit(kKick, f.Steps() - 1, 'X');
}

// Dance and techno: the four on the floor goes on under a snare and clap build.
void ElectronicFill(FillLanes& f)
{
    f.Cut({kKick});
    const int n = f.Length();
    for (int i = 0; i < n; ++i)
        f.Hit(kSnare, f.Region() + i, Rise(i, n));
    for (int i = 0; i < n; i += 2)
        f.Hit(kClap, f.Region() + i, i + 2 >= n ? 'X' : 'o');
}

} // namespace

void AddDrumFill(BarMaterial& bar, const StyleFamily& family, int region)
{
    FillLanes f(bar, family.steps, region);
    switch (family.feel.fill) {
    case FillKind::Kit: KitFill(f); break;
    case FillKind::Brushes: BrushFill(f); break;
    case FillKind::Timbales: TimbaleFill(f, family.feel.clave); break;
    case FillKind::Bossa: BossaFill(f, family.feel.clave); break;
    case FillKind::Samba: SambaFill(f); break;
    case FillKind::Reggae: ReggaeFill(f); break;
    case FillKind::Waltz: WaltzFill(f); break;
    case FillKind::Tango: TangoFill(f); break;
    case FillKind::Electronic: ElectronicFill(f); break;
    }
}

} // namespace stylegen
