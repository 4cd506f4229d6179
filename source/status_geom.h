#pragma once

// The geometry helper that stands beside the status module: the intersection of two 2-D lines,
// each given by a point and a direction, by which the reference selection finds where the two
// reference projections cross.

// Intersection of two 2-D lines p1 + t*d1 and p2 + u*d2.
// Returns 1 and writes the intersection into out; returns 0 and leaves out untouched when the
// lines are parallel or nearly so (|d1 x d2| below 1e-6; with unit directions the sine of the
// angle between them).
int LinesIntersect2d(const double p1[2], const double d1[2], const double p2[2], const double d2[2],
                     double out[2]);
