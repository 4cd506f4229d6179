#pragma once

// Geometry of model items: surfaces and their data, and the curve records of display data.

#include "ProTypes.h"

PRO_BEGIN_C_DECLS

// ---- Curves -------------------------------------------------------------------------------
typedef int ProEnttype;
enum ProEnttypes {
    PRO_ENT_POINT = 1,
    PRO_ENT_LINE = 2,
    PRO_ENT_ARC = 3,
    PRO_ENT_SPLINE = 4,
    PRO_ENT_B_SPLINE = 5,
    PRO_ENT_CIRCLE = 6,
    PRO_ENT_ELLIPSE = 7
};

typedef struct {
    ProEnttype type;   // PRO_ENT_LINE
    Pro3dPnt end1;
    Pro3dPnt end2;
} ProLinedata;

// An arc: centre origin, radius, from start_angle to end_angle (radians) in the plane of the
// two direction vectors, vector1 at angle 0 and vector2 at a quarter turn.
typedef struct {
    ProEnttype type;   // PRO_ENT_ARC
    ProVector vector1;
    ProVector vector2;
    Pro3dPnt origin;
    double start_angle;
    double end_angle;
    double radius;
} ProArcdata;

typedef struct {
    ProEnttype type;   // PRO_ENT_POINT
    Pro3dPnt position;
} ProPointdata;

// One curve record: the kind first, then the fields of that kind.
typedef union {
    ProEnttype type;
    ProLinedata line;
    ProArcdata arc;
    ProPointdata point;
    double reserved_[20];
} ProCurvedata;

// ---- Surfaces -----------------------------------------------------------------------------
typedef struct vyx_surface_tag *ProSurface;

typedef int ProSrftype;
enum ProSrftypes {
    PRO_SRF_NONE = -3,
    PRO_SRF_PLANE = 34,
    PRO_SRF_CYL = 36,
    PRO_SRF_CONE = 37,
    PRO_SRF_TORUS = 38
};

// Orientation of a surface: PRO_SURF_ORIENT_IN (-1) when the material lies on the side its
// normal points to, that is, the outward normal is the opposite of the surface's own.
typedef int ProSurfaceOrient;
enum { PRO_SURF_ORIENT_IN = -1, PRO_SURF_ORIENT_NONE = 0, PRO_SURF_ORIENT_OUT = 1 };

// A plane: first axis e1, second axis e2, normal e3, and a point on it.
typedef struct {
    ProVector e1;
    ProVector e2;
    ProVector e3;
    Pro3dPnt origin;
} ProPlanedata;

// A cylinder about the axis e3 through origin.
typedef struct {
    ProVector e1;
    ProVector e2;
    ProVector e3;
    Pro3dPnt origin;
    double radius;
} ProCylinderdata;

typedef union {
    ProPlanedata plane;
    ProCylinderdata cylinder;
} ProSurfaceshapedata;

typedef struct {
    ProSrftype type;
    Pro2dPnt uv_min;
    Pro2dPnt uv_max;
    ProSurfaceOrient orient;
    ProSurfaceshapedata srf_shape;
    int id;
} ProSurfacedata;

typedef struct {
    ProType obj_type;   // PRO_SURFACE or PRO_CURVE
    union {
        ProSurfacedata *p_surface_data;
        ProCurvedata *p_curve_data;
    } data;
} ProGeomitemdata;

// The surface of a geometry item (a face of a solid or a datum plane).
PRO_TK_EXPORT ProError ProGeomitemToSurface(ProGeomitem *item, ProSurface *surface);
PRO_TK_EXPORT ProError ProSurfaceTypeGet(ProSurface surface, ProSrftype *type);
// A copy of the surface's data that the caller releases with ProGeomitemdataFree.
PRO_TK_EXPORT ProError ProSurfaceDataGet(ProSurface surface, ProGeomitemdata **data);
PRO_TK_EXPORT ProError ProGeomitemdataFree(ProGeomitemdata **data);

PRO_END_C_DECLS
