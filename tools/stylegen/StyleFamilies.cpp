/*
 * Builds a constant table of accompaniment styles, grouped in families that share rhythm patterns.
 * One function per family returns a filled StyleFamily with its meter, grid, pattern lists and
 * style rows. A row picks patterns by position in the lists of its own family, so the order within
 * those lists is part of the data. StyleFamilies() passes each result through With(), which adds
 * the feel and an optional line pattern, and gathers them in one vector, built on the first call
 * and shared afterwards. The family functions are local to this translation unit, so a family
 * reaches callers only by being listed there.
 */
#include "tools/stylegen/StyleDescription.h"

// The style library. Each family gives its meter and grid, the drum grooves, bass lines,
// comping rhythms and pad lines its styles share, and one row per style: tempo, the
// groove, bass, comping and pad it takes, and its comping, bass and pad instruments
// (General MIDI programs, 0-based). Drum lanes play from the substyle in their second
// field on, so Main A to D rise in energy.

namespace stylegen {
namespace {

// General MIDI programs, 0-based.
enum Program : uint8_t {
    // Printed General MIDI lists usually count programs from 1, so subtract one when adding an
    // entry: electric piano 1 is number 5 there and 4 here. The enum is unscoped, so its names
    // share the namespace with the drums and the family functions below; a new entry must not
    // reuse one of those names.
    Piano = 0, BrightPiano = 1, EPiano = 4, EPiano2 = 5, Vibes = 11, Organ = 16, PercOrgan = 17, RockOrgan = 18,
    Accordion = 21, Harmonica = 22, Bandoneon = 23, Nylon = 24, Steel = 25, JazzGuitar = 26, CleanGuitar = 27,
    MutedGuitar = 28, Overdrive = 29, Distortion = 30, AcousticBass = 32, FingerBass = 33, PickBass = 34,
    Fretless = 35, SlapBass = 36, SynthBass = 38, SynthBass2 = 39, Violin = 40, Pizzicato = 45, Strings = 48,
    SlowStrings = 49, SynthStrings = 50, Choir = 52, Trumpet = 56, Trombone = 57, Tuba = 58, Brass = 61,
    SynthBrass = 62, AltoSax = 65, TenorSax = 66, Clarinet = 71, Flute = 73, SquareLead = 80, SawLead = 81,
    WarmPad = 89, PolySynth = 90, ChoirPad = 91, Banjo = 105, Fiddle = 110,
};

// General MIDI drums.
enum Drum : uint8_t {
    // These are note numbers on the drum channel, not programs, and the two ranges overlap: 35 is
    // Kick here and Fretless above. Both enums convert silently to integers, so a name from the
    // wrong one can still give a legal number with quite another sound.
    Kick = 35, Stick = 37, Snare = 38, Clap = 39, HatClosed = 42, HatPedal = 44, HatOpen = 46, Crash = 49,
    Ride = 51, RideBell = 53, Tambourine = 54, Cowbell = 56, BongoHigh = 60, BongoLow = 61, CongaMute = 62,
    CongaOpen = 63, CongaLow = 64, TimbaleHigh = 65, TimbaleLow = 66, Cabasa = 69, Maracas = 70, Claves = 75,
    // Key 82 is the shaker in General MIDI 2; the level 1 drum map ends at 81.
    Shaker = 82,
};

// The plainest family, with one entry in each list and a single row, so that row's four indices
// are all 0. It shows the layout the others follow: name, meter, grid, grooves, bass pairs,
// comping pairs, pads, rows. The feel and line are left out here because With() sets them.
StyleFamily Default()
{
    // The meter holds beats in the high byte and the beat unit in the low one, so 0x0404 is 4/4,
    // and 16 is the number of cells in a bar, four to a beat. A bar sign only parts the beats and
    // is not a cell. The groove thickens by lanes: three play in Main A, four in B, five in C and
    // six in D. A lane may repeat a drum, as the second Kick does, to add hits to the earlier one:
    // cell 10 joins cells 0 and 8 from Main B.
    return {"(default)", 0x0404, 16,
        {{{HatClosed, 1, "X.x.|X.x.|X.x.|X.x."},
          {Kick, 1, "x...|....|x...|...."},
          {Snare, 1, "....|x...|....|x..."},
          {Kick, 2, "....|....|..x.|...."},
          {Snare, 3, "....|...g|....|..g."},
          {HatOpen, 4, "....|....|....|..x."}}},
        {{"R---|..R.|5---|..5.", "R.R.|..R.|5.5.|3.5."}},
        {{"x---|..x.|x---|....", "x.x.|x.x.|x.x.|x.x."}},
        {"5---|----|----|----|3---|----|----|----"},
        {{"(default)", 112, 0, 0, 0, 0, Piano, FingerBass, Strings}}};
}


// The patterns differ in length: the drum, bass and comping strings that have four beat groups
// fill one bar, while those with eight fill two. Keep a new pattern to a whole number of bars,
// that is a multiple of the grid's 16 cells, or it will drift against the others.
StyleFamily Ballad()
{
    // A row reads name, tempo, groove, bass, comping, pad, then three programs. "Ballad 3" is
    // tempo 76 with the first groove, second bass pair, third comping pair and second pad, played
    // by Nylon, FingerBass and WarmPad. Indices count from 0 and must stay inside the family's
    // lists, so append new patterns at the end; one inserted in the middle would shift what the
    // existing rows pick. In the first groove the two closed hat lanes interlock: eighths in Main
    // A and B, full sixteenths from C.
    return {"Ballad", 0x0404, 16,
        {{{HatClosed, 1, "x.x.|x.x.|x.x.|x.x."},
          {Kick, 1, "x...|....|..x.|...."},
          {Stick, 1, "....|x...|....|x..."},
          {Kick, 2, "....|....|x...|...."},
          {HatClosed, 3, ".x.x|.x.x|.x.x|.x.x"},
          {Snare, 4, "....|x...|....|x..."}},
         {{Ride, 1, "x.x.|x.x.|x.x.|x.x."},
          {Kick, 1, "x...|...x|x...|...."},
          {Stick, 1, "....|x...|....|x..."},
          {Shaker, 2, "xoxo|xoxo|xoxo|xoxo"},
          {Snare, 3, "....|...g|....|...."}}},
        {{"R---|----|5---|----", "R---|--5.|8---|7-6-"},
         {"R---|----|----|--5.", "R---|3---|5---|6-5-"}},
        {{"x---|----|x---|----", "x---|-x--|x---|-x--"},
         {"x---|----|----|----|x---|----|x---|----", "x---|---x|----|x---"},
         {"x---|----|x---|--u-", "x---|--u-|x---|----"}},
        {"5---|----|----|----|3---|----|----|----", "R---|----|3---|----"},
        {{"Ballad 1", 70, 0, 0, 0, 0, EPiano, Fretless, Strings},
         {"Ballad 2", 64, 1, 1, 1, 0, Piano, AcousticBass, SlowStrings},
         {"Ballad 3", 76, 0, 1, 2, 1, Nylon, FingerBass, WarmPad},
         {"Ballad 4", 82, 1, 0, 1, 1, EPiano2, FingerBass, ChoirPad}}};
}

// A triplet family: 12 cells make four beats of three. The shuffled off-beat is the third cell of
// a beat, so "x.x" is a long-short pair, while "xxx" in the second groove spells out all three
// triplets. The feel for this family also sets the swing, which the families on 16 cells leave
// out.
StyleFamily Blues()
{
    // A pad index of -1 points at no entry in the pad list, so "Blues 1" and "Blues 4" name a pad
    // program but no pad pattern. The second string of the first bass pair runs for 24 cells, two
    // bars, against 12 for its partner. The second groove has no lane marked 4, so its drums gain
    // nothing new from Main C to D.
    return {"Blues", 0x0404, 12,
        {{{HatClosed, 1, "x.x|x.x|x.x|x.x"},
          {Kick, 1, "x..|...|x..|..."},
          {Snare, 1, "...|X..|...|X.."},
          {Kick, 2, "...|..x|...|..x"},
          {Snare, 3, "..g|...|..g|..."},
          {HatOpen, 4, "...|...|...|..x"}},
         {{HatClosed, 1, "xxx|xxx|xxx|xxx"},
          {Kick, 1, "x..|...|x..|..."},
          {Snare, 1, "...|X..|...|X.."},
          {Ride, 2, "x..|x..|x..|x.."},
          {Snare, 3, "...|..g|...|.g."}},
         {{Ride, 1, "x..|x.x|x..|x.x"},
          {HatPedal, 1, "...|x..|...|x.."},
          {Kick, 1, "o..|o..|o..|o.."},
          {Snare, 2, "...|X..|...|X.."},
          {Snare, 3, "..g|...|..g|..."},
          {RideBell, 4, "x..|...|x..|..."}}},
        {{"R.r|3.3|5.5|6.5", "R.r|3.3|5.5|6.5|8.8|5.5|6.6|5.5"},
         {"R..|5..|8..|5..", "R..|3..|5..|6.."},
         {"R..|2..|3..|5..", "R.R|2.3|5.5|6.5"}},
        {{"..u|..u|..u|..u", "x.u|x.u|x.u|x.u"},
         {"x..|...|x..|...", "x..|..x|x..|..x"}},
        {"R--|---|---|---|5--|---|---|---", "3--|---|5--|---"},
        {{"Blues 1", 96, 0, 0, 0, -1, CleanGuitar, FingerBass, Organ},
         {"Blues 2", 72, 1, 1, 1, 0, Piano, FingerBass, Organ},
         {"Blues 3", 120, 2, 2, 0, 0, Overdrive, PickBass, Harmonica},
         {"Blues 4", 84, 0, 1, 1, -1, Piano, AcousticBass, Organ},
         {"Blues 5", 128, 2, 0, 0, 1, JazzGuitar, AcousticBass, TenorSax}}};
}

// The stick lane strikes cells 0, 6, 12, 20 and 26 of a 32-cell cycle. The last hit falls an
// eighth later than in the son clave of the Latin families, which has it on 24. The kick hits 0,
// 6, 8 and 14 in one bar, so it repeats inside the longer cycle. The feel names Stick as this
// family's clave, which matches both grooves; a change of the drum in these lanes has to be made
// there too.
StyleFamily BossaNova()
{
    // The bossa clave runs over two bars; the kick plays the dotted bossa figure.
    return {"Bossa Nova", 0x0404, 16,
        {{{Stick, 1, "x...|..x.|....|x...|....|x...|..x.|...."},
          {Kick, 1, "x...|..x.|x...|..x."},
          {Shaker, 1, "x.o.|x.o.|x.o.|x.o."},
          {HatClosed, 2, "x.x.|x.x.|x.x.|x.x."},
          {HatPedal, 3, "....|x...|....|x..."},
          {Ride, 4, "x.x.|x.xx|x.x.|x.x."}},
         {{Stick, 1, "x...|..x.|....|x...|....|x...|..x.|...."},
          {Kick, 1, "x...|..x.|x...|..x."},
          {Ride, 1, "x.x.|x.x.|x.x.|x.x."},
          {Cabasa, 2, "x.ox|x.o.|x.ox|x.o."},
          {HatPedal, 3, "....|x...|....|x..."},
          {CongaMute, 4, "....|..x.|....|..x.|....|..x.|....|x.x."}}},
        {{"R---|--5-|5---|----", "R---|--5-|5---|--8-"},
         {"R---|----|5---|----", "R---|--5-|8---|--5-"}},
        {{"x...|..u.|..u.|....|x...|..u.|....|u...", "x...|..u.|..u.|..u.|x...|..u.|..x.|u..."},
         {"x---|--u-|----|u---|x---|--u-|u---|----", "x...|u.u.|..u.|u...|x...|u.u.|u...|..u."}},
        {"5---|----|----|----|3---|----|----|----"},
        {{"Bossa Nova 1", 128, 0, 0, 0, -1, Nylon, AcousticBass, Strings},
         {"Bossa Nova 2", 140, 1, 1, 1, 0, Nylon, AcousticBass, Flute}}};
}

// The first groove has the clave on cells 4, 8, 16, 22 and 28, two hits in the first bar and three
// in the second; the second groove turns the bars round, giving 0, 6, 12, 20 and 24. The congas
// answer on cells 12 and 14, beat four and its off-beat. The low timbale lane is written over two
// bars although only cells 28 and 30 sound, because a one-bar string would play the figure twice
// as often.
StyleFamily ChaCha()
{
    // Son clave over two bars (2-3 and 3-2); the bell marks the beats, the congas the
    // "cha-cha" on four.
    return {"Cha Cha", 0x0404, 16,
        {{{Claves, 1, "....|x...|x...|....|x...|..x.|....|x..."},
          {Cowbell, 1, "X...|x...|X...|x..."},
          {Kick, 1, "x...|....|x...|...."},
          {Shaker, 1, "xoxo|xoxo|xoxo|xoxo"},
          {Maracas, 2, "x.o.|x.o.|x.o.|x.o."},
          {CongaOpen, 3, "....|....|....|x.x."},
          {TimbaleHigh, 4, "....|x...|....|x..."}},
         {{Claves, 1, "x...|..x.|....|x...|....|x...|x...|...."},
          {Cowbell, 1, "X.o.|x.o.|X.o.|x.o."},
          {Kick, 1, "x...|....|x...|...."},
          {Shaker, 1, "xoxo|xoxo|xoxo|xoxo"},
          {Cabasa, 2, "x.ox|x.o.|x.ox|x.o."},
          {CongaMute, 3, "....|x...|....|x.x."},
          {TimbaleLow, 4, "....|....|....|....|....|....|....|x.x."}}},
        {{"R...|..5.|5...|R...", "R...|..5.|5...|8.7."},
         {"R...|..5.|R...|5...", "R..3|..5.|8...|6.5."}},
        // The piano's montuno: single tones of the chord in eighths, not block chords.
        {{"0.2.|1.3.|0.2.|1.3.", "0.2.|1.3.|0.23|.1.3"},
         {"x...|x...|x..x|..x.", "x.u.|x.u.|x..x|.ux."}},
        {"5---|----|3---|----"},
        {{"Cha Cha 1", 118, 0, 0, 0, -1, Piano, AcousticBass, Strings},
         {"Cha Cha 2", 126, 1, 1, 1, 0, BrightPiano, FingerBass, Flute}}};
}

// Three bass pairs set how busy the low end is. The first strikes all four beats, alternating root
// and fifth, while the third begins with root on one and fifth on three only. The fast "Country
// 4", at 160, takes that sparser pair under the busy snare of the first groove.
StyleFamily Country()
{
    // In the first groove the snare fills every sixteenth, ghosts on the even cells and plain hits
    // on the odd ones, so it carries the pulse without a hat in Main A. From Main B a second snare
    // lane accents cells 4 and 12, beats two and four, where the first lane has ghosts. The
    // backbeat therefore comes from that added lane; removing it leaves an unaccented roll.
    return {"Country", 0x0404, 16,
        {{{Snare, 1, "gxgx|gxgx|gxgx|gxgx"},
          {Kick, 1, "x...|....|x...|...."},
          {Snare, 2, "....|X...|....|X..."},
          {HatClosed, 3, "x.x.|x.x.|x.x.|x.x."}},
         {{Kick, 1, "x...|....|x...|...."},
          {Stick, 1, "....|x...|....|x..."},
          {HatClosed, 1, "x.x.|x.x.|x.x.|x.x."},
          {Tambourine, 2, "....|x...|....|x..."},
          {Kick, 3, "....|....|....|..x."},
          {Ride, 4, "x.x.|x.x.|x.x.|x.x."}},
         {{HatClosed, 1, "x.x.|x.x.|x.x.|x.x."},
          {Kick, 1, "x...|..x.|x...|...."},
          {Snare, 1, "....|X...|....|X..."},
          {HatOpen, 2, "....|....|....|..x."},
          {Snare, 3, "....|...g|....|.g.."},
          {Tambourine, 4, "x.x.|x.x.|x.x.|x.x."}}},
        {{"R...|5...|R...|5...", "R...|5...|R.3.|5..."},
         {"R...|3...|5...|3...", "R...|5...|6...|7..."},
         {"R...|....|5...|....", "R..5|....|5..3|...."}},
        {{"....|x...|....|x...", "..u.|x...|..u.|x..."},
         {"s.s.|s.s.|s.s.|s.s.", "S.ss|s.ss|S.ss|s.ss"},
         {"S..s|..s.|S..s|..s.", "S.ss|.ss.|S.ss|.ss."}},
        {"5---|----|----|----|3---|----|----|----", "8---|--5-|--3-|----"},
        {{"Country 1", 112, 0, 0, 0, -1, Steel, FingerBass, Fiddle},
         {"Country 2", 96, 1, 0, 1, 0, Steel, AcousticBass, Fiddle},
         {"Country 3", 132, 2, 1, 1, -1, CleanGuitar, PickBass, Piano},
         {"Country 4", 160, 0, 2, 2, 0, Banjo, AcousticBass, Fiddle},
         {"Country 5", 104, 1, 1, 0, 1, Steel, FingerBass, Harmonica},
         {"Country 6", 144, 2, 2, 1, 1, Overdrive, PickBass, Organ},
         {"Country 7", 120, 1, 2, 2, -1, Nylon, AcousticBass, Strings}}};
}

// All three grooves keep an accented kick on each beat, so the styles differ in what sits between
// the kicks. The second bass pair answers it directly: its notes fall on cells 2, 6, 10 and 14,
// midway between kicks on 0, 4, 8 and 12, which leaves both audible.
StyleFamily Dance()
{
    // The first groove starts with just kick and open hat in Main A, and the clap on two and four
    // waits for Main B. The third groove brings the clap in at once but has no lane above 3, so
    // Main D adds no drums to C there.
    return {"Dance", 0x0404, 16,
        {{{Kick, 1, "X...|X...|X...|X..."},
          {HatOpen, 1, "..x.|..x.|..x.|..x."},
          {Clap, 2, "....|x...|....|x..."},
          {HatClosed, 3, "xx.x|xx.x|xx.x|xx.x"},
          {Tambourine, 4, "x.x.|x.x.|x.x.|x.x."}},
         {{Kick, 1, "X...|X...|X...|X..."},
          {HatClosed, 1, "x.x.|x.x.|x.x.|x.x."},
          {Snare, 2, "....|x...|....|x..."},
          {Clap, 3, "....|x...|....|x..x"},
          {HatOpen, 4, "..x.|..x.|..x.|..x."}},
         {{Kick, 1, "X...|X...|X...|X..."},
          {Clap, 1, "....|x...|....|x..."},
          {Shaker, 2, "xoxo|xoxo|xoxo|xoxo"},
          {HatOpen, 3, "..x.|..x.|..x.|..x."}}},
        {{"R.8.|R.8.|R.8.|R.8.", "R.8.|R.8.|R.8.|5.8."},
         {"..R.|..R.|..R.|..R.", "..R.|..8.|..R.|..5."},
         {"R.R.|5.R.|R.R.|5.8.", "RR8.|5.RR|8.R.|5.8."}},
        {{"..u.|..u.|..u.|..u.", "..u.|..u.|..uu|..u."},
         {"x---|----|x---|----", "x---|..x.|x---|..x."},
         {"x..x|..x.|x..x|..x.", "x.ux|.ux.|x.ux|.ux."}},
        {"5---|----|----|----|3---|----|----|----", "8---|----|5---|----"},
        {{"Dance 1", 124, 0, 0, 0, 0, PolySynth, SynthBass, WarmPad},
         {"Dance 2", 128, 1, 1, 1, -1, EPiano, SynthBass2, Strings},
         {"Dance 3", 120, 0, 2, 1, 1, Piano, SynthBass, SynthStrings},
         {"Dance 4", 130, 1, 0, 2, 1, PolySynth, SynthBass2, ChoirPad},
         {"Dance 5", 126, 2, 1, 0, 0, SynthBrass, SynthBass, WarmPad}}};
}

// The pulse is a plain kick on each beat, with the open hat on the off-beats. In the second groove
// that open hat comes only in Main B, over closed hat sixteenths that already run in A.
StyleFamily Disco()
{
    // The first bass pair jumps an octave in eighths: in "R.8." the root sounds on the beat and
    // the octave two cells later. The second pair breaks that regularity with ".8R.", where the
    // octave comes one sixteenth after beat two and the root one sixteenth after that.
    return {"Disco", 0x0404, 16,
        {{{Kick, 1, "x...|x...|x...|x..."},
          {HatOpen, 1, "..x.|..x.|..x.|..x."},
          {Snare, 1, "....|x...|....|x..."},
          {HatClosed, 2, "x.x.|x.x.|x.x.|x.x."},
          {Tambourine, 3, "xxxx|xxxx|xxxx|xxxx"},
          {Clap, 4, "....|x...|....|x..."}},
         {{Kick, 1, "x...|x...|x...|x..."},
          {HatClosed, 1, "xxxx|xxxx|xxxx|xxxx"},
          {Snare, 1, "....|x...|....|x..."},
          {HatOpen, 2, "..x.|..x.|..x.|..x."},
          {Cowbell, 3, "x...|....|x...|...."}}},
        {{"R.8.|R.8.|R.8.|R.8.", "R.8.|R.8.|5.8.|6.7."},
         {"R.8.|.8R.|R.8.|.85.", "R.8.|.87.|6.8.|.85."}},
        {{"u.uu|.u.u|u.uu|.u.u", "uuuu|uuuu|uuuu|uuuu"},
         {"..x.|..x.|..x.|..x.", "x.x.|..xx|.x..|x.x."}},
        {"5---|----|----|----|3---|----|----|----", "8---|----|----|----"},
        {{"Disco 1", 116, 0, 0, 0, 0, MutedGuitar, FingerBass, Strings},
         {"Disco 2", 122, 1, 1, 1, 1, EPiano, SlapBass, Brass}}};
}

// The smallest named family, with one pattern set and one row, so a second style would have to
// share these patterns or bring its own. The tuba is the bass instrument, and the first bass
// pattern leaves room for it to breathe: root on beat one, fifth on three.
StyleFamily Dixie()
{
    // On 12 cells the snare plays "x..|x.x", the long-short figure a ride would usually carry, and
    // the Ride doubles it exactly from Main C. The second snare lane puts accents on beats two and
    // four, cells 3 and 9, where the first lane also strikes, so the backbeat stands out only from
    // Main B.
    return {"Dixie", 0x0404, 12,
        {{{Snare, 1, "x..|x.x|x..|x.x"},
          {Kick, 1, "x..|...|x..|..."},
          {HatPedal, 1, "...|x..|...|x.."},
          {Snare, 2, "...|X..|...|X.."},
          {Ride, 3, "x..|x.x|x..|x.x"}}},
        {{"R..|...|5..|...", "R..|3..|5..|6.."}},
        {{"x..|x..|x..|x..", "x..|x.x|x..|x.x"}},
        {"5--|---|---|---|3--|---|---|---"},
        {{"Dixie 1", 184, 0, 0, 0, 0, Banjo, Tuba, Clarinet}}};
}

// The lightest kit of the straight-eighth families at the start: the first groove opens with kick
// and tambourine alone, and the snare waits for Main D. Tambourine, then stick, then snare all
// mark beats two and four, so each one thickens the same backbeat instead of adding a new rhythm.
StyleFamily Folk()
{
    // Three comping pairs serve three rows, while "Folk 2" and "Folk 3" share the second bass
    // pair. That pair leaves cells empty after each note where the first holds through them, so
    // the same root and fifth sound shorter. Editing it changes both styles at once.
    return {"Folk", 0x0404, 16,
        {{{Kick, 1, "x...|....|x...|...."},
          {Tambourine, 1, "....|x...|....|x..."},
          {Shaker, 2, "x.x.|x.x.|x.x.|x.x."},
          {Stick, 3, "....|x...|....|x..."},
          {Snare, 4, "....|x...|....|x..."}},
         {{Kick, 1, "x...|..x.|x...|...."},
          {Stick, 1, "....|x...|....|x..."},
          {HatClosed, 2, "x.x.|x.x.|x.x.|x.x."},
          {Tambourine, 3, "..x.|..x.|..x.|..x."},
          {Ride, 4, "x.x.|x.x.|x.x.|x.x."}}},
        {{"R---|----|5---|----", "R---|5---|8---|5---"},
         {"R...|5...|R...|5...", "R...|5...|6...|5..."}},
        {{"s-s-|s-s-|s-s-|s-s-", "S.ss|.ss.|S.ss|.ss."},
         {"S..s|..s.|s.s.|s.s.", "S.ss|.sss|S.ss|.sss"},
         {"s---|s---|s---|s---", "s-s-|s-s-|s-s-|s-s-"}},
        {"5---|----|----|----|3---|----|----|----", "R---|----|----|----"},
        {{"Folk 1", 100, 0, 0, 0, -1, Steel, AcousticBass, Strings},
         {"Folk 2", 116, 1, 1, 1, 0, Nylon, AcousticBass, Accordion},
         {"Folk 3", 92, 0, 1, 2, 1, Steel, FingerBass, Flute}}};
}

// Built on sixteenths with ghost notes, so the weight lies in the difference between g and X.
// Accents stay on cells 4 and 12 in both grooves, and the kick moves around them: 0, 3, 10 and 13
// in the first, 0, 2, 7 and 10 in the second.
StyleFamily Funk()
{
    // In the second groove the ghosts of the added snare lane fall on cells 1, 5, 7, 9, 13 and 15,
    // all clear of the accents on 4 and 12. Keep that when editing, since a ghost on an accented
    // cell would set two strengths for one drum at one moment. The ghosts start in Main B; A has
    // the bare backbeat.
    return {"Funk", 0x0404, 16,
        {{{HatClosed, 1, "xxxx|xxxx|xxxx|xxxx"},
          {Kick, 1, "x..x|....|..x.|.x.."},
          {Snare, 1, "....|X..g|.g..|X..."},
          {Snare, 2, "..g.|...g|....|..g."},
          {HatOpen, 3, "....|....|....|..x."},
          {Cowbell, 4, "x...|x...|x...|x..."}},
         {{HatClosed, 1, "x.x.|x.x.|x.x.|x.x."},
          {Kick, 1, "x.x.|...x|..x.|...."},
          {Snare, 1, "....|X...|....|X..."},
          {Snare, 2, ".g..|.g.g|.g..|.g.g"},
          {Tambourine, 3, "..x.|..x.|..x.|..x."},
          {HatOpen, 4, "..x.|....|..x.|...."}}},
        {{"R..r|..8.|R.7.|8..5", "R.rr|..8.|R.7.|8.55"},
         {"R...|..R.|..5.|8.R.", "R.8.|..R.|.5.6|8.R."}},
        // Chops with accents on the beat and its "and", ghosted sixteenths between.
        {{"U.gu|.g.u|U.gu|.gU.", "U.gu|gUgg|u.gU|g.gu"},
         {"X..g|..x.|g..X|.x.g", "X.gx|..X.|gx.g|.X.x"}},
        {"R---|--5-|----|----", "3---|----|5-3-|----"},
        {{"Funk 1", 100, 0, 0, 0, -1, MutedGuitar, SlapBass, Brass},
         {"Funk 2", 108, 1, 1, 1, 0, CleanGuitar, FingerBass, Brass},
         {"Funk 3", 94, 0, 1, 1, 1, EPiano, SlapBass, SynthBrass},
         {"Funk 4", 112, 1, 0, 0, 0, MutedGuitar, SynthBass, Brass}}};
}

// The two grooves hold the same clave with its bars exchanged: cells 0, 6, 12, 20 and 24 in the
// first, 4, 8, 16, 22 and 28 in the second, which is the first moved on by 16 cells and wrapped at
// 32. Bass, comping and the other percussion are mostly one-bar strings, so they fit either
// direction. In the montuno strings the digits 0 to 3 choose a tone within the chord, unlike the
// bass strings, whose digits are scale degrees above the root R.
StyleFamily Latin()
{
    // Son clave over two bars; bongos play the martillo in eighths.
    return {"Latin", 0x0404, 16,
        {{{Claves, 1, "x...|..x.|....|x...|....|x...|x...|...."},
          {Kick, 1, "x...|....|x...|...."},
          {CongaMute, 1, "..x.|..X.|..x.|..X."},
          {Shaker, 1, "xoxo|xoxo|xoxo|xoxo"},
          {Maracas, 2, "x.o.|x.o.|x.o.|x.o."},
          {CongaOpen, 3, "....|...x|....|.xx."},
          {Cowbell, 4, "x...|x...|x...|x..."}},
         {{Claves, 1, "....|x...|x...|....|x...|..x.|....|x..."},
          {Kick, 1, "x..x|....|x..x|...."},
          {BongoHigh, 1, "x.o.|X.o.|x.o.|X.o."},
          {Shaker, 1, "xoxo|xoxo|xoxo|xoxo"},
          {Cabasa, 2, "x.o.|x.o.|x.o.|x.o."},
          {CongaLow, 3, "....|..x.|....|..xx"},
          {TimbaleHigh, 4, "....|....|....|....|....|....|....|x.x."}}},
        {{"R...|..5.|...5|....", "R...|..5.|...5|..8."},
         {"R...|5...|R...|5...", "R..3|..5.|R..3|..5."}},
        // A montuno of single tones against the clave.
        {{"0..3|..2.|1..3|..2.", "0.3.|2.31|.3.2|3.2."},
         {"x..x|..x.|x..x|..x.", "x.ux|.ux.|x.ux|.ux."}},
        {"5---|----|3---|----"},
        {{"Latin 1", 112, 0, 0, 0, -1, Piano, AcousticBass, Strings},
         {"Latin 2", 124, 1, 1, 1, 0, Nylon, FingerBass, Trumpet}}};
}

// The snare accents beats two and four of each bar, so the rock backbeat runs straight while the
// clave over it takes 32 cells to come round. The high timbale of the first groove is marked 4 and
// silent until the last beat of the second bar, cells 28, 30 and 31, which makes it a lead into
// the next cycle and not a steady part.
StyleFamily LatinRock()
{
    // A rock kit over a two-bar son clave and the conga's tumbao.
    return {"Latin Rock", 0x0404, 16,
        {{{Claves, 1, "x...|..x.|....|x...|....|x...|x...|...."},
          {Kick, 1, "x...|..x.|x...|...."},
          {Snare, 1, "....|X...|....|X..."},
          {Shaker, 1, "xoxo|xoxo|xoxo|xoxo"},
          {Cowbell, 2, "x.x.|x.x.|x.x.|x.x."},
          {CongaOpen, 3, "....|..x.|....|x.x."},
          {TimbaleHigh, 4, "....|....|....|....|....|....|....|x.xx"}},
         {{Claves, 1, "....|x...|x...|....|x...|..x.|....|x..."},
          {Kick, 1, "x..x|....|x..x|...."},
          {Snare, 1, "....|X...|....|X..."},
          {Shaker, 1, "xoxo|xoxo|xoxo|xoxo"},
          {Ride, 2, "x.x.|x.x.|x.x.|x.x."},
          {CongaMute, 3, "..x.|..x.|..x.|..x."},
          {RideBell, 4, "x...|x...|x...|x..."}}},
        {{"R..R|..5.|R..R|..5.", "R..R|..5.|8..7|..6."},
         {"R.R.|R.5.|R.R.|R.5.", "R.R.|5.5.|R.R.|3.5."}},
        {{"l..l|..l.|l..l|..l.", "X..x|..x.|x..x|.xx."},
         {"x-.u|-.u.|x-.u|-.u.", "x.uu|.uu.|x.uu|.uu."}},
        {"R---|----|----|----|5---|----|----|----"},
        {{"Latin Rock 1", 116, 0, 0, 0, 0, Overdrive, PickBass, RockOrgan},
         {"Latin Rock 2", 104, 1, 1, 1, -1, CleanGuitar, FingerBass, Organ}}};
}

// The three grooves reach the backbeat in different ways: snare from the start in the first, clap
// first and snare from Main B in the second, stick first and snare from B in the third. The hits
// stay on cells 4 and 12 in each case, so a rise in energy changes the sound but not the place of
// the beat.
StyleFamily Pop()
{
    // In the first groove the closed hat has eighths from Main A and the cells between them from
    // Main C, which together make sixteenths. The two lanes share no cell, so neither doubles the
    // other. "Pop 4" and "Pop 5" share the third comping pair but take different grooves and bass
    // lines, which is how five rows stay distinct with so few patterns.
    return {"Pop", 0x0404, 16,
        {{{HatClosed, 1, "x.x.|x.x.|x.x.|x.x."},
          {Kick, 1, "x...|....|x.x.|...."},
          {Snare, 1, "....|x...|....|x..."},
          {Tambourine, 2, "....|x...|....|x..."},
          {HatClosed, 3, ".x.x|.x.x|.x.x|.x.x"},
          {HatOpen, 4, "....|....|....|..x."}},
         {{HatClosed, 1, "xxxx|xxxx|xxxx|xxxx"},
          {Kick, 1, "x...|..x.|..x.|...."},
          {Clap, 1, "....|x...|....|x..."},
          {Snare, 2, "....|x...|....|x..."},
          {Shaker, 3, "..x.|..x.|..x.|..x."}},
         {{Ride, 1, "x.x.|x.x.|x.x.|x.x."},
          {Kick, 1, "x...|...x|..x.|...."},
          {Stick, 1, "....|x...|....|x..."},
          {Snare, 2, "....|x...|....|x..."},
          {Snare, 3, "..g.|....|.g..|...."},
          {Tambourine, 4, "x.x.|x.x.|x.x.|x.x."}}},
        {{"R.R.|R.R.|5.5.|5.5.", "R.RR|.RR.|5.55|.55."},
         {"R---|..R.|5---|..3.", "R..R|..R.|5..5|..6."}},
        {{"x---|--x-|--x-|----", "x--x|--x-|x--x|--x-"},
         {"s---|----|s---|--s-", "s--s|--s-|s--s|--s-"},
         {"x---|----|x---|----", "x--x|--x.|x--x|--x."}},
        {"5---|----|----|----|3---|----|----|----", "R---|----|3---|----"},
        {{"Pop 1", 104, 0, 0, 0, 0, Piano, FingerBass, Strings},
         {"Pop 2", 118, 1, 1, 1, -1, CleanGuitar, FingerBass, Strings},
         {"Pop 3", 96, 2, 0, 1, 1, EPiano, FingerBass, WarmPad},
         {"Pop 4", 124, 1, 0, 2, 0, Steel, PickBass, Strings},
         {"Pop 5", 110, 2, 1, 2, 1, Piano, SynthBass, PolySynth}}};
}

// The first groove leaves beat one without kick or stick: both fall together on cell 8, beat
// three. The second puts the kick on all four beats and the snare on three. A kick added on beat
// one of the first groove would take away the gap that defines it.
StyleFamily Reggae()
{
    // The second bass pair also avoids beat one: its first string enters on cell 4 and its second
    // on cell 2. With the first groove, as in "Reggae 3", kick and bass are then both absent at
    // the start of the bar and the hat alone marks it.
    return {"Reggae", 0x0404, 16,
        {{{HatClosed, 1, "x.x.|x.x.|x.x.|x.x."},
          {Kick, 1, "....|....|x...|...."},
          {Stick, 1, "....|....|x...|...."},
          {HatOpen, 2, "....|..x.|....|..x."},
          {Snare, 3, "....|....|....|..g."},
          {Ride, 4, "..x.|..x.|..x.|..x."}},
         {{HatClosed, 1, "x.xx|x.xx|x.xx|x.xx"},
          {Kick, 1, "x...|x...|x...|x..."},
          {Snare, 1, "....|....|x...|...."},
          {Stick, 2, "....|x...|....|x..."},
          {HatOpen, 3, "..x.|..x.|..x.|..x."},
          {Cowbell, 4, "x...|....|x...|...."}}},
        {{"R---|..R.|5...|3.5.", "R---|..R.|5..6|5.3."},
         {"....|R.R.|5---|..3.", "..R.|R.R.|5---|3.5."}},
        // The skank: on two and four over the one drop, on every off-beat over steppers.
        {{"....|U...|....|U...", "....|U..u|....|U..u"},
         {"..x.|..x.|..x.|..x.", "..x.|.xx.|..x.|.xx."}},
        {"R---|----|----|----|5---|----|----|----"},
        {{"Reggae 1", 76, 0, 0, 0, -1, CleanGuitar, FingerBass, Organ},
         {"Reggae 2", 84, 1, 1, 1, 0, CleanGuitar, FingerBass, Organ},
         {"Reggae 3", 70, 0, 1, 1, 0, EPiano, SynthBass, Organ}}};
}

// The first clave strikes cells 0, 6, 14, 20 and 24. The third hit lies on 14 where the son clave
// has 12, and that one eighth is what tells the two apart; the second groove swaps the bars to
// give 4, 8, 16, 22 and 30. The soft high timbale lane starts in Main A in both grooves and is not
// the bell-like lead that the Latin family saves for D.
StyleFamily Rhumba()
{
    // Rumba clave over two bars (3-2 and 2-3).
    return {"Rhumba", 0x0404, 16,
        {{{Claves, 1, "x...|..x.|....|..x.|....|x...|x...|...."},
          {Kick, 1, "x...|....|x...|...."},
          {Maracas, 1, "x.o.|x.o.|x.o.|x.o."},
          {TimbaleHigh, 1, "..o.|o.o.|..o.|o..o"},
          {CongaMute, 2, "..x.|..x.|..x.|..x."},
          {BongoHigh, 3, "x.g.|x.gx|x.g.|x.gx"},
          {Cowbell, 4, "x...|x...|x...|x..."}},
         {{Claves, 1, "....|x...|x...|....|x...|..x.|....|..x."},
          {Kick, 1, "x..x|....|x..x|...."},
          {Shaker, 1, "x.o.|x.o.|x.o.|x.o."},
          {TimbaleHigh, 1, "..o.|o.o.|..o.|o..o"},
          {CongaOpen, 2, "....|..x.|....|x.x."},
          {BongoLow, 3, "..x.|..x.|..x.|..x."},
          {TimbaleLow, 4, "....|....|....|....|....|....|....|x.x."}}},
        {{"R---|--5-|R---|--5-", "R---|--5-|R---|--3-"},
         {"R...|5...|R...|5...", "R..5|...5|8..5|...3"}},
        {{"x...|..x.|x...|..x.", "x..u|..x.|x..u|.ux."},
         {"x---|--u-|x---|--u-", "x..u|..u.|x..u|..u."}},
        {"5---|----|----|----|3---|----|----|----"},
        {{"Rhumba 1", 104, 0, 0, 0, 0, Nylon, AcousticBass, Strings},
         {"Rhumba 2", 112, 1, 1, 1, -1, Piano, FingerBass, Trumpet}}};
}

// Another family on 12 cells, three to a beat, here at fast tempos from 144 to 176. The second
// groove drives harder than the first, with the kick on all four beats where the first has it on
// one, three and the last triplet of the bar, cell 11, which leads into the next downbeat.
StyleFamily RockAndRoll()
{
    // In "R.r|3.3|5.5|6.5" each beat has two notes of one degree, on its first and third cells, so
    // the bass climbs one chord tone per beat in shuffle time. The partner string goes on through
    // the octave and back down, and needs 24 cells for it. The first groove stops at lane 3, so
    // its drums are the same in Main C and D.
    return {"Rock & Roll", 0x0404, 12,
        {{{HatClosed, 1, "x.x|x.x|x.x|x.x"},
          {Kick, 1, "x..|...|x..|..x"},
          {Snare, 1, "...|X..|...|X.."},
          {Snare, 2, "..g|...|..g|..."},
          {HatOpen, 3, "...|..x|...|..x"}},
         {{Ride, 1, "x.x|x.x|x.x|x.x"},
          {Kick, 1, "x..|x..|x..|x.."},
          {Snare, 1, "...|X..|...|X.."},
          {Tambourine, 2, "...|x..|...|x.."},
          {Snare, 3, "...|..g|...|.g."},
          {RideBell, 4, "x..|...|x..|..."}}},
        {{"R.r|3.3|5.5|6.5", "R.R|3.3|5.5|6.5|8.8|5.5|6.6|5.5"},
         {"R.5|6.5|R.5|6.5", "R.3|5.6|8.6|5.3"}},
        {{"x.x|x.x|x.x|x.x", "X.x|x.x|X.x|x.x"},
         {"..u|..u|..u|..u", "x.u|x.u|x.u|x.u"}},
        {"R--|---|---|---|5--|---|---|---"},
        {{"Rock & Roll 1", 160, 0, 0, 0, -1, Piano, AcousticBass, TenorSax},
         {"Rock & Roll 2", 172, 1, 1, 1, 0, CleanGuitar, FingerBass, TenorSax},
         {"Rock & Roll 3", 148, 0, 1, 0, 0, Piano, FingerBass, TenorSax},
         {"Rock & Roll 4", 176, 1, 0, 1, -1, Overdrive, PickBass, Organ},
         {"Rock & Roll 5", 144, 0, 0, 1, 0, BrightPiano, AcousticBass, AltoSax}}};
}
// Four grooves, of which the last is a half-time beat: its accented snare stands on cell 8, beat
// three, and not on 4 and 12 as in the other three. Only "Rock 5" takes it, at 76, the slowest
// tempo of the family.
StyleFamily Rock()
{
    // Added Kick lanes let the drums grow without moving the first pattern. In the first groove
    // Main A has the kick on cells 0, 8 and 10, and Main B adds 6, between the two halves. In the
    // fourth groove B adds 12, after the snare on 8. "Rock 5" selects groove 3, the fourth entry,
    // so a groove inserted before it would silently give that row another beat.
    return {"Rock", 0x0404, 16,
        {{{HatClosed, 1, "x.x.|x.x.|x.x.|x.x."},
          {Kick, 1, "x...|....|x.x.|...."},
          {Snare, 1, "....|X...|....|X..."},
          {Kick, 2, "....|..x.|....|...."},
          {HatOpen, 3, "....|....|....|..x."}},
         {{Ride, 1, "x.x.|x.x.|x.x.|x.x."},
          {Kick, 1, "x..x|....|x...|...."},
          {Snare, 1, "....|X...|....|X..."},
          {Kick, 2, "....|....|..x.|..x."},
          {Snare, 3, "..g.|....|..g.|.g.."},
          {RideBell, 4, "x...|x...|x...|x..."}},
         {{HatClosed, 1, "xxxx|xxxx|xxxx|xxxx"},
          {Kick, 1, "x...|..x.|x...|...."},
          {Snare, 1, "....|X...|....|X..."},
          {Kick, 2, "....|....|..x.|.x.."},
          {Tambourine, 3, "....|x...|....|x..."},
          {HatOpen, 4, "..x.|..x.|..x.|..x."}},
         {{HatClosed, 1, "x.x.|x.x.|x.x.|x.x."},
          {Kick, 1, "x...|....|....|...."},
          {Snare, 1, "....|....|X...|...."},
          {Kick, 2, "....|....|....|x..."},
          {Snare, 3, "....|..g.|....|..g."}}},
        {{"R.R.|R.R.|R.R.|R.R.", "R.R.|R.R.|5.5.|5.55"},
         {"R---|--R.|5---|--5.", "R.Rr|..R.|5.5.|8.7."},
         {"R...|....|5...|....", "R..R|....|5..5|..6."}},
        {{"l.l.|l.l.|l.l.|l.l.", "lll.|l.ll|lll.|l.ll"},
         {"X---|----|x---|----", "X---|..x.|x---|..x."},
         {"x---|----|----|----", "X---|----|x---|----"}},
        {"R---|----|----|----|5---|----|----|----", "3---|----|5---|----"},
        {{"Rock 1", 120, 0, 0, 0, -1, Overdrive, PickBass, Strings},
         {"Rock 2", 132, 1, 1, 1, 1, Distortion, FingerBass, RockOrgan},
         {"Rock 3", 104, 0, 1, 1, 0, CleanGuitar, FingerBass, Strings},
         {"Rock 4", 148, 2, 0, 0, -1, Distortion, PickBass, Strings},
         {"Rock 5", 76, 3, 2, 2, 0, Overdrive, PickBass, WarmPad}}};
}


// Keeps the rock backbeat on beats two and four but slows the tempo to 72 and 80. The low tempo
// leaves room for long held patterns, such as the pads that last two bars.
StyleFamily RockBallad()
{
    // Neither groove has a lane marked 4, so the drums are complete by Main C. The second string
    // of the first bass pair fills all eight eighths of the bar, while its partner strikes only
    // three notes, which gives this family a wide step between sparse and busy.
    return {"Rock Ballad", 0x0404, 16,
        {{{HatClosed, 1, "x.x.|x.x.|x.x.|x.x."},
          {Kick, 1, "x...|....|x..x|...."},
          {Snare, 1, "....|X...|....|X..."},
          {Kick, 2, "....|...x|....|...."},
          {HatOpen, 3, "....|....|....|..x."}},
         {{Ride, 1, "x.x.|x.x.|x.x.|x.x."},
          {Kick, 1, "x...|..x.|x...|...."},
          {Snare, 1, "....|X...|....|X..."},
          {Snare, 2, "....|....|....|..g."},
          {RideBell, 3, "x...|x...|x...|x..."}}},
        {{"R---|----|R---|--5-", "R.R.|R.R.|R.R.|5.5."},
         {"R---|--5-|8---|--5-", "R..R|..5.|8..7|..6."}},
        {{"l---|----|l---|----", "l---|--l-|--l-|----"},
         {"x---|--u-|x---|--u-", "X---|----|X---|--u-"}},
        {"5---|----|----|----|3---|----|----|----", "R---|----|----|----|3---|----|5---|----"},
        {{"Rock Ballad 1", 72, 0, 0, 0, 0, Overdrive, FingerBass, Strings},
         {"Rock Ballad 2", 80, 1, 1, 1, 1, Piano, FingerBass, WarmPad}}};
}

// All four bass strings are silent on beat one: the first note comes on cell 6 and the root or
// octave on cell 12, beat four. The feel sets .anticipate for this family alone, to go with these
// lines. A note added on cell 0 would break the shape they rely on. In the second groove no lane
// is marked 2, so Main B has the same drums as A and the maracas join in C.
StyleFamily Salsa()
{
    // No kit: clave, bell, congas, timbales and bongos, in eighths at salsa tempo; the clave
    // runs over two bars, the piano plays a montuno and the bass a tumbao off beat one.
    return {"Salsa", 0x0404, 16,
        {{{Claves, 1, "....|x...|x...|....|x...|..x.|....|x..."},
          {Cowbell, 1, "x...|x...|x...|x..."},
          {CongaMute, 1, "....|x...|....|...."},
          {CongaOpen, 1, "....|....|....|x.x."},
          {Shaker, 1, "xoxo|xoxo|xoxo|xoxo"},
          {Maracas, 2, "x.o.|x.o.|x.o.|x.o."},
          {TimbaleHigh, 3, "x...|x...|x.x.|..x.|x...|x.x.|..x.|..x."},
          {BongoHigh, 4, "x.o.|x.o.|x.o.|x.o."}},
         {{Claves, 1, "x...|..x.|....|x...|....|x...|x...|...."},
          {Cowbell, 1, "x...|x.x.|x...|x.x."},
          {CongaMute, 1, "....|x...|....|...."},
          {CongaOpen, 1, "....|....|....|x.x."},
          {Shaker, 1, "xoxo|xoxo|xoxo|xoxo"},
          {Maracas, 3, "x.o.|x.o.|x.o.|x.o."},
          {TimbaleLow, 4, "....|....|....|....|....|....|....|x.x."}}},
        {{"....|..5-|----|R---", "....|..5-|--3-|R---"},
         {"....|..5-|----|8---", "....|..5-|--5-|8---"}},
        {{"l...|u.l.|..u.|l.u.|..u.|l.u.|l...|u.u.", "0.3.|2.3.|1.3.|2.3.|..3.|2.3.|0.3.|2.3."},
         {"x...|..x.|..x.|....|..x.|..x.|x...|x...", "0.2.|3.2.|1.2.|3.2.|0.2.|3.2.|1.3.|2.3."}},
        {"5---|----|----|----|3---|----|----|----"},
        {{"Salsa 1", 180, 0, 0, 0, -1, Piano, AcousticBass, Trumpet},
         {"Salsa 2", 192, 1, 1, 1, 0, Piano, FingerBass, Brass},
         {"Salsa 3", 168, 0, 1, 0, 0, BrightPiano, AcousticBass, Trombone}}};
}

// The sixteenths in this family come in a long-short shape: the kick's "x..x" hits the first and
// last cell of each beat, so the last cell leads into the next beat. The bass strings follow the
// same cells, "R..5|5..." giving notes on 0, 3 and 4.
StyleFamily Samba()
{
    // The shaker plays every sixteenth, but only the outer cells of each beat are full hits and
    // the two inner ones are soft, which repeats the kick's shape. "Samba 3" has the first groove
    // with the second bass and comping pairs, so a change to either pair also alters "Samba 2".
    return {"Samba", 0x0404, 16,
        {{{Stick, 1, "x..x|..x.|..x.|.x.."},
          {Kick, 1, "x..x|x..x|x..x|x..x"},
          {Shaker, 1, "xoox|xoox|xoox|xoox"},
          {HatPedal, 1, "..o.|..o.|..o.|..o."},
          {Tambourine, 2, "x.xx|x.xx|x.xx|x.xx"},
          {CongaOpen, 3, "....|..x.|....|..xx"},
          {Cowbell, 4, "x..x|..x.|x..x|..x."}},
         {{Claves, 1, "x..x|..x.|..x.|.x.."},
          {Kick, 1, "x..x|x..x|x..x|x..x"},
          {HatClosed, 1, "xooo|xooo|xooo|xooo"},
          {Snare, 2, "g.gx|g.gx|g.gx|g.gx"},
          {CongaMute, 3, "..x.|..x.|..x.|..x."}}},
        {{"R..5|5...|R..5|5...", "R..5|5..5|8..5|5..3"},
         {"R..R|5...|R..R|5...", "R..3|5..5|R..3|5..6"}},
        {{"x.xx|.x.x|.x.x|.x.x", "x.xx|.xxx|.x.x|.xxx"},
         {"x..x|..x.|..x.|.x..", "x.ux|.ux.|.ux.|.ux."}},
        {"5---|----|----|----|3---|----|----|----"},
        {{"Samba 1", 100, 0, 0, 0, -1, Nylon, AcousticBass, Flute},
         {"Samba 2", 108, 1, 1, 1, 0, Piano, FingerBass, Brass},
         {"Samba 3", 96, 0, 1, 1, 0, CleanGuitar, AcousticBass, Strings}}};
}

// The snare stays on beats two and four throughout, and the interest is in the cells around it.
// The feel for this family gives the second largest backbeat delay in the table, 8 ms, so the
// backbeat drags more than in the neighbouring families while the grid itself stays straight.
StyleFamily Soul()
{
    // The first kick lane hits cells 0, 7 and 10: the hit on 7 is the last sixteenth before beat
    // three and takes the place of a kick on that beat. The first comping string then plays on
    // cells 2, 6, 10 and 14, so the chords keep off the beats that the drums mark.
    return {"Soul", 0x0404, 16,
        {{{HatClosed, 1, "x.x.|x.x.|x.x.|x.x."},
          {Kick, 1, "x...|...x|..x.|...."},
          {Snare, 1, "....|X...|....|X..."},
          {Tambourine, 2, "....|x...|....|x..."},
          {Snare, 3, "..g.|....|..g.|.g.."},
          {HatOpen, 4, "..x.|....|..x.|...."}},
         {{HatClosed, 1, "xxxx|xxxx|xxxx|xxxx"},
          {Kick, 1, "x..x|....|x.x.|...."},
          {Snare, 1, "....|X...|....|X..."},
          {Clap, 2, "....|x...|....|x..."},
          {Snare, 3, ".g..|..g.|.g..|..g."},
          {Ride, 4, "x.x.|x.x.|x.x.|x.x."}}},
        {{"R..R|..5.|R..R|..5.", "R..R|..5.|8..7|..6."},
         {"R---|..R.|5---|..3.", "R.8.|..R.|5.8.|..3."}},
        {{"..u.|..u.|..u.|..u.", "x-.u|---u|x-.u|---u"},
         {"x---|--x.|x---|--x.", "x--x|---x|----|x---"}},
        {"5---|----|----|----|3---|----|----|----", "R---|----|5---|3---"},
        {{"Soul 1", 96, 0, 0, 0, 0, EPiano, FingerBass, Brass},
         {"Soul 2", 104, 1, 1, 1, -1, CleanGuitar, FingerBass, Organ},
         {"Soul 3", 84, 0, 1, 1, 1, Piano, FingerBass, Strings},
         {"Soul 4", 108, 1, 0, 0, 1, Organ, FingerBass, Brass}}};
}

// Triplet cells again, but the two grooves differ in what carries the time. The first has the ride
// on cells 0, 3, 5, 6, 9 and 11, with the pedal hat on beats two and four; the second gives the
// long-short pulse to the snare and adds the ride only from Main B. In both the kick is ghosted,
// so the bass remains the foundation.
StyleFamily Swing()
{
    // The first bass string is a two-beat line, root on one and fifth on three. The second pair
    // walks a note to each beat, and its longer string runs up to the octave in one bar and comes
    // down in the next: R, 3, 5, 6, 8, 7, 6, 5. The first comping pattern has chords on cells 0
    // and 5, so the second comes on the last triplet of beat two, just before three.
    return {"Swing", 0x0404, 12,
        {{{Ride, 1, "x..|x.x|x..|x.x"},
          {HatPedal, 1, "...|x..|...|x.."},
          {Kick, 1, "g..|g..|g..|g.."},
          {Snare, 2, "...|..g|...|..g"},
          {Snare, 3, "..g|...|.g.|..x"}},
         {{Snare, 1, "x.x|x.x|x.x|x.x"},
          {HatPedal, 1, "...|x..|...|x.."},
          {Kick, 1, "g..|...|g..|..."},
          {Ride, 2, "x..|x.x|x..|x.x"},
          {Stick, 3, "...|x..|...|x.."},
          {RideBell, 4, "...|..x|...|..x"}}},
        {{"R..|...|5..|...", "R..|3..|5..|6.."},
         {"R..|2..|3..|5..", "R..|3..|5..|6..|8..|7..|6..|5.."}},
        {{"x..|..x|...|...", "x..|..x|...|..x"},
         {"...|x..|...|x..", "..x|x..|..x|x.."},
         {"x..|x..|x..|x..", "x..|x.x|x..|x.x"}},
        {"5--|---|---|---|3--|---|---|---", "R--|---|3--|---"},
        {{"Swing 1", 120, 0, 0, 0, -1, Piano, AcousticBass, Brass},
         {"Swing 2", 160, 0, 1, 1, 0, JazzGuitar, AcousticBass, Brass},
         {"Swing 3", 104, 1, 0, 0, 1, Piano, AcousticBass, TenorSax},
         {"Swing 4", 192, 1, 1, 2, 0, Piano, AcousticBass, Brass},
         {"Swing 5", 138, 0, 1, 2, 1, Vibes, AcousticBass, Clarinet},
         {"Swing 6", 216, 1, 1, 1, -1, JazzGuitar, AcousticBass, Brass}}};
}

// The first groove is a march of four even kicks with one snare hit on cell 14, the last off-beat,
// which pushes into the next bar. The second has a broken kick on cells 0, 3 and 8 and moves the
// push to a three-note snare run from Main B.
StyleFamily Tango()
{
    // That run, ".xxx" on the last beat, covers cells 13, 14 and 15 and leaves beat four itself to
    // the stick. The comping in both pairs always strikes beat one, accented in all but one
    // string, and the feel cuts its notes short with the smallest hold value given, 0.4.
    return {"Tango", 0x0404, 16,
        {{{Kick, 1, "x...|x...|x...|x..."},
          {Snare, 1, "....|....|....|..x."},
          {Stick, 2, "x..x|....|x...|...."},
          {Tambourine, 3, "....|x...|....|x..."}},
         {{Kick, 1, "x..x|....|x...|...."},
          {Stick, 1, "....|x...|....|x..."},
          {Snare, 2, "....|....|....|.xxx"},
          {Tambourine, 3, "x.x.|x.x.|x.x.|x.x."},
          {Ride, 4, "x...|x...|x...|x..."}}},
        {{"R..5|R...|5...|....", "R..5|R...|5..6|5..."},
         {"R...|5...|R...|5...", "R..3|5...|8..5|3..."}},
        {{"X...|x...|X...|x...", "X..x|x...|X..x|x..x"},
         {"x..x|....|x...|x...", "X..x|..x.|x..x|.xx."}},
        {"5---|----|----|----|3---|----|----|----"},
        {{"Tango 1", 118, 0, 0, 0, 0, Bandoneon, AcousticBass, Violin},
         {"Tango 2", 126, 1, 1, 1, -1, Piano, AcousticBass, Strings}}};
}

// The kick never leaves the four beats; variety comes from the bass and the lanes above. The first
// bass string plays only on cells 2, 6, 10 and 14, the same cells as the open hat of the first
// groove, so low and high answer the kick together.
StyleFamily Techno()
{
    // The second bass pair fills all 16 cells: one string repeats the root, the other alternates
    // root and octave, then ends the bar with "5858" so that the loop has an audible turn. The
    // first pad holds one tone for two full bars, 32 cells, while the second changes from fifth to
    // third at the second bar.
    return {"Techno", 0x0404, 16,
        {{{Kick, 1, "X...|X...|X...|X..."},
          {HatOpen, 1, "..x.|..x.|..x.|..x."},
          {HatClosed, 2, "xxxx|xxxx|xxxx|xxxx"},
          {Clap, 3, "....|x...|....|x..."},
          {Ride, 4, "x.x.|x.x.|x.x.|x.x."}},
         {{Kick, 1, "X...|X...|X...|X..."},
          {HatClosed, 1, "x.xx|x.xx|x.xx|x.xx"},
          {Clap, 2, "....|x...|....|x..."},
          {Cowbell, 3, "..x.|...x|..x.|...x"},
          {HatOpen, 4, "..x.|..x.|..x.|..x."}}},
        {{"..R.|..R.|..R.|..R.", "R.RR|..R.|R.RR|..8."},
         {"RRRR|RRRR|RRRR|RRRR", "R8R8|R8R8|R8R8|5858"}},
        {{"u..u|..u.|..u.|..u.", "u..u|..u.|u..u|.uu."},
         {"x---|----|----|----", "x---|----|x---|----"}},
        {"R---|----|----|----|----|----|----|----", "5---|----|----|----|3---|----|----|----"},
        {{"Techno 1", 132, 0, 0, 0, 0, PolySynth, SynthBass, WarmPad},
         {"Techno 2", 138, 1, 1, 1, -1, SquareLead, SynthBass2, SynthStrings},
         {"Techno 3", 142, 0, 1, 0, 1, SawLead, SynthBass, WarmPad}}};
}

// The one family outside 4/4: 0x0304 is three beats of a quarter note. Its 12 cells are not
// triplets but three beats of four, as the groups of four show, so the grid number alone does not
// tell how a beat divides; it has to be read with the meter. No swing is set for it, unlike the
// other families with 12 cells.
StyleFamily Waltz()
{
    // A bar here is three groups, so six groups make two bars, as in the pad, which changes from
    // fifth to third after 12 cells. A string copied from a 4/4 family on 16 cells would not fit.
    // The second groove stops at lane 2, so Main C and D bring no further drums to "Waltz 2".
    return {"Waltz", 0x0304, 12,
        {{{Kick, 1, "x...|....|...."},
          {Stick, 1, "....|x...|x..."},
          {HatPedal, 2, "....|x...|x..."},
          {HatClosed, 3, "x.x.|x.x.|x.x."},
          {Ride, 4, "x...|x...|x..."}},
         {{Kick, 1, "x...|....|...."},
          {Snare, 1, "....|o...|o..."},
          {Ride, 1, "x...|x.x.|x..."},
          {Tambourine, 2, "....|x...|x..."}}},
        // The bass takes beat one and leaves two and three to the comping.
        {{"R---|----|....", "R---|----|..5."},
         {"R---|----|....|8---|----|....", "R---|----|..5.|8---|----|..5."}},
        {{"....|x---|x---", "....|x-x-|x---"},
         {"x---|u---|u---", "x---|u-u-|u-u-"}},
        {"5---|----|----|3---|----|----"},
        {{"Waltz 1", 96, 0, 0, 0, 0, Piano, AcousticBass, Strings},
         {"Waltz 2", 168, 1, 1, 1, -1, Accordion, AcousticBass, Violin}}};
}

// Completes a family with the parts its own function leaves out. It works on its own copy of the
// family and hands that back, so the calls can be nested in the list below. Without a third
// argument the line is null, which is the case for most families here.
StyleFamily With(StyleFamily family, const FamilyFeel& feel, const char* line = nullptr)
{
    // This replaces the whole feel at once; anything a family function might set in it would be
    // lost, so feel settings belong in the list below.
    family.feel = feel;
    // Each line passed in below is a string literal, which lives as long as the program, so a
    // pointer to it cannot dangle. A temporary string's buffer would not give that guarantee.
    family.line = line;
    return family;
}

} // namespace

// The feel of each family: human spread and lean in milliseconds, where the crash marks a
// phrase, the hand percussion's accents, the fill, the clave kept through fills, the swing
// relaxing with the tempo, how the comping and the bass hold their notes (the pedal only where
// the family holds its chords) and the bass figure that ends its fills.
const std::vector<StyleFamily>& StyleFamilies()
{
    using F = FillKind;
    using I = IntroKind;
    // Initialised once, on the first call, and the language makes that step safe against
    // simultaneous first calls. Designated initialisers must follow the member order of
    // FamilyFeel, so .compHold comes before .bassHold and .fill before .clave; left-out members
    // take their defaults. Swing settings go with the four triplet families: Blues gives 2.0 at
    // tempo 72 and 1.7 at 130, and its rows, 72 to 128, lie inside that span. "Swing 3", at 104,
    // lies below its family's slow end of 110. Negative backbeat values, as for Dixie, lean ahead
    // of the beat. A new family function has no effect until it is added here.
    static const std::vector<StyleFamily> families {
        With(Default(), {.spreadMs = 5, .backbeatMs = 3, .compHold = 0.9,
            .autoSustain = true, .bassHold = 0.75, .approach = "435", .approach2 = "835", .intro = I::CountOff}),
        With(Ballad(), {.spreadMs = 7, .backbeatMs = 6, .bassMs = 4, .crashFrom = 5, .compHold = 0.95,
            .autoSustain = true, .bassHold = 0.9, .approach = "325", .approach2 = "865", .intro = I::Pickup}, "R.3.|5.8.|T.8.|5.3."),
        With(Blues(), {.spreadMs = 7, .backbeatMs = 6, .bassMs = 3, .crashFrom = 5, .swingSlow = 2.0, .swingFast = 1.7,
            .slowTempo = 72, .fastTempo = 130, .compHold = 0.5,
            .bassHold = 0.85, .approach = "R345", .approach2 = "8765", .intro = I::WalkUp}),
        With(BossaNova(), {.spreadMs = 5, .backbeatMs = 2, .crashFrom = 5, .fill = F::Bossa, .clave = Stick,
            .compHold = 0.9,
            .autoSustain = true, .bassHold = 0.85, .approach = "85", .approach2 = "365", .intro = I::Pickup}),
        With(ChaCha(), {.spreadMs = 5, .crashFrom = 5, .handAccent = 10, .fill = F::Timbales, .clave = Claves,
            .compHold = 0.5,
            .bassHold = 0.85, .approach = "355", .approach2 = "R35", .intro = I::Break}),
        With(Country(), {.spreadMs = 5, .backbeatMs = 2,
            .bassHold = 0.55, .approach = "R235", .approach2 = "3R5", .intro = I::CountOff}, "8---|7-6-|5---|3---|5---|6-5-|3---|----"),
        With(Dance(), {.spreadMs = 2, .crashFrom = 4, .fill = F::Electronic, .compHold = 0.5,
            .bassHold = 0.55, .approach = "R8R5", .approach2 = "8R5", .intro = I::Build}),
        With(Disco(), {.spreadMs = 3, .backbeatMs = 2, .fill = F::Electronic,
            .bassHold = 0.55, .approach = "8765", .approach2 = "R345", .intro = I::Build}),
        With(Dixie(), {.spreadMs = 8, .backbeatMs = -3, .crashFrom = 5, .fill = F::Brushes, .swingSlow = 1.8,
            .swingFast = 1.5, .slowTempo = 150, .fastTempo = 220,
            .bassHold = 0.85, .approach = "6545", .approach2 = "8765", .intro = I::WalkUp}),
        With(Folk(), {.spreadMs = 7, .backbeatMs = 3, .bassMs = 2, .crashFrom = 5, .compHold = 0.8,
            .autoSustain = true, .bassHold = 0.6, .approach = "R35", .approach2 = "R365", .intro = I::CountOff}, "5...|3...|R...|3.5."),
        With(Funk(), {.spreadMs = 3, .backbeatMs = 2, .crashFrom = 4,
            .bassHold = 0.55, .approach = "5R85", .approach2 = "R865", .intro = I::CountOff}),
        With(Latin(), {.spreadMs = 5, .crashFrom = 5, .handAccent = 10, .fill = F::Timbales, .clave = Claves,
            .compHold = 0.5,
            .bassHold = 0.9, .approach = "585", .approach2 = "3565", .intro = I::Break}),
        With(LatinRock(), {.spreadMs = 5, .backbeatMs = 3, .crashFrom = 4, .handAccent = 10,
            .fill = F::Timbales, .clave = Claves, .compHold = 0.5,
            .bassHold = 0.75, .approach = "R535", .approach2 = "865", .intro = I::Break}),
        With(Pop(), {.spreadMs = 4, .backbeatMs = 3, .crashFrom = 4, .compHold = 0.9,
            .autoSustain = true, .bassHold = 0.75, .approach = "365", .approach2 = "R3R5", .intro = I::CountOff}, "R.5.|8.5.|3.5.|8.5."),
        With(Reggae(), {.spreadMs = 8, .backbeatMs = 14, .bassMs = 8, .crashFrom = 5, .fill = F::Reggae,
            .bassHold = 0.7, .approach = "8535", .approach2 = "385"}),
        With(Rhumba(), {.spreadMs = 5, .crashFrom = 5, .handAccent = 10, .fill = F::Timbales, .clave = Claves,
            .compHold = 0.6,
            .bassHold = 0.85, .approach = "535", .approach2 = "8R5", .intro = I::Break}),
        With(RockAndRoll(), {.spreadMs = 6, .backbeatMs = -2, .crashFrom = 3, .swingSlow = 2.0, .swingFast = 1.75,
            .slowTempo = 140, .fastTempo = 180, .bassHold = 0.6, .approach = "3565", .approach2 = "R365", .intro = I::CountOff}),
        With(Rock(), {.spreadMs = 5, .backbeatMs = 4, .crashFrom = 3, .compHold = 0.6,
            .bassHold = 0.7, .approach = "5675", .approach2 = "R245", .intro = I::CountOff}),
        With(RockBallad(), {.spreadMs = 6, .backbeatMs = 6, .bassMs = 3, .crashFrom = 4, .compHold = 0.95,
            .autoSustain = true, .bassHold = 0.9, .approach = "8765", .approach2 = "R325", .intro = I::Pickup}),
        With(Salsa(), {.spreadMs = 4, .crashFrom = 5, .handAccent = 10, .fill = F::Timbales, .clave = Claves,
            .bassHold = 0.9, .anticipate = true, .approach = "R65", .approach2 = "835", .intro = I::Break}),
        With(Samba(), {.spreadMs = 4, .crashFrom = 5, .handAccent = 10, .fill = F::Samba, .clave = Stick,
            .compHold = 0.5,
            .bassHold = 0.7, .approach = "855", .approach2 = "R3R5", .intro = I::Break}),
        With(Soul(), {.spreadMs = 6, .backbeatMs = 8, .bassMs = 3, .crashFrom = 4, .compHold = 0.9,
            .autoSustain = true, .bassHold = 0.75, .approach = "6545", .approach2 = "R235", .intro = I::CountOff},
            "....|..8-|7-5-|----|....|..5-|6-5-|3---"),
        With(Swing(), {.spreadMs = 7, .backbeatMs = 2, .crashFrom = 5, .fill = F::Brushes, .swingSlow = 2.0,
            .swingFast = 1.5, .slowTempo = 110, .fastTempo = 220,
            .bassHold = 0.9, .approach = "3465", .approach2 = "8765", .intro = I::WalkUp, .drumsDb = 3}, "8..|7..|6..|5..|3..|5..|6..|5.."),
        With(Tango(), {.spreadMs = 4, .crashFrom = 5, .fill = F::Tango, .compHold = 0.4,
            .bassHold = 0.55, .approach = "5R5", .approach2 = "R85"}, "8.7.|6.5.|4.3.|2.R."),
        With(Techno(), {.spreadMs = 1, .crashFrom = 4, .fill = F::Electronic, .compHold = 0.5,
            .bassHold = 0.55, .approach = "RR85", .approach2 = "R535", .intro = I::Build}),
        With(Waltz(), {.spreadMs = 6, .crashFrom = 5, .fill = F::Waltz, .compHold = 0.6,
            .bassHold = 0.75, .approach = "3R5", .approach2 = "865"}, "5---|3---|R---|3---|5---|8---"),
    };
    // Callers get a reference to the one shared table, not a copy. It is const and keeps its
    // address for the rest of the program, so references into it stay valid between calls.
    return families;
}

} // namespace stylegen
