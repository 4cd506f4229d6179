// The intersection of two 2-D lines (status_geom.h), solved for the parameter t of the first
// line; lines whose directions are parallel within the tolerance have none.

#include "status_geom.h"

#include <cmath>

int LinesIntersect2d(const double p1[2], const double d1[2], const double p2[2], const double d2[2],
                     double out[2])
{
    double det = d1[1] * d2[0] - d2[1] * d1[0];
    if (std::fabs(det) < 1e-6)
        return 0;
    double t = ((p2[1] - p1[1]) * d2[0] - (p2[0] - p1[0]) * d2[1]) / det;
    out[0] = p1[0] + t * d1[0];
    out[1] = p1[1] + t * d1[1];
    return 1;
}
