#include "tools/stylegen/StyleRegister.h"

namespace stylegen {

CompRegister CompRegisterOf(uint8_t program)
{
    switch (program) {
    case 0: case 1: case 2: case 3:
        return {52, 6}; // a pianist's two hands: a low voice under an open right hand
    case 4: case 5:
        return {50, 5};
    case 11:
        return {59, 5}; // the vibraphone starts at F3: its chords sit above it
    case 16: case 17: case 18: case 19:
        return {55, 5}; // organ chords above the bass and the piano's left hand
    case 21: case 22: case 23:
        return {53, 5};
    case 28:
        return {52, 5}; // funk chops on the upper strings
    case 29: case 30:
        return {42, 7}; // driven chords from the low strings, never under E2
    case 24: case 25: case 26: case 27:
        return {43, 7}; // open shapes from the bass strings up
    case 105:
        return {58, 5}; // banjo chords from D3 up
    case 48: case 49: case 50: case 51:
        return {55, 6};
    case 56: case 57: case 58: case 59: case 60: case 61: case 62: case 63:
        return {57, 4}; // a brass section in close harmony
    default:
        return {57, 5}; // synthesizers and leads above the middle
    }
}

CompRegister MontunoRegister()
{
    return {60, 4};
}

int BassBaseOf(uint8_t program)
{
    return program == 38 || program == 39 ? 24 : 36;
}

NoteRange BassRangeOf(uint8_t program)
{
    const int base = BassBaseOf(program);
    return base < 36 ? NoteRange {base, base + 23} : NoteRange {28, 55};
}

bool IsPiano(uint8_t program)
{
    return program <= 5;
}

} // namespace stylegen
