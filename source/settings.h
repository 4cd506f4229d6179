#pragma once

// The values the text settings can take, in one place: the ranges that the prompts of
// SetTransform offer for size, spacing, shear and rotation, the justification codes and the two
// deform values. The prompts pass the ranges to the host, which refuses a value outside them;
// the check of a stored feature parameter refuses what no prompt could have entered; the
// information report names a stored justification or deform value that lies outside them.
// Radius and origin have no range.

#include "vy_text.h"

// A closed range of a setting, bounds included.
struct DoubleRange {
    double min, max;
};
struct IntRange {
    int min, max;
};

inline constexpr DoubleRange kSizeRange = {0.01, 1000.0};     // model units
inline constexpr IntRange kSpacingRange = {-100, 200};        // percent of the em
inline constexpr DoubleRange kShearRange = {-60.0, 60.0};     // degrees
inline constexpr DoubleRange kRotateRange = {-360.0, 360.0};  // degrees

// The deform setting: the glyphs bent onto the circle, or not.
#define DEFORM_OFF 0
#define DEFORM_ON 1

// Whether a value lies in a range (a value that is no number lies in none).
inline bool InRange(DoubleRange range, double v)
{
    return v >= range.min && v <= range.max;
}
inline bool InRange(IntRange range, int v)
{
    return v >= range.min && v <= range.max;
}

// Whether a stored justification is one of the three of the JUSTIFY menu.
inline bool JustifyValid(int justify)
{
    return justify >= TEXT_JUSTIFY_LEFT && justify <= TEXT_JUSTIFY_RIGHT;
}

// Whether a stored deform value is one of the two that the Deform button sets.
inline bool DeformValid(int deform)
{
    return deform == DEFORM_OFF || deform == DEFORM_ON;
}
