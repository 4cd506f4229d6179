// The geometry helpers (2-D points and vectors, 3-D vectors, 3x3 and 4x4 matrices) and the
// text transformation: the settings record and SetTransform, the callback that resets,
// initialises and prompts for them and switches deform; the Deform button; the scale and base
// matrix of the settings; the placement of one character's entities, straight or along a
// circle, bent onto it when deform is on; the bounding box of entities and the deform check.
// The placement of a line is one pass over its characters from character 0, which takes what
// the whole pass shares (the line's matrix, its start angle on the circle and every
// character's offset) so that each later character costs its own entities only.

#include "transform.h"

#include <cmath>

#include "ent2d.h"
#include "settings.h"
#include "status.h"
#include "vmain.h"
#include "vy_text.h"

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

// ---------------------------------------------------------------------------------------------
// Text transformation: the settings record and its menu callback, the placement of the
// characters, the deform check and the Deform button
// ---------------------------------------------------------------------------------------------

TextTransform transform;

namespace {

// The placement of one pass over the characters, set when character 0 is placed.
double text_matrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
double text_scale = 0.0;
double text_start_angle = 0.0;
// The x offset of every character of the line (CharOffset), taken in one pass at character 0
// instead of a sum from the line's start for each character.
double text_char_offset[VY_MAX_CHARS];
int text_char_offsets = 0;

// The offsets of the pass: taken when character 0 is placed.
void CharOffsetsPrepare(void)
{
    text_char_offsets = Textdata.char_count < VY_MAX_CHARS ? Textdata.char_count : VY_MAX_CHARS;
    if (text_char_offsets < 0)
        text_char_offsets = 0;
    CharOffsetsGet(&Textdata, text_char_offsets, text_char_offset);
}

// The offset of character i in this pass (CharOffset's point).
void CharOffsetOfPass(int i, double offset[2])
{
    if (i >= 0 && i < text_char_offsets) {
        offset[0] = text_char_offset[i];
        offset[1] = 0.0;
    } else {
        CharOffset(&Textdata, i, offset);
    }
}

// The size a new text starts with, by the model's length unit: 10 millimetres, or the nearest
// round size in the model's own unit.
double InitialSize(int unit)
{
    switch (unit) {
    case PRODB_UNIT_INCH:
        return 1.0;
    case PRODB_UNIT_FOOT:
        return 1.0 / 12;
    case PRODB_UNIT_MM:
        return 10.0;
    case PRODB_UNIT_CM:
        return 1.0;
    case PRODB_UNIT_M:
        return 0.1;
    default:
        return 10.0;
    }
}

}  // namespace

int SetTransform(ProAppData, int action)
{
    switch (action) {
    case TRANSFORM_RESET:
        transform.size = 0.0;
        break;
    case TRANSFORM_INIT: {
        if (transform.size != 0.0)
            break;
        void *model = pro_get_current_object();
        int unit = 0;
        double a = 0.0, b = 0.0;
        if (prodb_get_model_units(model, PRODB_UNITS_LENGTH, &unit, &a, &b) != 0) {
            transform.size = InitialSize(unit);
            LogPrint("UNIT = %d ", unit);
        } else {
            transform.size = 10.0;
        }
        LogPrint("Init Size = %f\n", transform.size);
        transform.shearx = 0.0;
        transform.rotation = 0.0;
        transform.radius = 0.0;
        transform.origin[0] = 0.0;
        transform.origin[1] = 0.0;
        transform.spacing = 0;
        transform.deform = DEFORM_OFF;
        break;
    }
    case TRANSFORM_SIZE: {
        double range[2] = {kSizeRange.min, kSizeRange.max};
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Enter text size between %0(5.3)f and %1(5.3)f [%2(5.3)f] :", &range[0], &range[1], &transform.size ));
        STATUS_CHECK(ProMessageDoubleRead( range, &transform.size ));
        STATUS_CHECK(ProMenubuttonUnhighlight( "VYXT MODIFY", "Size" ));
        break;
    }
    case TRANSFORM_SPACING: {
        int intrange[2] = {kSpacingRange.min, kSpacingRange.max};
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Enter text spacing between %0d and %1d [%2d] :", &intrange[0], &intrange[1], &transform.spacing ));
        STATUS_CHECK(ProMessageIntegerRead( intrange, &transform.spacing ));
        STATUS_CHECK(ProMenubuttonUnhighlight( "VYXT MODIFY", "Spacing" ));
        break;
    }
    case TRANSFORM_SHEAR: {
        double range[2] = {kShearRange.min, kShearRange.max};
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Enter text shear between %0(5.3)f and %1(5.3)f [%2(5.3)f] :", &range[0], &range[1], &transform.shearx ));
        STATUS_CHECK(ProMessageDoubleRead( range, &transform.shearx ));
        STATUS_CHECK(ProMenubuttonUnhighlight( "VYXT MODIFY", "Shear" ));
        break;
    }
    case TRANSFORM_ROTATE: {
        double range[2] = {kRotateRange.min, kRotateRange.max};
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Enter text rotate between %0(5.3)f and %1(5.3)f [%2(5.3)f] :", &range[0], &range[1], &transform.rotation ));
        STATUS_CHECK(ProMessageDoubleRead( range, &transform.rotation ));
        STATUS_CHECK(ProMenubuttonUnhighlight( "VYXT MODIFY", "Rotate" ));
        break;
    }
    case TRANSFORM_RADIUS:
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Enter radius [%0(5.3)f] :", &transform.radius ));
        STATUS_CHECK(ProMessageDoubleRead( NULL, &transform.radius ));
        STATUS_CHECK(ProMenubuttonUnhighlight( "VYXT MODIFY", "Radius" ));
        break;
    case TRANSFORM_ORIGIN:
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Enter text coordinate X [%0(5.3)f] :", &(transform.origin[0]) ));
        STATUS_CHECK(ProMessageDoubleRead( NULL, &(transform.origin[0]) ));
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Enter text coordinate Y [%0(5.3)f] :", &(transform.origin[1]) ));
        STATUS_CHECK(ProMessageDoubleRead( NULL, &(transform.origin[1]) ));
        STATUS_CHECK(ProMenubuttonUnhighlight( "VYXT MODIFY", "Origin" ));
        break;
    case TRANSFORM_DEFORM:
        transform.deform = transform.deform == DEFORM_OFF ? DEFORM_ON : DEFORM_OFF;
        LogPrint("Deform je : %d\n", transform.deform);
        break;
    default:
        break;
    }
    return 0;
}

