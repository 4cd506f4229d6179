#pragma once

// Two-dimensional section entity records. Every record starts with its type; the second
// 32-bit word depends on the type. The add-in allocates and frees these records itself (C
// heap); the host copies what it is given.

#include "ProTypes.h"

PRO_BEGIN_C_DECLS

typedef int Pro2dEntType;
enum Pro2dEntTypes {
    PRO_2D_POINT = 1,
    PRO_2D_LINE = 2,
    PRO_2D_CIRCLE = 3,
    PRO_2D_ARC = 4,
    PRO_2D_TEXT = 5,
    PRO_2D_COORD_POINT = 6,
    PRO_2D_POLYLINE = 7,
    PRO_2D_SPLINE = 8
};

#ifndef ENTTYPE_POINT
#define ENTTYPE_POINT 1
#define ENTTYPE_LINE 2
#define ENTTYPE_ARC 4
#define ENTTYPE_POINT_ALT 6
#define ENTTYPE_POLYLINE 7
#define ENTTYPE_SPLINE 8
#endif

// The view common to every kind.
typedef struct {
    Pro2dEntType type;
    int id;
} Pro2dEntdef;

// A point (type 1, or 6).
typedef struct {
    Pro2dEntType type;
    int id;
    Pro2dPnt pnt;
} Pro2dPointdef;

// A line from end1 to end2 (type 2).
typedef struct {
    Pro2dEntType type;
    int id;
    Pro2dPnt end1;
    Pro2dPnt end2;
} Pro2dLinedef;

// An arc (type 4) about center, counter-clockwise from start_angle to end_angle (radians).
typedef struct {
    Pro2dEntType type;
    int id;
    Pro2dPnt center;
    double start_angle;
    double end_angle;
    double radius;
} Pro2dArcdef;

// A spline (type 8) through n_points points. tangency_type: bit 1 the start joins its
// neighbour tangentially, bit 2 the end does.
typedef struct {
    Pro2dEntType type;
    int tangency_type;
    int n_points;
    Pro2dPnt *point_arr;
    double start_tang_angle;
    double end_tang_angle;
} Pro2dSplinedef;

// A polyline (type 7) through n_points points.
typedef struct {
    Pro2dEntType type;
    int n_points;
    Pro2dPnt *point_arr;
} Pro2dPolylinedef;

typedef Pro2dEntdef *P_Pro2dEntdef;
typedef P_Pro2dEntdef *P_P_Pro2dEntdef;

PRO_END_C_DECLS
