#pragma once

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
