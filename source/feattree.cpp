// References and the feature of a create.
//
// The first half of the command: the sketch plane (SelectSketPlane) with the view direction
// that Flip toggles, the orientation menu ORIENT REF (SelectOrient, SetOrient) with the
// orientation reference plane, and the dimensioning reference with the text origin where the
// two reference projections cross (SelectSecondRef); SelectPlane is the picking loop of all
// three. The second half: the element tree of the datum-curve feature (ZOK_ElemAdd), the
// incomplete feature made from it with its section (IncompleteDtmCurveCreate,
// IncompleteDtmCurveGetSection), its completion on Done with the section filled and solved and
// the parameters written (ZOK_SectionCreate, IncompleteDtmCurveRedefine), and its deletion on
// Quit or on any failure (IncompleteDtmCurveDelete).
//
// Modify and redefine (vy_param) share three pieces of it: the surface data of a pick
// (PickSurfaceDataGet, which the direction sample also uses), the origin from the ends of the
// two reference projections (ReferencesCross), and the section element 458 under 447: its path
// (SectionPathSet) and its value, the section as a pointer (SectionElemValue,
// SectionElemValueRead).
//
// Highlights: the host highlights every accepted pick until it is unhighlighted. The sketch
// plane and the orientation reference stay highlighted while the user still decides on them
// (TEXT DIR and ORIENT REF); they are unhighlighted when the feature is made from them, or
// when the command ends before that. The dimensioning reference is unhighlighted as soon as it
// is examined. So after a create, and after its Quit, nothing the add-in picked is highlighted.

#include "feattree.h"

#include <cstring>

#include "addtosec.h"
#include "status.h"
#include "status_geom.h"
#include "transform.h"
#include "vmain.h"
#include "vy_param.h"
#include "vy_text.h"

ProSelection sket = nullptr;
ProSelection ref1 = nullptr;
int ref1_id = 0;
int ref2_id = 0;
int view_dir = 0;
int sec_orient = PRO_SEC_ORIENT_DIR_UP;
double skpln_e3[3] = {0.0, 0.0, 0.0};
double ref1_e3[3] = {0.0, 0.0, 0.0};
double origin_in_sketch[2] = {0.0, 0.0};
ElemAddData elem = {};
ProElement tree_section_elem = nullptr;
ProElement tree_setup_elem = nullptr;
ProSection section = nullptr;
ProFeature vyx_text_feature = {};