int TransformDeformIsOn(void)
{
    return transform.deform == DEFORM_ON ? 1 : 0;
}

namespace {

// Whether the menu VYXT DEFORM is shown; a query that fails counts as not shown.
int DeformMenuShown(void)
{
    ProBoolean visible = PRO_B_FALSE;
    if (ProMenuVisibilityGet("VYXT DEFORM", &visible) != PRO_TK_NO_ERROR)
        visible = PRO_B_FALSE;
    return visible != PRO_B_FALSE;
}

}  // namespace

void DeformMenuDisable(bool switch_deform_off)
{
    if (switch_deform_off && TransformDeformIsOn()) {
        SetTransform(NULL, TRANSFORM_DEFORM);
        STATUS_CHECK(ProMenubuttonUnhighlight( "VYXT DEFORM", "Deform" ));
    }
    if (DeformMenuShown())
        ProMenubuttonDeactivate("VYXT DEFORM", "Deform");
}

void DeformMenuEnable(void)
{
    if (DeformMenuShown())
        ProMenubuttonActivate("VYXT DEFORM", "Deform");
}

double TransformScaleGet(const TextTransform *tr)
{
    // No capital height (no text data built yet): the em stands in for it, and without either
    // the scale is 0, so that nothing placed is ever infinite.
    int height = tr->char_height;
    if (height <= 0)
        height = tr->em_size;
    if (height <= 0)
        return 0.0;
    return (1.0 / height) * tr->size;
}

void TransformBaseMatrixGet(const TextTransform *tr, double M[3][3])
{
    double N[3][3];
    Mat3Scale(M, TransformScaleGet(tr));
    Mat3Shear(N, tr->shearx);
    Mat3PostMultiply(M, N);
    if (tr->radius == 0.0) {
        Mat3Rotation(N, tr->rotation * GEOM_DEG_TO_RAD);
        Mat3PostMultiply(M, N);
        Mat3Translation(N, tr->origin);
        Mat3PostMultiply(M, N);
    }
}

double TransformArcAngle(const TextTransform *tr, double d)
{
    if (tr->radius == 0.0)
        return 0.0;
    // A radius so small that the angle overflows has no place on its circle: 0, rather than
    // an infinite angle whose sine and cosine would put NaN into every point.
    double a = d / tr->radius;
    return std::isfinite(a) ? a : 0.0;
}

namespace {

// Character i's entities on the circle of the settings' radius: lifted onto it, turned to their
// place along it and moved by the origin offset; bent onto it first when deform is on.
void CharPlaceOnCircle(const TextTransform *tr, int i, ProArray entity)
{
    double N[3][3], M[3][3];
    double offset[2], half[2];
    CharHalfAdvance(&Textdata, i, half);
    CharOffsetOfPass(i, offset);
    double lift[2] = {-text_scale * half[0], tr->radius};
    Mat3Copy(M, text_matrix);
    Mat3Translation(N, lift);
    Mat3PostMultiply(M, N);
    double theta = text_start_angle - TransformArcAngle(tr, text_scale * offset[0] + text_scale * half[0]);

    if (tr->deform != DEFORM_ON) {
        Mat3Rotation(N, theta);
        Mat3PostMultiply(M, N);
        Mat3Translation(N, tr->origin);
        Mat3PostMultiply(M, N);
        ZOK_Pro2dEntdefArrayTransform(entity, M);
    } else {
        ZOK_Pro2dEntdefArrayTransform(entity, M);
        if (ZOK_Pro2dEntdefArrayDeform(entity) != PRO_TK_NO_ERROR)
            ErrorPrint(" Warning: deform of character %d: points beyond the circle were moved onto it\n", i);
        ZOK_Pro2dEntdefArrayRotate(entity, theta);
        ZOK_Pro2dEntdefArrayTranslate(entity, tr->origin);
    }
}

}  // namespace

