#pragma once

// Two-dimensional sketch entity records (lines, arcs, splines) as the add-in allocates, copies,
// merges, moves, deforms and frees them, and the host arrays of pointers to them.
// Every record lives on the C heap; only the arrays are host objects. An array owns the records
// it points to. A slot may hold a null pointer after a failed removal; every array operation
// here skips such a slot.

#include "ProToolkit.h"

// The tangency of a spline record (its tangency_type): bit TANGENCY_START, its start joins the
// neighbouring entity tangentially; bit TANGENCY_END, its end does. The whole value
// TANGENCY_CLOSED is what the TrueType simplification writes on a contour that it closed into
// one spline; its bit means neither end, and a merge drops it.
#define TANGENCY_START 1
#define TANGENCY_END 2
#define TANGENCY_BOTH (TANGENCY_START | TANGENCY_END)
#define TANGENCY_CLOSED 4

// Deformation helpers: moving a point vertically onto the circle about the origin whose radius
// is its |y|, and the polar angle of a unit vector.
int Pnt2dToCircle(double p[2]);
double Vec2dAngle(const double v[2]);

// Makes an arc record describe the minor arc between its end points; 1 when the two angles
// were exchanged, 0 otherwise (and for every record that is not an arc).
int ZOK_Pro2dArcdefMinorArc(Pro2dEntdef *ent);

// Single records
ProError ZOK_Pro2dLinedefAlloc(const double polygon[][2], Pro2dLinedef **linedef);
ProError ZOK_Pro2dLinedefCopy(Pro2dEntdef **newent, const Pro2dEntdef *ent);
void ZOK_Pro2dLinedefReverse(Pro2dLinedef *line);
int ZOK_Pro2dLinedefMerge(Pro2dLinedef *a, const Pro2dLinedef *b);
ProError ZOK_Pro2dArcdefAlloc(Pro2dArcdef **arcdef);
ProError ZOK_Pro2dArcdefCopy(Pro2dEntdef **newent, const Pro2dEntdef *ent);
ProError ZOK_Pro2dSplinedefAlloc(int np, Pro2dSplinedef **splinedef);
ProError ZOK_Pro2dSplinedefCopy(Pro2dEntdef **newent, const Pro2dEntdef *ent);
void ZOK_Pro2dSplinedefReverse(Pro2dSplinedef *spline);
void ZOK_Pro2dSplinedefTangencySet(Pro2dEntdef *ent, int bits);
ProError ZOK_Pro2dSplinedefMerge(Pro2dSplinedef *a, const Pro2dSplinedef *b);
void ZOK_Pro2dEntdefFree(Pro2dEntdef *ent);
ProError ZOK_Pro2dEntdefCopy(Pro2dEntdef **newent, const Pro2dEntdef *ent);
double *ZOK_Pro2dEntdefStartPoint(const Pro2dEntdef *ent);
double *ZOK_Pro2dEntdefEndPoint(const Pro2dEntdef *ent);
int ZOK_Pro2dLinedefIsHorizontal(const Pro2dEntdef *ent);
int ZOK_Pro2dLinedefIsVertical(const Pro2dEntdef *ent);
void ZOK_Pro2dEntdefTranslate(Pro2dEntdef *ent, const double v[2]);
void ZOK_Pro2dEntdefTransform(Pro2dEntdef *ent, const double M[3][3]);
void ZOK_Pro2dEntdefRotate(Pro2dEntdef *ent, double angle, const double M[3][3]);
// Bends the entity onto circles about the origin; a horizontal line becomes an arc (the record
// is replaced). Returns 0; PRO_TK_OUT_OF_MEMORY when the arc could not be made (the line is
// then kept and deformed point by point); PRO_TK_BAD_INPUTS when a point lay outside the
// deformation's domain (|x| > |y|) and was clamped onto its circle. No result is ever NaN.
ProError ZOK_Pro2dEntdefDeform(Pro2dEntdef **ent);

// Entity arrays (host arrays of P_Pro2dEntdef)
ProError ZOK_Pro2dEntdefArrayCopy(ProArray *newarray, ProArray array);
ProError ZOK_Pro2dEntdefArrayFlush(ProArray *array);
void ZOK_Pro2dEntdefArrayTransform(ProArray entity, const double M[3][3]);
void ZOK_Pro2dEntdefArrayTranslate(ProArray entity, const double v[2]);
void ZOK_Pro2dEntdefArrayRotate(ProArray entity, double angle);
// Returns the first non-zero status of the elements' deformation, else 0.
ProError ZOK_Pro2dEntdefArrayDeform(ProArray entity);
