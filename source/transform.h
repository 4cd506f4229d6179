#pragma once

// Two halves: the vector and matrix helpers that the whole add-in shares, and the text
// transformation, which places the text data's entities by the text settings.

// ---------------------------------------------------------------------------------------------
// Vector and matrix helpers
//
// 2-D points are two doubles (x, y); the same record serves as point and as direction vector.
// 3x3 matrices are homogeneous 2-D transforms in the row-vector convention: a point maps to
// [x' y' .] = [x y 1] x M, so a product A x B applies A first and then B. Only the first two
// columns are read; every constructor leaves the third column as in the identity.
// 4x4 matrices are the host's display transforms, stored by rows.
// None of these functions allocates memory or keeps state.
// ---------------------------------------------------------------------------------------------

// Stored constants, used exactly as written.
#define GEOM_EPS 1e-6
#define GEOM_FULL_TURN 6.28318530718
#define GEOM_HALF_TURN 3.14159265359
#define GEOM_DEG_TO_RAD 0.01745329251994

typedef double Mat3d[3][3];
typedef double Mat4d[4][4];

// 2-D points and vectors
double *Pnt2dCopy(double dst[2], const double src[2]);
void Pnt2dAddTo(double a[2], const double b[2]);
void Pnt2dSum(double out[2], const double a[2], const double b[2]);
void Pnt2dNegate(double p[2]);
void Pnt2dDiff(double out[2], const double a[2], const double b[2]);
int Pnt2dEqual(const double a[2], const double b[2]);
void Vec2dNormalize(double v[2]);
void Pnt2dTransform(double p[2], const double M[3][3]);

// 3-D vectors
void Pnt2dTo3d(double out[3], const double p[2]);
void Vec3dCopy(double dst[3], const double src[3]);
void Vec3dNegate(double v[3]);
int Vec3dPerpendicular(const double a[3], const double b[3]);

// 4x4 matrices
void Mat4Identity(double M[4][4]);
void Mat4FlipXZ(double M[4][4]);
void Mat4Multiply(double out[4][4], const double A[4][4], const double B[4][4]);

// 3x3 matrices
void Mat3Identity(double M[3][3]);
void Mat3Copy(double dst[3][3], const double src[3][3]);
void Mat3Multiply(double out[3][3], const double A[3][3], const double B[3][3]);
void Mat3PostMultiply(double M[3][3], const double N[3][3]);
void Mat3PreMultiply(double M[3][3], const double N[3][3]);
void Mat3Rotation(double M[3][3], double a);
void Mat3Translation(double M[3][3], const double v[2]);
void Mat3Scale(double M[3][3], double s);
void Mat3ScaleXY(double M[3][3], const double v[2]);
void Mat3Shear(double M[3][3], double degrees);

// ---------------------------------------------------------------------------------------------
// End of the vector and matrix helpers
// ---------------------------------------------------------------------------------------------

// ---------------------------------------------------------------------------------------------
// Text transformation
//
// The text settings (size, spacing, shear, rotation, radius, origin offset, deform), the menu
// callback that prompts for them, the placement of one character's entities from font units
// into sketch coordinates (straight, on a circle, bent onto the circle), the deform check and
// the Deform button.
// ---------------------------------------------------------------------------------------------

#include "ProToolkit.h"

typedef struct TextTransform {
    double shearx;    // degrees; x + y * tan(shearx): positive values lean the tops right
    double size;      // model units: height of the capitals; 0.0 means not initialised
    double rotation;  // degrees, counter-clockwise
    double radius;    // 0 straight; > 0 clockwise over the top of the circle; < 0 along its bottom
    int deform;       // DEFORM_ON (settings.h): glyphs bent onto the circle; DEFORM_OFF
    int em_size;      // units per em of the current font
    int char_height;  // capital height of the current font, font units
    int spacing;      // percent of the em added between letters
    double origin[2]; // offset of the text from the origin point, model units
} TextTransform;

extern TextTransform transform;

// Action codes of SetTransform.
#define TRANSFORM_RESET (-1)
#define TRANSFORM_INIT 0
#define TRANSFORM_SIZE 1
#define TRANSFORM_SPACING 2
#define TRANSFORM_SHEAR 3
#define TRANSFORM_ROTATE 4
#define TRANSFORM_RADIUS 5
#define TRANSFORM_ORIGIN 6
#define TRANSFORM_DEFORM 7

// The callback of the VYXT MODIFY and VYXT DEFORM buttons: resets or initialises the settings,
// prompts for one of them within its range (settings.h), or switches deform. Returns 0.
int SetTransform(ProAppData app_data, int action);
// 1 when deform is on.
int TransformDeformIsOn(void);
// Makes the Deform button inactive while VYXT DEFORM is shown. With switch_deform_off (as for a
// line font) it also switches deform off when it is on, and unhighlights the button.
void DeformMenuDisable(bool switch_deform_off);
// Makes the Deform button active while VYXT DEFORM is shown.
void DeformMenuEnable(void);
// Model units per font unit: size / char_height (size / em_size while no capital height is
// known, 0 when neither is).
double TransformScaleGet(const TextTransform *tr);
// The scale and shear of the settings, then for straight text (radius 0) their rotation and the
// origin offset: the placement of the line before each character's own offset.
void TransformBaseMatrixGet(const TextTransform *tr, double M[3][3]);
// The angle on the circle of the settings' radius that an arc of length d spans; 0 for straight
// text, and for an angle too large to be a number.
double TransformArcAngle(const TextTransform *tr, double d);
// Places the entities of character i of the text data (font units) in sketch coordinates; the
// characters of one pass are placed in ascending order starting with 0.
void TextCharPlace(const TextTransform *tr, int i, ProArray entity);
// 1 when deform is off or the text can be bent onto the circle; 0, after "VYXTEXT Cannot
// deform" to the user, when it cannot.
int TransformDeformCheck(void);
// Widens the box min .. max by the points of a line or a spline (other kinds add nothing), and
// by one point.
void ZOK_Pro2dEntdefBoxAdd(const Pro2dEntdef *ent, double min[2], double max[2]);
void Pnt2dBoxAdd(const double p[2], double min[2], double max[2]);

// ---------------------------------------------------------------------------------------------
// End of the text transformation
// ---------------------------------------------------------------------------------------------