void TextCharPlace(const TextTransform *tr, int i, ProArray entity)
{
    double M[3][3];
    double offset[2];
    // A character without entities has nothing to map; character 0 sets up the pass all the
    // same.
    if (tr->radius == 0.0) {
        if (i == 0) {
            double base[3][3];
            CharOffsetsPrepare();
            JustifyOffset(&Textdata, offset);
            Mat3Translation(text_matrix, offset);
            TransformBaseMatrixGet(tr, base);
            Mat3PostMultiply(text_matrix, base);
        }
        if (entity != nullptr) {
            CharOffsetOfPass(i, offset);
            Mat3Translation(M, offset);
            Mat3PostMultiply(M, text_matrix);
            ZOK_Pro2dEntdefArrayTransform(entity, M);
        }
    } else {
        if (i == 0) {
            CharOffsetsPrepare();
            TransformBaseMatrixGet(tr, text_matrix);
            text_scale = TransformScaleGet(tr);
            JustifyOffset(&Textdata, offset);
            text_start_angle = tr->rotation * GEOM_DEG_TO_RAD - TransformArcAngle(tr, offset[0] * text_scale);
        }
        if (entity != nullptr)
            CharPlaceOnCircle(tr, i, entity);
    }
}

void Pnt2dBoxAdd(const double p[2], double min[2], double max[2])
{
    if (p[0] < min[0])
        min[0] = p[0];
    if (p[1] < min[1])
        min[1] = p[1];
    if (p[0] > max[0])
        max[0] = p[0];
    if (p[1] > max[1])
        max[1] = p[1];
}

void ZOK_Pro2dEntdefBoxAdd(const Pro2dEntdef *ent, double min[2], double max[2])
{
    if (ent == nullptr)
        return;
    if (ent->type == ENTTYPE_LINE) {
        const Pro2dLinedef *l = (const Pro2dLinedef *)ent;
        Pnt2dBoxAdd(l->end1, min, max);
        Pnt2dBoxAdd(l->end2, min, max);
    } else if (ent->type == ENTTYPE_SPLINE) {
        const Pro2dSplinedef *s = (const Pro2dSplinedef *)ent;
        for (unsigned k = 0; k < (unsigned)s->n_points; k++)
            Pnt2dBoxAdd(s->point_arr[k], min, max);
    }
}

// Whether the text, placed by the settings, can be bent onto the circle: a text that would
// reach the circle's centre, or as far sideways as its radius, cannot.
static bool DeformFits(void)
{
    double min[2] = {0.0, 0.0}, max[2] = {0.0, 0.0};
    P_Pro2dEntdef ent = nullptr;
    for (int k = 0; ZOK_TextDataEntityGet(&Textdata, k, &ent) == PRO_TK_NO_ERROR; k++)
        ZOK_Pro2dEntdefBoxAdd(ent, min, max);

    double d[2];
    Pnt2dDiff(d, max, min);
    d[0] = d[0] * 0.6;
    d[0] = d[0] * 0.6;

    double M[3][3];
    double shearx = transform.shearx;
    transform.shearx = std::fabs(shearx);
    TransformBaseMatrixGet(&transform, M);
    transform.shearx = shearx;
    Pnt2dTransform(d, M);

    const double R = transform.radius;
    double h;
    int refuse = 0;
    if (R > 0) {
        h = R;
    } else {
        h = d[1] + R;
        if (h >= 0)
            refuse = 1;
    }
    if (!refuse && std::fabs(d[0]) >= std::fabs(h))
        refuse = 1;
    // Settings that are not finite numbers (only stored parameters can bring them), and a
    // radius so large that the squares of the deformation overflow, would put NaN or infinity
    // into the placed points.
    double reach = std::fabs(R) + std::fabs(d[1]);
    if (!refuse && !(std::isfinite(d[0]) && std::isfinite(d[1]) && std::isfinite(h) && std::isfinite(reach * reach)))
        refuse = 1;
    return !refuse;
}

int TransformDeformCheck(void)
{
    const bool fits = !TransformDeformIsOn() || DeformFits();
    if (!fits)
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Cannot deform" ));
    return fits ? 1 : 0;
}