namespace {

// Whether sket is the add-in's own copy (which it frees) rather than the host's pick.
bool sket_owned = false;

// The button of ORIENT REF that sends each orientation value; 0 is never stored.
const char *const command[] = {"", "Top", "Bottom", "Left", "Right"};

// The prompt of each pick, by pick number less one.
const char *const selectmsg[] = {"VYXTEXT Select Plane", "VYXTEXT Select Second Plane",
                                 "VYXTEXT Select Third Plane"};

// The element ids of the section path, from the root down.
const ProElemId kSectionPath[SECTION_PATH_DEPTH] = {ELEM_STD_SECTION, ELEM_SECTION};

// What a pick turned out to be.
enum PickKind { PICK_PLANE, PICK_NOT_PLANE };

// The normal of a picked plane. A pick whose item, surface, type or data cannot be read is
// treated like a pick that is no plane: there is nothing sound to test.
PickKind PlaneNormalGet(ProSelection pick, double normal[3])
{
    ProGeomitemdata *gdata = nullptr;
    if (PickSurfaceDataGet(pick, true, &gdata) != PRO_TK_NO_ERROR)
        return PICK_NOT_PLANE;
    Vec3dCopy(normal, gdata->data.p_surface_data->srf_shape.plane.e3);
    STATUS_CHECK( ProGeomitemdataFree( &gdata ) );
    return PICK_PLANE;
}

ProValueData ValueNone(void)
{
    ProValueData v = {};
    v.type = PRO_VALUE_TYPE_NONE;
    return v;
}

ProValueData ValueInt(int i)
{
    ProValueData v = {};
    v.type = PRO_VALUE_TYPE_INT;
    v.v.i = i;
    return v;
}

ProValueData ValueSelection(ProSelection sel)
{
    ProValueData v = {};
    v.type = PRO_VALUE_TYPE_SELECTION;
    v.v.r = sel;
    return v;
}

// Adds one element under parent through elem; the status of the add.
ProError ElemAddUnder(ProElement parent, ProElemId id, ProValueData value)
{
    elem.parent = parent;
    elem.id = id;
    elem.value_data = value;
    return STATUS_CHECK( ZOK_ElemAdd( &elem ) );
}

// Frees the tree of the feature being made, once.
void CreateTreeFree(void)
{
    if (elem.tree == nullptr)
        return;
    STATUS_CHECK( ProElementFree( &elem.tree ) );
    elem.tree = nullptr;
    tree_section_elem = nullptr;
    tree_setup_elem = nullptr;
}

// The tree of the text feature, elements 387 to 455, under elem.tree. The sketch plane's copy
// is freed right after element 451 took it. 0, or -1 when an add failed: the tree is freed,
// and so is the copy while it is still the add-in's.
int DtmCurveElemTreeBuild(void)
{
    ProElement root = elem.tree;
    bool built = ElemAddUnder(root, ELEM_FEATURE_TYPE, ValueInt(FEATURE_TYPE_DATUM_CURVE)) == PRO_TK_NO_ERROR &&
                 ElemAddUnder(root, ELEM_FEATURE_FORM, ValueInt(FEATURE_FORM_SKETCHED)) == PRO_TK_NO_ERROR &&
                 ElemAddUnder(root, ELEM_STD_SECTION, ValueNone()) == PRO_TK_NO_ERROR;
    if (built) {
        tree_section_elem = elem.parent;
        built = ElemAddUnder(tree_section_elem, ELEM_SECTION_SETUP, ValueNone()) == PRO_TK_NO_ERROR;
    }
    if (built) {
        ProElement setup = elem.parent;
        built = ElemAddUnder(setup, ELEM_SETUP_KIND, ValueInt(SETUP_KIND_SKETCH)) == PRO_TK_NO_ERROR &&
                ElemAddUnder(setup, ELEM_SKETCH_SETUP, ValueNone()) == PRO_TK_NO_ERROR;
    }
    if (built) {
        tree_setup_elem = elem.parent;
        built = ElemAddUnder(tree_setup_elem, ELEM_SKETCH_PLANE, ValueSelection(sket)) == PRO_TK_NO_ERROR;
    }
    // The tree keeps its own copy of the sketch plane.
    const bool sketch_taken = built;
    if (sketch_taken)
        SketchPlaneRelease();
    if (built)
        built = ElemAddUnder(tree_setup_elem, ELEM_VIEW_DIR, ValueInt(view_dir)) == PRO_TK_NO_ERROR &&
                ElemAddUnder(tree_setup_elem, ELEM_ORIENT, ValueInt(sec_orient)) == PRO_TK_NO_ERROR &&
                ElemAddUnder(tree_setup_elem, ELEM_ORIENT_REF, ValueSelection(ref1)) == PRO_TK_NO_ERROR;
    if (!built) {
        CreateTreeFree();
        if (!sketch_taken)
            SketchPlaneRelease();
    }
    return built ? 0 : -1;
}

// The incomplete feature made from elem.tree in the current model: the status of the create,
// or of the look-up of the model that failed (without a selection of the model there is
// nothing to create the feature in).
ProError IncompleteFeatureCreate(void)
{
    ProMdl model = nullptr;
    ProModelitem model_item = {};
    ProSelection model_sel = nullptr;
    ProError status = STATUS_CHECK( ProMdlCurrentGet( &model ) );
    if (status == PRO_TK_NO_ERROR)
        status = STATUS_CHECK( ProMdlToModelitem( model, &model_item ) );
    if (status == PRO_TK_NO_ERROR)
        status = STATUS_CHECK( ProSelectionAlloc( NULL, &model_item, &model_sel ) );
    if (status == PRO_TK_NO_ERROR) {
        ProFeatureCreateOptions opts[1] = {PRO_FEAT_CR_INCOMPLETE_FEAT};
        static ProErrorlist errors;
        status = STATUS_CHECK( ProFeatureCreate( model_sel, elem.tree, opts, 1, &vyx_text_feature, &errors ) );
        ProSelectionFree(&model_sel);
    }
    return status;
}

// The model tree shows what the create did to the feature.
void ModelTreeRefresh(void)
{
    ProMdl model = nullptr;
    if (STATUS_CHECK( ProMdlCurrentGet( &model ) ) == PRO_TK_NO_ERROR)
        STATUS_CHECK( ProTreetoolRefresh( model ) );
}

// Evaluates a projection at t and logs it as "ref2 t = 0" and so on; x and y of the point.
ProError ProjectionEval(ProSection sec, int id, double t, const char *label, double xy[2])
{
    double point[3] = {0.0, 0.0, 0.0};
    double der1[3] = {0.0, 0.0, 0.0};
    double der2[3] = {0.0, 0.0, 0.0};
    ProError status = STATUS_CHECK( ProSectionEntityEval( sec, id, t, point, der1, der2 ) );
    LogPrint("%s t = %d\n", label, (int)t);
    LogPrint("point \t%f \t%f \t%f\n", point[0], point[1], point[2]);
    LogPrint("der1 \t%f \t%f \t%f\n", der1[0], der1[1], der1[2]);
    xy[0] = point[0];
    xy[1] = point[1];
    return status;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reference selection

void SketchPlaneRelease(void)
{
    if (sket == nullptr)
        return;
    STATUS_CHECK( ProSelectionUnhighlight( sket ) );
    if (sket_owned) {
        STATUS_CHECK( ProSelectionFree( &sket ) );
        sket_owned = false;
    }
    sket = nullptr;
}

ProError PickSurfaceDataGet(ProSelection pick, bool plane_only, ProGeomitemdata **data)
{
    *data = nullptr;
    ProModelitem p_mdl_item = {};
    ProSurface surf = nullptr;
    ProError status = STATUS_CHECK( ProSelectionModelitemGet( pick, &p_mdl_item ) );
    if (status == PRO_TK_NO_ERROR)
        status = STATUS_CHECK( ProGeomitemToSurface( &p_mdl_item, &surf ) );
    if (status == PRO_TK_NO_ERROR && plane_only) {
        ProSrftype surf_type = PRO_SRF_NONE;
        status = STATUS_CHECK( ProSurfaceTypeGet( surf, &surf_type ) );
        if (status == PRO_TK_NO_ERROR && surf_type != PRO_SRF_PLANE)
            status = PRO_TK_BAD_INPUTS;
    }
    ProGeomitemdata *gdata = nullptr;
    if (status == PRO_TK_NO_ERROR) {
        status = STATUS_CHECK( ProSurfaceDataGet( surf, &gdata ) );
        if (status == PRO_TK_NO_ERROR && gdata == nullptr)
            status = PRO_TK_BAD_INPUTS;
        else if (status == PRO_TK_NO_ERROR && gdata->data.p_surface_data == nullptr) {
            // Data without a surface is released all the same.
            STATUS_CHECK( ProGeomitemdataFree( &gdata ) );
            status = PRO_TK_BAD_INPUTS;
        }
    }
    if (status == PRO_TK_NO_ERROR)
        *data = gdata;
    return status;
}

int SelectPlane(int select, ProSelection *selection)
{
    if (select < SELECT_SKETCH_PLANE || select > SELECT_DIM_REF)
        return PRO_TK_BAD_INPUTS;
    for (;;) {
        STATUS_CHECK( ProMessageDisplay( msgfile, selectmsg[select - 1] ) );
        ProSelection *tmp = nullptr;
        int sel_count = 0;
        ProError status = STATUS_CHECK( ProSelect( "datum,face", 1, NULL, NULL, NULL, NULL, &tmp, &sel_count ) );
        if (status != PRO_TK_NO_ERROR || sel_count < 1 || tmp == nullptr)
            return PRO_TK_USER_ABORT;
        ProSelection pick = tmp[0];

        double normal[3] = {0.0, 0.0, 0.0};
        if (PlaneNormalGet(pick, normal) != PICK_PLANE) {
            STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Invalid Plane Selection" ) );
            STATUS_CHECK( ProSelectionUnhighlight( pick ) );
            continue;
        }
        if (select == SELECT_SKETCH_PLANE) {
            Vec3dCopy(skpln_e3, normal);
            view_dir = 1;
        } else {
            if (select == SELECT_ORIENT_REF)
                Vec3dCopy(ref1_e3, normal);
            const char *name = select == SELECT_ORIENT_REF ? "ref1_e3" : "ref2_e3";
            if (!Vec3dPerpendicular(skpln_e3, normal)) {
                LogPrint(" Vectors skpln_e3 and %s are not perpendicular\n", name);
                if (select == SELECT_ORIENT_REF)
                    STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Invalid Ref1 Selection" ) );
                else
                    STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Invalid Ref2 Selection" ) );
                STATUS_CHECK( ProSelectionUnhighlight( pick ) );
                continue;
            }
            LogPrint(" Vectors skpln_e3 and %s are perpendicular\n", name);
        }
        *selection = pick;
        return PRO_TK_NO_ERROR;
    }
}

int SelectSketPlane(void)
{
    sket = nullptr;
    sket_owned = false;
    // The pick numbers are written out so that a failure's log line reads "SelectPlane( 1, &sket )".
    ProError status = STATUS_CHECK( SelectPlane( 1, &sket ) );
    if (status != PRO_TK_NO_ERROR) {
        sket = nullptr;
        LogPrint("!!! Sketch plane not selected\n");
    }
    return status;
}

int SaveSketSelection(void)
{
    ProSelection tmp = nullptr;
    ProError status = STATUS_CHECK( ProSelectionCopy( sket, &tmp ) );
    if (status != PRO_TK_NO_ERROR) {
        LogPrint("!!! Error: Selection copy sketch plane\n");
    } else {
        sket = tmp;
        sket_owned = true;
    }
    return status;
}

int SelectOrient(void)
{
    ProError status = STATUS_CHECK( SaveSketSelection() );
    if (status == PRO_TK_NO_ERROR) {
        STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Select Orient" ) );
        int menuId = 0;
        status = STATUS_CHECK( ProMenuCreate( PROMENUTYPE_MAIN, "ORIENT REF", &menuId ) );
    }
    if (status != PRO_TK_NO_ERROR) {
        // The create ends here, without the copy or without a menu to leave by: the sketch
        // plane's highlight goes, and the copy when there is one.
        SketchPlaneRelease();
    } else {
        int orient = sec_orient >= PRO_SEC_ORIENT_DIR_UP && sec_orient <= PRO_SEC_ORIENT_DIR_RIGHT
                         ? sec_orient
                         : PRO_SEC_ORIENT_DIR_UP;
        status = STATUS_CHECK( ProMenuCommandPush( command[orient] ) );
    }
    return status;
}

int SetOrient(ProAppData, int orient)
{
    if (orient < PRO_SEC_ORIENT_DIR_UP || orient > PRO_SEC_ORIENT_DIR_RIGHT) {
        LogPrint("!!! Orientation of ref. plane not selected\n");
        SketchPlaneRelease();
        STATUS_CHECK( ProMenuDelete() );
    } else {
        sec_orient = orient;
        LogPrint("sec_orient = %d\n", sec_orient);
        ref1 = nullptr;
        if (STATUS_CHECK( SelectPlane( 2, &ref1 ) ) != PRO_TK_NO_ERROR) {
            ref1 = nullptr;
            LogPrint("!!! Ref. plane not selected\n");
        } else {
            STATUS_CHECK( ProMenuDelete() );
            CreateVyxText(NULL, MENU_VYXTEXT_CREATE);
        }
    }
    return 0;
}

void ViewDirectionFlip(void)
{
    view_dir = view_dir == 1 ? -1 : 1;
}

int ReferencesCross(const double dim_ref_at[2][2], const double orient_ref_at[2][2], double origin[2])
{
    double dim_dir[2], orient_dir[2];
    Pnt2dDiff(dim_dir, dim_ref_at[0], dim_ref_at[1]);
    Vec2dNormalize(dim_dir);
    Pnt2dDiff(orient_dir, orient_ref_at[0], orient_ref_at[1]);
    Vec2dNormalize(orient_dir);
    return LinesIntersect2d(dim_ref_at[1], dim_dir, orient_ref_at[1], orient_dir, origin);
}

int SelectSecondRef(ProSection sec, ProSelection ref1)
{
    ref1_id = 0;
    ProError status = STATUS_CHECK( ProSectionEntityFromProjection( sec, ref1, &ref1_id ) );
    LogPrint("Projection 1st ref. plane\n");
    // Without the orientation reference's projection there is no origin to find.
    if (status != PRO_TK_NO_ERROR)
        ref1_id = 0;
    bool accepted = false;
    while (status == PRO_TK_NO_ERROR && !accepted) {
        ProSelection ref2 = nullptr;
        status = STATUS_CHECK( SelectPlane( 3, &ref2 ) );
        if (status != PRO_TK_NO_ERROR) {
            LogPrint("!!! Ref. plane for dimensioning not selected\n");
            break;
        }
        ref2_id = 0;
        if (STATUS_CHECK( ProSectionEntityFromProjection( sec, ref2, &ref2_id ) ) != PRO_TK_NO_ERROR) {
            STATUS_CHECK( ProSelectionUnhighlight( ref2 ) );
            STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Invalid Ref2 Selection" ) );
            continue;
        }

        double p2[2][2], p1[2][2];
        bool evaluated = ProjectionEval(sec, ref2_id, 0.0, "ref2", p2[0]) == PRO_TK_NO_ERROR;
        evaluated &= ProjectionEval(sec, ref2_id, 1.0, "ref2", p2[1]) == PRO_TK_NO_ERROR;
        evaluated &= ProjectionEval(sec, ref1_id, 0.0, "ref1", p1[0]) == PRO_TK_NO_ERROR;
        evaluated &= ProjectionEval(sec, ref1_id, 1.0, "ref1", p1[1]) == PRO_TK_NO_ERROR;
        // A projection that could not be evaluated gives no origin: the pick is refused like
        // a parallel one.
        int intersect = evaluated ? ReferencesCross(p2, p1, origin_in_sketch) : 0;
        LogPrint("intersect: %d , origin [%f,%f]\n", intersect, origin_in_sketch[0], origin_in_sketch[1]);
        accepted = intersect == 1;
        if (!accepted) {
            if (ref1_id != ref2_id)
                STATUS_CHECK( ProSectionEntityDelete( sec, ref2_id ) );
            else
                LogPrint("fer1 = fer2\n");
            STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Invalid Ref2 Selection" ) );
        }
        STATUS_CHECK( ProSelectionUnhighlight( ref2 ) );
    }
    return status;
}

// ---------------------------------------------------------------------------------------------
// The element tree and the feature

ProError ZOK_ElemAdd(ElemAddData *elem)
{
    ProValue value = nullptr;
    ProElement element = nullptr;
    const bool has_value = elem->value_data.type != PRO_VALUE_TYPE_NONE;
    // What this add holds until it is handed on: the value until the element takes it, the
    // element until the tree takes it.
    bool value_held = false, element_held = false;
    ProError status = PRO_TK_NO_ERROR;
    if (has_value) {
        status = STATUS_CHECK( ProValueAlloc( &value ) );
        value_held = status == PRO_TK_NO_ERROR;
        if (value_held && STATUS_CHECK( ProValueDataSet( value, &elem->value_data ) ) != PRO_TK_NO_ERROR)
            status = PRO_TK_GENERAL_ERROR;
    }
    if (status == PRO_TK_NO_ERROR) {
        if (STATUS_CHECK( ProElementAlloc( elem->id, &element ) ) != PRO_TK_NO_ERROR)
            status = PRO_TK_GENERAL_ERROR;
        element_held = status == PRO_TK_NO_ERROR;
    }
    if (status == PRO_TK_NO_ERROR && has_value) {
        if (STATUS_CHECK( ProElementValueSet( element, value ) ) != PRO_TK_NO_ERROR)
            status = PRO_TK_GENERAL_ERROR;
        else
            value_held = false;
    }
    if (status == PRO_TK_NO_ERROR) {
        // An element in no tree would never be freed by anything else; the parent stays, so
        // that it never names a freed element.
        status = STATUS_CHECK( ProElemtreeElementAdd( elem->parent, NULL, element ) );
        element_held = status != PRO_TK_NO_ERROR;
    }
    if (value_held)
        STATUS_CHECK( ProValueFree( value ) );
    if (element_held)
        STATUS_CHECK( ProElementFree( &element ) );
    if (status == PRO_TK_NO_ERROR)
        elem->parent = element;
    return status;
}

ProError SectionPathSet(ProElempath path, int depth)
{
    if (depth < 1 || depth > SECTION_PATH_DEPTH)
        return PRO_TK_BAD_INPUTS;
    ProElempathItem items[SECTION_PATH_DEPTH];
    std::memset(items, 0, sizeof items);
    for (int i = 0; i < depth; i++) {
        items[i].type = PRO_ELEM_PATH_ITEM_TYPE_ID;
        items[i].path_item.elem_id = kSectionPath[i];
    }
    return STATUS_CHECK( ProElempathDataSet( path, items, depth ) );
}

ProValueData SectionElemValue(ProSection sec)
{
    ProValueData v = {};
    v.type = PRO_VALUE_TYPE_POINTER;
    v.v.p = sec;
    return v;
}

ProError SectionElemValueRead(ProValue value, ProSection *sec)
{
    ProValueData value_data = {};
    ProError status = STATUS_CHECK( ProValueDataGet( value, &value_data ) );
    // Element 458 of a text feature holds the section as a pointer; anything else is not it.
    if (status != PRO_TK_NO_ERROR || value_data.type != PRO_VALUE_TYPE_POINTER || value_data.v.p == nullptr)
        return PRO_TK_GENERAL_ERROR;
    *sec = (ProSection)value_data.v.p;
    return PRO_TK_NO_ERROR;
}

int IncompleteDtmCurveCreate(void)
{
    // The references go into the feature now: their highlight goes.
    if (ref1 != nullptr)
        STATUS_CHECK( ProSelectionUnhighlight( ref1 ) );
    if (sket != nullptr)
        STATUS_CHECK( ProSelectionUnhighlight( sket ) );

    // Each step that fails has already released what was made before it.
    elem.tree = nullptr;
    int result = 0;
    ProError status = STATUS_CHECK( ProElementAlloc( PRO_E_FEATURE_TREE, &(elem.tree) ) );
    if (status != PRO_TK_NO_ERROR) {
        elem.tree = nullptr;
        SketchPlaneRelease();
        result = status;
    } else if (DtmCurveElemTreeBuild() != 0) {
        result = -1;
    } else if (IncompleteFeatureCreate() != PRO_TK_NO_ERROR) {
        LogPrint("!!! Error: INCOMPLETE feature not created\n");
        CreateTreeFree();
        result = -1;
    } else if (STATUS_CHECK( IncompleteDtmCurveGetSection() ) != PRO_TK_NO_ERROR) {
        LogPrint("!!! Error: GetSection\n");
        result = -1;
    } else {
        LogPrint("Select ref2\n");
        if (STATUS_CHECK( SelectSecondRef( section, ref1 ) ) != PRO_TK_NO_ERROR) {
            STATUS_CHECK( IncompleteDtmCurveDelete( TRUE ) );
            result = -1;
        }
    }
    return result;
}

int IncompleteDtmCurveGetSection(void)
{
    ProElempath path = nullptr;
    ProValue value = nullptr;
    ProError status = STATUS_CHECK( ProElempathAlloc( &path ) );
    bool path_held = status == PRO_TK_NO_ERROR;
    if (status == PRO_TK_NO_ERROR)
        status = SectionPathSet(path, SECTION_PATH_DEPTH);
    if (status == PRO_TK_NO_ERROR)
        status = STATUS_CHECK( ProFeatureElemValueGet( &vyx_text_feature, path, &value ) );
    if (status == PRO_TK_NO_ERROR) {
        STATUS_CHECK( ProElempathFree( &path ) );
        path_held = false;
        status = SectionElemValueRead(value, &section);
    }
    if (status != PRO_TK_NO_ERROR) {
        // The feature and its tree go here, exactly once; the caller only logs. A path still
        // held goes after them.
        STATUS_CHECK( IncompleteDtmCurveDelete( TRUE ) );
        if (path_held)
            STATUS_CHECK( ProElempathFree( &path ) );
    }
    return status == PRO_TK_NO_ERROR ? 0 : -1;
}

int ZOK_SectionCreate(ProSection sec)
{
    SectionEntData ent2D = {};
    STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Create section" ) );
    ProError status;
    if (sec_orient == PRO_SEC_ORIENT_DIR_UP || sec_orient == PRO_SEC_ORIENT_DIR_DOWN)
        status = STATUS_CHECK( ZOK_SectionAddOrigin( sec, origin_in_sketch, ref2_id, ref1_id, &ent2D.origin_id ) );
    else
        status = STATUS_CHECK( ZOK_SectionAddOrigin( sec, origin_in_sketch, ref1_id, ref2_id, &ent2D.origin_id ) );
    // Every text entity is dimensioned to the origin point, and every one must be there: a
    // section without them is no section of this text.
    if (status == PRO_TK_NO_ERROR) {
        Pnt2dCopy(ent2D.origin, origin_in_sketch);
        status = STATUS_CHECK( ZOK_AddSectionEntity( sec, &Textdata, &ent2D ) );
    }
    if (status == PRO_TK_NO_ERROR)
        status = STATUS_CHECK( ZOK_SectionSolve( sec ) );
    else
        STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Error in section" ) );
    return status;
}

int IncompleteDtmCurveRedefine(void)
{
    ProError status = STATUS_CHECK( ZOK_SectionCreate( section ) );
    // A section that cannot be made has told the user; a later step that fails tells it here.
    const bool told = status != PRO_TK_NO_ERROR;
    if (status == PRO_TK_NO_ERROR)
        status = ElemAddUnder(tree_section_elem, ELEM_SECTION, SectionElemValue(section));

    // The name and all twelve parameters go onto the feature while it is still incomplete:
    // only a feature that has them all is completed.
    if (status == PRO_TK_NO_ERROR)
        status = STATUS_CHECK( ZOK_FeatureAddVyxTextParameter( &vyx_text_feature, &transform, &Textdata, &TTF_s_f ) );

    if (status == PRO_TK_NO_ERROR) {
        LogPrint("Redefine Start\n");
        ProFeatureCreateOptions opts[1] = {PRO_FEAT_CR_DEFINE_MISS_ELEMS};
        static ProErrorlist errors;
        status = STATUS_CHECK( ProFeatureRedefine( NULL, &vyx_text_feature, elem.tree, opts, 1, &errors ) );
        if (status != PRO_TK_NO_ERROR)
            ErrorPrint(" ERROR: ProFeature Redefine\n");
        LogPrint("Redefine End\n");
    }

    if (status != PRO_TK_NO_ERROR) {
        // A Done that cannot complete the feature: the incomplete feature goes with its tree,
        // so that the model holds no half-made text.
        if (!told)
            STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Error in section" ) );
        STATUS_CHECK( IncompleteDtmCurveDelete( TRUE ) );
    } else {
        CreateTreeFree();
        // The model tree shows the completed, named feature.
        ModelTreeRefresh();
    }
    return status;
}

int IncompleteDtmCurveDelete(bool free_tree)
{
    if (free_tree) {
        LogPrint("!!! Free elemtree !!!\n");
        CreateTreeFree();
    }
    LogPrint("!!! Delete INCOMPLETE feature !!!\n");
    ProFeatureDeleteOptions delop = PRO_FEAT_DELETE_NO_OPTS;
    ProError status = STATUS_CHECK( ProFeatureDelete( vyx_text_feature.owner, &(vyx_text_feature.id), 1, &delop, 1 ) );
    ModelTreeRefresh();
    return status;
}

void CreateStateRelease(void)
{
    SketchPlaneRelease();
    CreateTreeFree();
}
