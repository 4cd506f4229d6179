// The direction sample and the preview, as host display objects of the add-in's own classes.
//
// - Shared helpers: the owner of every object (the current model), display data in the
//   highlight colour, showing one object with its data, and making a class that an earlier
//   failed delete may have left in the host.
// - The direction sample: its scale from the view and window matrices, its placement on the
//   picked plane, its ten curves, Flip and its removal.
// - The preview: one object per character of the placed text data, the conversion of sketch
//   entities into display curves, and its removal.

#include "exttext.h"

#include <cmath>
#include <cstring>

#include "ent2d.h"
#include "feattree.h"
#include "status.h"
#include "vmain.h"
#include "vy_text.h"

ProExtobjClass extclass_fliptext = {};
ProExtobj extobj_fliptext = {};
ProExtobjClass extclass_previewtext = {};
ProExtobj extobj_previewtext[PREVIEW_MAX_OBJECTS] = {};
int extobj_count = 0;
int preview_class_created = 0;
int preview_shown = 0;

namespace {

// The display properties of every object: visible.
const int kDisplayPropsVisible = 1;
// Size of the sample against the view: 20 screen units.
const double kSampleScreenSize = 20.0;
// A quarter turn, as the arc curves use it for their second direction.
const double kQuarterTurn = 1.570796326795;
// Curve array of a preview: initial capacity and growth step.
const int kPreviewCurvesStep = 100;

// The current model as a model item, the owner of every display object.
ProError OwnerGet(ProModelitem *owner)
{
    std::memset(owner, 0, sizeof *owner);
    ProMdl model = nullptr;
    ProMdlType model_type = PRO_MDL_UNUSED;
    ProError st = STATUS_CHECK(ProMdlCurrentGet( &model ));
    if (st == PRO_TK_NO_ERROR)
        st = STATUS_CHECK(ProMdlTypeGet( model, &model_type ));
    if (st == PRO_TK_NO_ERROR)
        st = STATUS_CHECK(ProModelitemInit( model, -1, model_type, owner ));
    return st;
}

// New display data drawn solid in the highlight colour at a scale. Only the allocation's
// failure is returned (*data is then null); the settings' failures are logged.
ProError DispdatAllocStyled(double scale, ProWExtobjdata *data)
{
    *data = nullptr;
    ProError st = STATUS_CHECK(ProDispdatAlloc( data ));
    if (st != PRO_TK_NO_ERROR) {
        *data = nullptr;
    } else {
        int props = kDisplayPropsVisible;
        STATUS_CHECK(ProDispdatScaleSet( *data, scale ));
        STATUS_CHECK(ProDispdatColorSet( *data, PRO_COLOR_HIGHLITE ));
        STATUS_CHECK(ProDispdatLinestyleSet( *data, PRO_LINESTYLE_SOLID ));
        STATUS_CHECK(ProDispdatPropsSet( *data, &props, 0 ));
    }
    return st;
}

// Makes an object of the class with the display data and releases the data handle. Whether
// the object exists (*object names it; when it could not be made, *object is cleared).
bool ExtobjShow(ProExtobjClass *ext_class, ProModelitem *owner, ProExtobj *object, ProWExtobjdata *data)
{
    std::memset(object, 0, sizeof *object);
    const bool made = STATUS_CHECK(ProExtobjCreate( ext_class, owner, object )) == PRO_TK_NO_ERROR;
    if (made) {
        STATUS_CHECK(ProExtobjReusableSet( object ));
        STATUS_CHECK(ProExtobjdataAdd( object, ext_class, *data ));
    } else {
        std::memset(object, 0, sizeof *object);
    }
    STATUS_CHECK(ProExtobjdataFree( data ));
    return made;
}

// Creates a class. A class of that name still in the host (an earlier delete of it failed)
// is deleted first, and with it whatever objects it still had, so that one failed delete
// never blocks every later sample or preview.
ProError ExtClassCreate(ProExtobjClass *ext_class, const char *name, int number)
{
    ProStringToWstring(ext_class->name, name);
    ext_class->type = number;
    ProError st = STATUS_CHECK(ProExtobjClassCreate( ext_class ));
    if (st == PRO_TK_E_FOUND) {
        LogPrint("Class %s left over: deleted and created again\n", name);
        st = STATUS_CHECK(ProExtobjClassDelete( ext_class ));
        if (st == PRO_TK_NO_ERROR)
            st = STATUS_CHECK(ProExtobjClassCreate( ext_class ));
    }
    return st;
}

void Vec3dSet(double v[3], double x, double y, double z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

void LineCurveSet(ProCurvedata *c, double x1, double y1, double x2, double y2)
{
    c->line.type = PRO_ENT_LINE;
    Vec3dSet(c->line.end1, x1, y1, 0.0);
    Vec3dSet(c->line.end2, x2, y2, 0.0);
}

// An arc curve from angle 0 to end_angle in the plane of v1 (angle 0) and v2 (a quarter turn).
void ArcCurveSet(ProCurvedata *c, const double v1[2], const double v2[2], const double centre[2], double end_angle,
                 double radius)
{
    c->arc.type = PRO_ENT_ARC;
    Vec3dSet(c->arc.vector1, v1[0], v1[1], 0.0);
    Vec3dSet(c->arc.vector2, v2[0], v2[1], 0.0);
    Vec3dSet(c->arc.origin, centre[0], centre[1], 0.0);
    c->arc.start_angle = 0.0;
    c->arc.end_angle = end_angle;
    c->arc.radius = radius;
}

// The scale of the sample from the view's and the window's scale factors. A matrix that
// cannot be read counts as the identity. A mirrored window gives a negative factor: its size
// is what counts. A product that gives no usable scale (zero or not finite) gives the scale of
// identity matrices.
double SampleScale(void)
{
    ProMatrix mx;
    Mat4Identity(mx);
    if (STATUS_CHECK(ProViewMatrixGet( NULL, NULL, mx )) != PRO_TK_NO_ERROR)
        Mat4Identity(mx);
    double view_factor = std::sqrt(mx[0][0] * mx[0][0] + mx[1][0] * mx[1][0] + mx[2][0] * mx[2][0]);
    Mat4Identity(mx);
    if (STATUS_CHECK(ProWindowCurrentMatrixGet( mx )) != PRO_TK_NO_ERROR)
        Mat4Identity(mx);
    double scale = kSampleScreenSize / std::fabs(mx[0][0] * view_factor);
    LogPrint("scale = %f\n", scale);
    if (!std::isfinite(scale) || scale <= 0.0) {
        scale = kSampleScreenSize;
        LogPrint("scale = %f\n", scale);
    }
    return scale;
}

void VectorLog(const char *name, const double v[3])
{
    LogPrint("%s: [ %.3f, %.3f, %.3f ]\n", name, v[0], v[1], v[2]);
}

// The placement of the sample on the picked plane, set into its display data: its axes (the
// first axis and the normal turned over on a reversed surface) at the picked point. A failure
// ends it with its status.
ProError SamplePlacementSet(ProSelection sel, ProWExtobjdata disp_data)
{
    ProMatrix placement;
    Mat4Identity(placement);
    Pro3dPnt orig = {0.0, 0.0, 0.0};
    ProGeomitemdata *gdata = nullptr;
    ProError status = PickSurfaceDataGet(sel, false, &gdata);
    if (status == PRO_TK_NO_ERROR) {
        status = STATUS_CHECK(ProSelectionPoint3dGet( sel, orig ));
        if (status == PRO_TK_NO_ERROR) {
            LogPrint("Selected point: [ %f, %f, %f ]\n", orig[0], orig[1], orig[2]);
            const ProSurfacedata *sd = gdata->data.p_surface_data;
            ProVector e1, e2, e3;
            Vec3dCopy(e1, sd->srf_shape.plane.e1);
            Vec3dCopy(e2, sd->srf_shape.plane.e2);
            Vec3dCopy(e3, sd->srf_shape.plane.e3);
            VectorLog("vx", e1);
            VectorLog("vy", e2);
            VectorLog("vz", e3);
            LogPrint("orient %d\n", sd->orient);
            if (sd->orient == PRO_SURF_ORIENT_IN) {
                Vec3dNegate(e1);
                Vec3dNegate(e3);
            }
            status = STATUS_CHECK(ProMatrixInit( e1, e2, e3, orig, placement ));
            if (status == PRO_TK_NO_ERROR)
                STATUS_CHECK(ProDispdatTrfSet( disp_data, placement ));
        }
        STATUS_CHECK(ProGeomitemdataFree( &gdata ));
    }
    return status;
}

// Deletes the preview objects made so far; the count goes back to 0.
void PreviewObjectsDelete(void)
{
    int count = extobj_count;
    if (count > PREVIEW_MAX_OBJECTS)
        count = PREVIEW_MAX_OBJECTS;
    for (int i = 0; i < count; i++) {
        STATUS_CHECK(ProExtobjDelete( &(extobj_previewtext[i]), &extclass_previewtext ));
        std::memset(&extobj_previewtext[i], 0, sizeof extobj_previewtext[i]);
    }
    extobj_count = 0;
}

// The working arrays of one preview.
struct PreviewArrays {
    ProArray copyentarray;
    DynArray line_arr;
    int lines_made;
};

// A preview that stops early: the arrays are released and the objects made so far go.
void PreviewAbandon(PreviewArrays *a)
{
    if (a->copyentarray != nullptr) {
        STATUS_CHECK(ZOK_Pro2dEntdefArrayFlush( &a->copyentarray ));
        STATUS_CHECK(ProArrayFree( &a->copyentarray ));
    }
    if (a->lines_made)
        ArrayFree(&a->line_arr);
    PreviewObjectsDelete();
    preview_shown = 0;
}

// One object of the preview from the curves of one character.
void PreviewObjectAdd(ProModelitem *owner, DynArray *line_arr, ProMatrix skettransform)
{
    if (extobj_count >= PREVIEW_MAX_OBJECTS) {
        // The text data never holds more characters than slots; a table full is refused.
        ErrorPrint(" Error: preview object table full !\n");
        return;
    }
    ProWExtobjdata disp_data = nullptr;
    if (DispdatAllocStyled(1.0, &disp_data) != PRO_TK_NO_ERROR)
        return;
    STATUS_CHECK(ProDispdatTrfSet( disp_data, skettransform ));
    STATUS_CHECK(ProDispdatEntsSet( disp_data, (ProCurvedata *)ArrayData(line_arr), ArrayCount(line_arr) ));
    if (ExtobjShow(&extclass_previewtext, owner, &(extobj_previewtext[extobj_count]), &disp_data))
        extobj_count++;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The direction sample

ProError ExtFlipTextClassCreate(void)
{
    return ExtClassCreate(&extclass_fliptext, EXTCLASS_FLIPTEXT_NAME, EXTCLASS_FLIPTEXT_TYPE);
}

ProError ExtFlipTextClassDelete(void)
{
    return STATUS_CHECK(ProExtobjClassDelete( &extclass_fliptext ));
}

void ExtFlipTextCurvesInit(ProCurvedata pro_curve[FLIPTEXT_CURVES])
{
    // End angles as stored: 270, 70 and 170 degrees.
    const double a270 = 4.7123889803838, a70 = 1.2217304763958, a170 = 2.9670597283898;
    const double up[2] = {0, 1}, left[2] = {-1, 0}, down[2] = {0, -1}, right[2] = {1, 0};
    // One letter, then the same moved by -3 along x.
    for (int letter = 0; letter < 2; letter++) {
        const double dx = letter == 0 ? 0.0 : -3.0;
        ProCurvedata *c = pro_curve + 5 * letter;
        const double bowl[2] = {1 + dx, 1}, foot[2] = {3 + dx, 1}, top[2] = {1 + dx, 2.5};
        LineCurveSet(&c[0], 2 + dx, 1, 2 + dx, 2.5);
        LineCurveSet(&c[1], 1 + dx, 2, 2 + dx, 2);
        ArcCurveSet(&c[2], up, left, bowl, a270, 1.0);
        ArcCurveSet(&c[3], left, down, foot, a70, 1.0);
        ArcCurveSet(&c[4], right, up, top, a170, 1.0);
    }
}

ProError ExtFlipTextCreate(ProSelection sel)
{
    double scale = SampleScale();

    ProError status = STATUS_CHECK(ExtFlipTextClassCreate());
    ProWExtobjdata disp_data = nullptr;
    if (status == PRO_TK_NO_ERROR)
        status = DispdatAllocStyled(scale, &disp_data);
    if (status == PRO_TK_NO_ERROR) {
        // Without the plane's placement or an owner the sample cannot be shown: it ends there,
        // its display data released.
        ProModelitem owner;
        status = SamplePlacementSet(sel, disp_data);
        if (status == PRO_TK_NO_ERROR) {
            ProCurvedata pro_curve[FLIPTEXT_CURVES];
            std::memset(pro_curve, 0, sizeof pro_curve);
            ExtFlipTextCurvesInit(pro_curve);
            STATUS_CHECK(ProDispdatEntsSet( disp_data, pro_curve, FLIPTEXT_CURVES ));
            status = OwnerGet(&owner);
        }
        if (status != PRO_TK_NO_ERROR) {
            STATUS_CHECK(ProExtobjdataFree( &disp_data ));
        } else {
            ExtobjShow(&extclass_fliptext, &owner, &extobj_fliptext, &disp_data);
            STATUS_CHECK(ProWindowRepaint( PRO_VALUE_UNUSED ));
        }
    }
    return status;
}

ProError ExtFlipTextFlip(void)
{
    ProWExtobjdata disp_data = nullptr;
    ProError st = STATUS_CHECK(ProExtobjdataGet( &extobj_fliptext, &extclass_fliptext, PRO_EXTOBJDAT_DISPLAY, &disp_data ));
    if (st == PRO_TK_NO_ERROR) {
        ProMatrix prev_transform;
        Mat4Identity(prev_transform);
        st = STATUS_CHECK(ProDispdatTrfGet( disp_data, prev_transform ));
        if (st != PRO_TK_NO_ERROR) {
            STATUS_CHECK(ProExtobjdataFree( &disp_data ));
        } else {
            ProMatrix flip, new_transform;
            Mat4FlipXZ(flip);
            Mat4Multiply(new_transform, flip, prev_transform);
            STATUS_CHECK(ProDispdatTrfSet( disp_data, new_transform ));
            STATUS_CHECK(ProExtobjdataSet( &extobj_fliptext, &extclass_fliptext, disp_data ));
            STATUS_CHECK(ProExtobjdataFree( &disp_data ));
            st = STATUS_CHECK(ProWindowRepaint( PRO_VALUE_UNUSED ));
        }
    }
    return st;
}

ProError ExtFlipTextDelete(void)
{
    LogPrint("Delete external text\n");
    STATUS_CHECK(ProExtobjDelete( &extobj_fliptext, &extclass_fliptext ));
    LogPrint("Delete class external text\n");
    STATUS_CHECK(ExtFlipTextClassDelete());
    // The object is gone, by itself or with its class.
    std::memset(&extobj_fliptext, 0, sizeof extobj_fliptext);
    return STATUS_CHECK(ProWindowRepaint( PRO_VALUE_UNUSED ));
}

// ---------------------------------------------------------------------------------------------
// The preview

ProError ExtPreviewTextClassCreate(void)
{
    ProError status = PRO_TK_NO_ERROR;
    if (!preview_class_created) {
        status = ExtClassCreate(&extclass_previewtext, EXTCLASS_PREVIEWTEXT_NAME, EXTCLASS_PREVIEWTEXT_TYPE);
        preview_class_created = status == PRO_TK_NO_ERROR;
    }
    return status;
}

ProError ExtPreviewTextClassDelete(void)
{
    ProError status = PRO_TK_NO_ERROR;
    if (preview_class_created) {
        status = STATUS_CHECK(ProExtobjClassDelete( &extclass_previewtext ));
        preview_class_created = 0;
    }
    return status;
}

ProError ExtPreviewTextDelete(bool delete_class)
{
    if (preview_shown || extobj_count > 0) {
        LogPrint("Delete preview\n");
        PreviewObjectsDelete();
    }
    if (delete_class) {
        LogPrint("Delete preview class\n");
        STATUS_CHECK(ExtPreviewTextClassDelete());
    }
    extobj_count = 0;
    preview_shown = 0;
    // The removal's result is the status word as its last checked call left it (each failed
    // delete has been logged where it failed).
    return last_status;
}

void ExtPreviewTextShow(void)
{
    ProMatrix skettr;
    Mat4Identity(skettr);
    ProError status = STATUS_CHECK(ProSectionLocationGet( section, skettr ));
    if (status != PRO_TK_NO_ERROR) {
        // Without the section's place there is nothing to draw; an earlier preview, of other
        // settings, does not stay as if it were this one. The Preview's status stays that of
        // the failed look-up.
        ExtPreviewTextDelete(FALSE);
        last_status = status;
    } else if (STATUS_CHECK(ExtPreviewTextCreate( origin_in_sketch, &transform, skettr )) == PRO_TK_OUT_OF_MEMORY) {
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Memory error" ));
    }
}

ProError ExtPreviewTextCreate(double origin[2], TextTransform *tr, ProMatrix skettransform)
{
    ProError st = STATUS_CHECK(ExtPreviewTextClassCreate());
    if (st != PRO_TK_NO_ERROR)
        return st;
    // Written PRO_B_FALSE: a failure's log line quotes the call as it is made here.
    STATUS_CHECK(ExtPreviewTextDelete( PRO_B_FALSE ));

    PreviewArrays a = {};
    ProModelitem owner;
    st = STATUS_CHECK(ProArrayAlloc( 0, sizeof(P_Pro2dEntdef), 1, &a.copyentarray ));
    if (st != PRO_TK_NO_ERROR) {
        a.copyentarray = nullptr;
    } else if (ArrayInit(&a.line_arr, sizeof(ProCurvedata), kPreviewCurvesStep, kPreviewCurvesStep) != DYNARRAY_OK) {
        ErrorPrint(" Error: ArrayInit !\n");
        st = PRO_TK_OUT_OF_MEMORY;
    } else {
        a.lines_made = 1;
        st = OwnerGet(&owner);
    }

    int count = Textdata.char_count;
    if (count > VY_MAX_CHARS)
        count = VY_MAX_CHARS;
    for (int i = 0; i < count && st == PRO_TK_NO_ERROR; i++) {
        // A character without an entity array has nothing to copy; it is still placed, so
        // that the placement of the line starts at character 0.
        if (Textdata.entarray[i] != nullptr)
            st = STATUS_CHECK(ZOK_Pro2dEntdefArrayCopy( &a.copyentarray, Textdata.entarray[i] ));
        if (st != PRO_TK_NO_ERROR)
            break;
        TextCharPlace(tr, i, a.copyentarray);
        ZOK_Pro2dEntdefArrayTranslate(a.copyentarray, origin);
        st = STATUS_CHECK(ZOK_Pro2dEntdefArray_to_CurveData( a.copyentarray, &a.line_arr ));
        if (st != PRO_TK_NO_ERROR) {
            ErrorPrint(" Error: Transform Pro2dEntdef to array of lines !\n");
            break;
        }
        // Copies left in the array would be drawn again with the next character.
        st = STATUS_CHECK(ZOK_Pro2dEntdefArrayFlush( &a.copyentarray ));
        if (st == PRO_TK_NO_ERROR && ArrayCount(&a.line_arr) > 0) {
            PreviewObjectAdd(&owner, &a.line_arr, skettransform);
            if (ArrayRemoveAll(&a.line_arr) != DYNARRAY_OK) {
                ErrorPrint(" Error: ArrayRemoveAll !\n");
                st = PRO_TK_OUT_OF_MEMORY;
            }
        }
    }

    if (st != PRO_TK_NO_ERROR) {
        PreviewAbandon(&a);
    } else {
        LogPrint("Dealoc entarray\n");
        STATUS_CHECK(ProArrayFree( &a.copyentarray ));
        LogPrint("Dealoc lines\n");
        ArrayFree(&a.line_arr);
        preview_shown = 1;
    }
    return st;
}

ProError ZOK_Pro2dEntdefArray_to_CurveData(ProArray entity, DynArray *lines)
{
    int count = 0;
    ProError st = STATUS_CHECK(ProArraySizeGet( entity, &count ));
    P_Pro2dEntdef *ents = (P_Pro2dEntdef *)entity;
    for (int k = 0; k < count && st == PRO_TK_NO_ERROR; k++)
        st = STATUS_CHECK(ZOK_Pro2dEnt_to_Curvedata( ents[k], lines ));
    return st;
}

namespace {

ProError CurveAppend(DynArray *lines, const ProCurvedata *curve)
{
    if (ArrayAdd(lines, curve) != DYNARRAY_OK) {
        ErrorPrint(" Error: ArrayAdd !\n");
        return PRO_TK_OUT_OF_MEMORY;
    }
    return PRO_TK_NO_ERROR;
}

}  // namespace

ProError ZOK_Pro2dEnt_to_Curvedata(Pro2dEntdef *ent, DynArray *lines)
{
    if (ent == nullptr)
        return PRO_TK_NO_ERROR;  // a slot emptied by a failed removal
    ProCurvedata curve;
    std::memset(&curve, 0, sizeof curve);
    switch (ent->type) {
    case ENTTYPE_LINE: {
        const Pro2dLinedef *l = (const Pro2dLinedef *)ent;
        LineCurveSet(&curve, l->end1[0], l->end1[1], l->end2[0], l->end2[1]);
        return CurveAppend(lines, &curve);
    }
    case ENTTYPE_ARC: {
        ZOK_Pro2dArcdefMinorArc(ent);
        const Pro2dArcdef *arc = (const Pro2dArcdef *)ent;
        double a0 = arc->start_angle, a1 = arc->end_angle;
        double v1[2] = {std::cos(a0), std::sin(a0)};
        double v2[2] = {std::cos(a0 + kQuarterTurn), std::sin(a0 + kQuarterTurn)};
        double sweep = a1 - a0;
        if (sweep < 0.0)
            sweep += GEOM_FULL_TURN;
        ArcCurveSet(&curve, v1, v2, arc->center, sweep, arc->radius);
        return CurveAppend(lines, &curve);
    }
    case ENTTYPE_SPLINE: {
        // The polyline through the spline's points.
        const Pro2dSplinedef *s = (const Pro2dSplinedef *)ent;
        if (s->point_arr == nullptr)
            return PRO_TK_NO_ERROR;
        for (int k = 1; k < s->n_points; k++) {
            LineCurveSet(&curve, s->point_arr[k - 1][0], s->point_arr[k - 1][1], s->point_arr[k][0],
                         s->point_arr[k][1]);
            ProError status = CurveAppend(lines, &curve);
            if (status != PRO_TK_NO_ERROR)
                return status;
        }
        return PRO_TK_NO_ERROR;
    }
    default:
        return PRO_TK_NO_ERROR;
    }
}
