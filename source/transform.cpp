#include "transform.h"

#include <cmath>

// ---------------------------------------------------------------------------------------------
// Vector and matrix helpers
// ---------------------------------------------------------------------------------------------

double *Pnt2dCopy(double dst[2], const double src[2])
{
    dst[0] = src[0];
    dst[1] = src[1];
    return dst;
}

void Pnt2dAddTo(double a[2], const double b[2])
{
    a[0] += b[0];
    a[1] += b[1];
}

void Pnt2dSum(double out[2], const double a[2], const double b[2])
{
    out[0] = a[0] + b[0];
    out[1] = a[1] + b[1];
}

void Pnt2dNegate(double p[2])
{
    p[0] = -p[0];
    p[1] = -p[1];
}

void Pnt2dDiff(double out[2], const double a[2], const double b[2])
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
}

int Pnt2dEqual(const double a[2], const double b[2])
{
    return (std::fabs(a[0] - b[0]) < GEOM_EPS && std::fabs(a[1] - b[1]) < GEOM_EPS) ? 1 : 0;
}

void Vec2dNormalize(double v[2])
{
    double len = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (std::fabs(len) < GEOM_EPS)
        return;
    v[0] /= len;
    v[1] /= len;
}

void Pnt2dTransform(double p[2], const double M[3][3])
{
    double x = p[0] * M[0][0] + p[1] * M[1][0] + M[2][0];
    double y = p[0] * M[0][1] + p[1] * M[1][1] + M[2][1];
    p[0] = x;
    p[1] = y;
}

void Pnt2dTo3d(double out[3], const double p[2])
{
    out[0] = p[0];
    out[1] = p[1];
    out[2] = 0.0;
}

void Vec3dCopy(double dst[3], const double src[3])
{
    dst[0] = src[0];
    dst[1] = src[1];
    dst[2] = src[2];
}

void Vec3dNegate(double v[3])
{
    v[0] = -v[0];
    v[1] = -v[1];
    v[2] = -v[2];
}

int Vec3dPerpendicular(const double a[3], const double b[3])
{
    double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    return std::fabs(dot) < GEOM_EPS ? 1 : 0;
}

// The N x N identity, and the product out := A x B with out_ij the sum over k, in ascending
// order from 0, of A_ik * B_kj; out is a third matrix.
template <int N> static void MatIdentity(double M[N][N])
{
    for (int r = 0; r < N; r++)
        for (int c = 0; c < N; c++)
            M[r][c] = (r == c) ? 1.0 : 0.0;
}

template <int N> static void MatMultiply(double out[N][N], const double A[N][N], const double B[N][N])
{
    for (int i = 0; i < N; i++)
        for (int j = 0; j < N; j++) {
            double sum = 0.0;
            for (int k = 0; k < N; k++)
                sum += A[i][k] * B[k][j];
            out[i][j] = sum;
        }
}

void Mat4Identity(double M[4][4])
{
    MatIdentity<4>(M);
}

void Mat4FlipXZ(double M[4][4])
{
    Mat4Identity(M);
    M[0][0] = -1.0;
    M[2][2] = -1.0;
}

void Mat4Multiply(double out[4][4], const double A[4][4], const double B[4][4])
{
    MatMultiply<4>(out, A, B);
}

void Mat3Identity(double M[3][3])
{
    MatIdentity<3>(M);
}

void Mat3Copy(double dst[3][3], const double src[3][3])
{
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            dst[r][c] = src[r][c];
}

void Mat3Multiply(double out[3][3], const double A[3][3], const double B[3][3])
{
    MatMultiply<3>(out, A, B);
}

void Mat3PostMultiply(double M[3][3], const double N[3][3])
{
    double tmp[3][3];
    Mat3Multiply(tmp, M, N);
    Mat3Copy(M, tmp);
}

void Mat3PreMultiply(double M[3][3], const double N[3][3])
{
    double tmp[3][3];
    Mat3Multiply(tmp, N, M);
    Mat3Copy(M, tmp);
}

void Mat3Rotation(double M[3][3], double a)
{
    Mat3Identity(M);
    M[0][0] = std::cos(a);
    M[0][1] = std::sin(a);
    M[1][0] = -std::sin(a);
    M[1][1] = std::cos(a);
}

void Mat3Translation(double M[3][3], const double v[2])
{
    Mat3Identity(M);
    M[2][0] = v[0];
    M[2][1] = v[1];
}

void Mat3Scale(double M[3][3], double s)
{
    const double v[2] = {s, s};
    Mat3ScaleXY(M, v);
}

void Mat3ScaleXY(double M[3][3], const double v[2])
{
    Mat3Identity(M);
    M[0][0] = v[0];
    M[1][1] = v[1];
}

void Mat3Shear(double M[3][3], double degrees)
{
    Mat3Identity(M);
    M[1][0] = std::tan(degrees * GEOM_DEG_TO_RAD);
}

// ---------------------------------------------------------------------------------------------
// End of the vector and matrix helpers
// ---------------------------------------------------------------------------------------------
