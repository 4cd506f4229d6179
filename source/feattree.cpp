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
// Highlights: the host highlights every accepted pick until it is unhighlighted. The sketch
// plane and the orientation reference stay highlighted while the user still decides on them
// (TEXT DIR and ORIENT REF); they are unhighlighted when the feature is made from them, or
// when the command ends before that. The dimensioning reference is unhighlighted as soon as it
// is examined. So after a create, and after its Quit, nothing the add-in picked is highlighted.

#include "feattree.h"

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
int sket_owned = 0;

// The button of ORIENT REF that sends each orientation value; 0 is never stored.
const char *const command[] = {"", "Top", "Bottom", "Left", "Right"};

// The prompt of each pick, by pick number less one.
const char *const selectmsg[] = {"VYXTEXT Select Plane", "VYXTEXT Select Second Plane",
                                 "VYXTEXT Select Third Plane"};

// What a pick turned out to be.
enum PickKind { PICK_PLANE, PICK_NOT_PLANE };

// The normal of a picked plane. A pick whose item, surface, type or data cannot be read is
// treated like a pick that is no plane: there is nothing sound to test.
PickKind PlaneNormalGet(ProSelection pick, double normal[3])
{
    ProModelitem p_mdl_item = {};
    ProSurface surf = nullptr;
    ProSrftype surf_type = PRO_SRF_NONE;
    STATUS_CHECK( ProSelectionModelitemGet( pick, &p_mdl_item ) );
    if (last_status != PRO_TK_NO_ERROR)
        return PICK_NOT_PLANE;
    STATUS_CHECK( ProGeomitemToSurface( &p_mdl_item, &surf ) );
    if (last_status != PRO_TK_NO_ERROR)
        return PICK_NOT_PLANE;
    STATUS_CHECK( ProSurfaceTypeGet( surf, &surf_type ) );
    if (last_status != PRO_TK_NO_ERROR || surf_type != PRO_SRF_PLANE)
        return PICK_NOT_PLANE;
    ProGeomitemdata *gdata = nullptr;
    STATUS_CHECK( ProSurfaceDataGet( surf, &gdata ) );
    if (last_status != PRO_TK_NO_ERROR || gdata == nullptr)
        return PICK_NOT_PLANE;
    if (gdata->data.p_surface_data == nullptr) {
        // Data without a surface is released all the same.
        STATUS_CHECK( ProGeomitemdataFree( &gdata ) );
        return PICK_NOT_PLANE;
    }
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
int ElemAddUnder(ProElement parent, ProElemId id, ProValueData value)
{
    elem.parent = parent;
    elem.id = id;
    elem.value_data = value;
    return STATUS_CHECK( ZOK_ElemAdd( &elem ) );
}

// Frees the tree of the feature being made, once.
void ElemTreeFree(void)
{
    if (elem.tree == nullptr)
        return;
    STATUS_CHECK( ProElementFree( &elem.tree ) );
    elem.tree = nullptr;
    tree_section_elem = nullptr;
    tree_setup_elem = nullptr;
}

// A tree that could not be built while the sketch plane's copy is still the add-in's: the tree
// goes, then the copy. -1.
int ElemTreeAbandon(void)
{
    ElemTreeFree();
    SketchPlaneRelease();
    return -1;
}

// The tree of the text feature, elements 387 to 455, under elem.tree. The sketch plane's copy
// is freed right after element 451 took it. 0, or -1 when an add failed (the tree is freed,
// and so is the copy while it is still the add-in's).
int DtmCurveElemTreeBuild(void)
{
    ProElement root = elem.tree;
    if (ElemAddUnder(root, ELEM_FEATURE_TYPE, ValueInt(FEATURE_TYPE_DATUM_CURVE)) != PRO_TK_NO_ERROR ||
        ElemAddUnder(root, ELEM_FEATURE_FORM, ValueInt(FEATURE_FORM_SKETCHED)) != PRO_TK_NO_ERROR ||
        ElemAddUnder(root, ELEM_STD_SECTION, ValueNone()) != PRO_TK_NO_ERROR)
        return ElemTreeAbandon();
    tree_section_elem = elem.parent;
    if (ElemAddUnder(tree_section_elem, ELEM_SECTION_SETUP, ValueNone()) != PRO_TK_NO_ERROR)
        return ElemTreeAbandon();
    ProElement setup = elem.parent;
    if (ElemAddUnder(setup, ELEM_SETUP_KIND, ValueInt(SETUP_KIND_SKETCH)) != PRO_TK_NO_ERROR ||
        ElemAddUnder(setup, ELEM_SKETCH_SETUP, ValueNone()) != PRO_TK_NO_ERROR)
        return ElemTreeAbandon();
    tree_setup_elem = elem.parent;
    if (ElemAddUnder(tree_setup_elem, ELEM_SKETCH_PLANE, ValueSelection(sket)) != PRO_TK_NO_ERROR)
        return ElemTreeAbandon();
    // The tree keeps its own copy of the sketch plane.
    SketchPlaneRelease();
    if (ElemAddUnder(tree_setup_elem, ELEM_VIEW_DIR, ValueInt(view_dir)) != PRO_TK_NO_ERROR ||
        ElemAddUnder(tree_setup_elem, ELEM_ORIENT, ValueInt(sec_orient)) != PRO_TK_NO_ERROR ||
        ElemAddUnder(tree_setup_elem, ELEM_ORIENT_REF, ValueSelection(ref1)) != PRO_TK_NO_ERROR) {
        ElemTreeFree();
        return -1;
    }
    return 0;
}

// A Done that cannot complete the feature: the user is told, and the incomplete feature goes
// with its tree, so that the model holds no half-made text.
int CreateAbandon(int status)
{
    STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Error in section" ) );
    STATUS_CHECK( IncompleteDtmCurveDelete( TRUE ) );
    return status;
}

// Evaluates a projection at t and logs it as "ref2 t = 0" and so on; x and y of the point.
int ProjectionEval(ProSection sec, int id, double t, const char *label, double xy[2])
{
    double point[3] = {0.0, 0.0, 0.0};
    double der1[3] = {0.0, 0.0, 0.0};
    double der2[3] = {0.0, 0.0, 0.0};
    int status = STATUS_CHECK( ProSectionEntityEval( sec, id, t, point, der1, der2 ) );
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
        sket_owned = 0;
    }
    sket = nullptr;
}

int SelectPlane(int select, ProSelection *selection)
{
    if (select < SELECT_SKETCH_PLANE || select > SELECT_DIM_REF)
        return PRO_TK_BAD_INPUTS;
    for (;;) {
        STATUS_CHECK( ProMessageDisplay( msgfile, selectmsg[select - 1] ) );
        ProSelection *tmp = nullptr;
        int sel_count = 0;
        STATUS_CHECK( ProSelect( "datum,face", 1, NULL, NULL, NULL, NULL, &tmp, &sel_count ) );
        if (last_status == PRO_TK_NO_ERROR && (sel_count < 1 || tmp == nullptr))
            last_status = PRO_TK_GENERAL_ERROR;
        if (last_status != PRO_TK_NO_ERROR)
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
    sket_owned = 0;
    // The pick numbers are written out so that a failure's log line reads "SelectPlane( 1, &sket )".
    STATUS_CHECK( SelectPlane( 1, &sket ) );
    if (last_status != PRO_TK_NO_ERROR) {
        sket = nullptr;
        LogPrint("!!! Sketch plane not selected\n");
        return last_status;
    }
    return PRO_TK_NO_ERROR;
}

int SaveSketSelection(void)
{
    ProSelection tmp = nullptr;
    int status = STATUS_CHECK( ProSelectionCopy( sket, &tmp ) );
    if (status != PRO_TK_NO_ERROR) {
        LogPrint("!!! Error: Selection copy sketch plane\n");
        return status;
    }
    sket = tmp;
    sket_owned = 1;
    return PRO_TK_NO_ERROR;
}

int SelectOrient(void)
{
    int status = STATUS_CHECK( SaveSketSelection() );
    if (status != PRO_TK_NO_ERROR) {
        // The create ends here: the sketch plane's highlight goes with it.
        SketchPlaneRelease();
        return status;
    }
    STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Select Orient" ) );
    int menuId = 0;
    STATUS_CHECK( ProMenuCreate( PROMENUTYPE_MAIN, "ORIENT REF", &menuId ) );
    if (last_status != PRO_TK_NO_ERROR) {
        // No menu to leave by: the create ends, and the copy goes.
        status = last_status;
        SketchPlaneRelease();
        return status;
    }
    int orient = sec_orient >= PRO_SEC_ORIENT_DIR_UP && sec_orient <= PRO_SEC_ORIENT_DIR_RIGHT ? sec_orient
                                                                                               : PRO_SEC_ORIENT_DIR_UP;
    return STATUS_CHECK( ProMenuCommandPush( command[orient] ) );
}

int SetOrient(ProAppData, int orient)
{
    if (orient < PRO_SEC_ORIENT_DIR_UP || orient > PRO_SEC_ORIENT_DIR_RIGHT) {
        LogPrint("!!! Orientation of ref. plane not selected\n");
        SketchPlaneRelease();
        STATUS_CHECK( ProMenuDelete() );
        return 0;
    }
    sec_orient = orient;
    LogPrint("sec_orient = %d\n", sec_orient);
    ref1 = nullptr;
    STATUS_CHECK( SelectPlane( 2, &ref1 ) );
    if (last_status != PRO_TK_NO_ERROR) {
        ref1 = nullptr;
        LogPrint("!!! Ref. plane not selected\n");
        return 0;
    }
    STATUS_CHECK( ProMenuDelete() );
    CreateVyxText(NULL, MENU_VYXTEXT_CREATE);
    return 0;
}

void ViewDirectionFlip(void)
{
    view_dir = view_dir == 1 ? -1 : 1;
}

int SelectSecondRef(ProSection sec, ProSelection ref1)
{
    ref1_id = 0;
    int status = STATUS_CHECK( ProSectionEntityFromProjection( sec, ref1, &ref1_id ) );
    LogPrint("Projection 1st ref. plane\n");
    if (status != PRO_TK_NO_ERROR) {
        // Without the orientation reference's projection there is no origin to find.
        ref1_id = 0;
        return status;
    }
    for (;;) {
        ProSelection ref2 = nullptr;
        STATUS_CHECK( SelectPlane( 3, &ref2 ) );
        if (last_status != PRO_TK_NO_ERROR) {
            LogPrint("!!! Ref. plane for dimensioning not selected\n");
            return last_status;
        }
        ref2_id = 0;
        STATUS_CHECK( ProSectionEntityFromProjection( sec, ref2, &ref2_id ) );
        if (last_status != PRO_TK_NO_ERROR) {
            STATUS_CHECK( ProSelectionUnhighlight( ref2 ) );
            STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Invalid Ref2 Selection" ) );
            continue;
        }

        double p2[2][2], p1[2][2];
        int evaluated = ProjectionEval(sec, ref2_id, 0.0, "ref2", p2[0]) == PRO_TK_NO_ERROR;
        evaluated &= ProjectionEval(sec, ref2_id, 1.0, "ref2", p2[1]) == PRO_TK_NO_ERROR;
        evaluated &= ProjectionEval(sec, ref1_id, 0.0, "ref1", p1[0]) == PRO_TK_NO_ERROR;
        evaluated &= ProjectionEval(sec, ref1_id, 1.0, "ref1", p1[1]) == PRO_TK_NO_ERROR;

        double d2[2], d1[2];
        Pnt2dDiff(d2, p2[0], p2[1]);
        Vec2dNormalize(d2);
        Pnt2dDiff(d1, p1[0], p1[1]);
        Vec2dNormalize(d1);
        // A projection that could not be evaluated gives no origin: the pick is refused like
        // a parallel one.
        int intersect = evaluated ? LinesIntersect2d(p2[1], d2, p1[1], d1, origin_in_sketch) : 0;
        LogPrint("intersect: %d , origin [%f,%f]\n", intersect, origin_in_sketch[0], origin_in_sketch[1]);
        if (intersect != 1) {
            if (ref1_id != ref2_id)
                STATUS_CHECK( ProSectionEntityDelete( sec, ref2_id ) );
            else
                LogPrint("fer1 = fer2\n");
            STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Invalid Ref2 Selection" ) );
        }
        STATUS_CHECK( ProSelectionUnhighlight( ref2 ) );
        if (intersect == 1)
            return PRO_TK_NO_ERROR;
    }
}

// ---------------------------------------------------------------------------------------------
// The element tree and the feature

ProError ZOK_ElemAdd(ElemAddData *elem)
{
    ProValue value = nullptr;
    int has_value = elem->value_data.type != PRO_VALUE_TYPE_NONE;
    if (has_value) {
        int status = STATUS_CHECK( ProValueAlloc( &value ) );
        if (status != PRO_TK_NO_ERROR)
            return status;
        STATUS_CHECK( ProValueDataSet( value, &elem->value_data ) );
        if (last_status != PRO_TK_NO_ERROR) {
            STATUS_CHECK( ProValueFree( value ) );
            return PRO_TK_GENERAL_ERROR;
        }
    }
    ProElement element = nullptr;
    STATUS_CHECK( ProElementAlloc( elem->id, &element ) );
    if (last_status != PRO_TK_NO_ERROR) {
        if (has_value)
            STATUS_CHECK( ProValueFree( value ) );
        return PRO_TK_GENERAL_ERROR;
    }
    if (has_value) {
        STATUS_CHECK( ProElementValueSet( element, value ) );
        if (last_status != PRO_TK_NO_ERROR) {
            STATUS_CHECK( ProValueFree( value ) );
            STATUS_CHECK( ProElementFree( &element ) );
            return PRO_TK_GENERAL_ERROR;
        }
    }
    int status = STATUS_CHECK( ProElemtreeElementAdd( elem->parent, NULL, element ) );
    if (status != PRO_TK_NO_ERROR) {
        // The element is in no tree: nothing else would ever free it. The parent stays, so
        // that it never names a freed element.
        STATUS_CHECK( ProElementFree( &element ) );
        return status;
    }
    elem->parent = element;
    return PRO_TK_NO_ERROR;
}

int IncompleteDtmCurveCreate(void)
{
    // The references go into the feature now: their highlight goes.
    if (ref1 != nullptr)
        STATUS_CHECK( ProSelectionUnhighlight( ref1 ) );
    if (sket != nullptr)
        STATUS_CHECK( ProSelectionUnhighlight( sket ) );

    elem.tree = nullptr;
    int status = STATUS_CHECK( ProElementAlloc( PRO_E_FEATURE_TREE, &(elem.tree) ) );
    if (status != PRO_TK_NO_ERROR) {
        elem.tree = nullptr;
        SketchPlaneRelease();
        return status;
    }
    if (DtmCurveElemTreeBuild() != 0)
        return -1;

    ProMdl model = nullptr;
    ProModelitem model_item = {};
    ProSelection model_sel = nullptr;
    STATUS_CHECK( ProMdlCurrentGet( &model ) );
    if (last_status == PRO_TK_NO_ERROR)
        STATUS_CHECK( ProMdlToModelitem( model, &model_item ) );
    if (last_status == PRO_TK_NO_ERROR)
        STATUS_CHECK( ProSelectionAlloc( NULL, &model_item, &model_sel ) );
    if (last_status == PRO_TK_NO_ERROR) {
        ProFeatureCreateOptions opts[1] = {PRO_FEAT_CR_INCOMPLETE_FEAT};
        static ProErrorlist errors;
        STATUS_CHECK( ProFeatureCreate( model_sel, elem.tree, opts, 1, &vyx_text_feature, &errors ) );
        status = last_status;
        ProSelectionFree(&model_sel);
    } else {
        // Without a selection of the model there is nothing to create the feature in.
        status = last_status;
    }
    if (status != PRO_TK_NO_ERROR) {
        LogPrint("!!! Error: INCOMPLETE feature not created\n");
        ElemTreeFree();
        return -1;
    }

    if (STATUS_CHECK( IncompleteDtmCurveGetSection() ) != PRO_TK_NO_ERROR) {
        LogPrint("!!! Error: GetSection\n");
        return -1;
    }
    LogPrint("Select ref2\n");
    if (STATUS_CHECK( SelectSecondRef( section, ref1 ) ) != PRO_TK_NO_ERROR) {
        STATUS_CHECK( IncompleteDtmCurveDelete( TRUE ) );
        return -1;
    }
    return 0;
}

int IncompleteDtmCurveGetSection(void)
{
    ProElempath path = nullptr;
    STATUS_CHECK( ProElempathAlloc( &path ) );
    if (last_status != PRO_TK_NO_ERROR) {
        STATUS_CHECK( IncompleteDtmCurveDelete( TRUE ) );
        return -1;
    }
    ProElempathItem path_items[2] = {};
    path_items[0].type = PRO_ELEM_PATH_ITEM_TYPE_ID;
    path_items[0].path_item.elem_id = ELEM_STD_SECTION;
    path_items[1].type = PRO_ELEM_PATH_ITEM_TYPE_ID;
    path_items[1].path_item.elem_id = ELEM_SECTION;
    ProValue value = nullptr;
    STATUS_CHECK( ProElempathDataSet( path, path_items, 2 ) );
    if (last_status == PRO_TK_NO_ERROR)
        STATUS_CHECK( ProFeatureElemValueGet( &vyx_text_feature, path, &value ) );
    if (last_status != PRO_TK_NO_ERROR) {
        STATUS_CHECK( IncompleteDtmCurveDelete( TRUE ) );
        STATUS_CHECK( ProElempathFree( &path ) );
        return -1;
    }
    STATUS_CHECK( ProElempathFree( &path ) );
    ProValueData value_data = {};
    STATUS_CHECK( ProValueDataGet( value, &value_data ) );
    if (last_status != PRO_TK_NO_ERROR || value_data.type != PRO_VALUE_TYPE_POINTER || value_data.v.p == nullptr) {
        STATUS_CHECK( IncompleteDtmCurveDelete( TRUE ) );
        return -1;
    }
    section = (ProSection)value_data.v.p;
    return 0;
}

int ZOK_SectionCreate(ProSection sec)
{
    SectionEntData ent2D = {};
    STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Create section" ) );
    if (sec_orient == PRO_SEC_ORIENT_DIR_UP || sec_orient == PRO_SEC_ORIENT_DIR_DOWN)
        STATUS_CHECK( ZOK_SectionAddOrigin( sec, origin_in_sketch, ref2_id, ref1_id, &ent2D.origin_id ) );
    else
        STATUS_CHECK( ZOK_SectionAddOrigin( sec, origin_in_sketch, ref1_id, ref2_id, &ent2D.origin_id ) );
    // Every text entity is dimensioned to the origin point, and every one must be there: a
    // section without them is no section of this text.
    if (last_status == PRO_TK_NO_ERROR) {
        Pnt2dCopy(ent2D.origin, origin_in_sketch);
        STATUS_CHECK( ZOK_AddSectionEntity( sec, &Textdata, &ent2D ) );
    }
    if (last_status != PRO_TK_NO_ERROR) {
        int status = last_status;
        STATUS_CHECK( ProMessageDisplay( msgfile, "VYXTEXT Error in section" ) );
        return status;
    }
    return STATUS_CHECK( ZOK_SectionSolve( sec ) );
}

int IncompleteDtmCurveRedefine(void)
{
    int status = STATUS_CHECK( ZOK_SectionCreate( section ) );
    if (status != PRO_TK_NO_ERROR) {
        // ZOK_SectionCreate has told the user.
        STATUS_CHECK( IncompleteDtmCurveDelete( TRUE ) );
        return status;
    }
    elem.parent = tree_section_elem;
    elem.id = ELEM_SECTION;
    elem.value_data.type = PRO_VALUE_TYPE_POINTER;
    elem.value_data.v.p = section;
    status = STATUS_CHECK( ZOK_ElemAdd( &elem ) );
    if (status != PRO_TK_NO_ERROR)
        return CreateAbandon(status);

    // The name and all twelve parameters go onto the feature while it is still incomplete:
    // only a feature that has them all is completed.
    status = STATUS_CHECK( ZOK_FeatureAddVyxTextParameter( &vyx_text_feature, &transform, &Textdata, &TTF_s_f ) );
    if (status != PRO_TK_NO_ERROR)
        return CreateAbandon(status);

    LogPrint("Redefine Start\n");
    ProFeatureCreateOptions opts[1] = {PRO_FEAT_CR_DEFINE_MISS_ELEMS};
    static ProErrorlist errors;
    status = STATUS_CHECK( ProFeatureRedefine( NULL, &vyx_text_feature, elem.tree, opts, 1, &errors ) );
    if (status != PRO_TK_NO_ERROR)
        ErrorPrint(" ERROR: ProFeature Redefine\n");
    LogPrint("Redefine End\n");
    if (status != PRO_TK_NO_ERROR)
        return CreateAbandon(status);

    ElemTreeFree();
    // The model tree shows the completed, named feature.
    ProMdl model = nullptr;
    STATUS_CHECK( ProMdlCurrentGet( &model ) );
    if (last_status == PRO_TK_NO_ERROR)
        STATUS_CHECK( ProTreetoolRefresh( model ) );
    return PRO_TK_NO_ERROR;
}

int IncompleteDtmCurveDelete(int free_tree)
{
    if (free_tree) {
        LogPrint("!!! Free elemtree !!!\n");
        ElemTreeFree();
    }
    LogPrint("!!! Delete INCOMPLETE feature !!!\n");
    ProFeatureDeleteOptions delop = PRO_FEAT_DELETE_NO_OPTS;
    int status = STATUS_CHECK( ProFeatureDelete( vyx_text_feature.owner, &(vyx_text_feature.id), 1, &delop, 1 ) );
    ProMdl model = nullptr;
    STATUS_CHECK( ProMdlCurrentGet( &model ) );
    if (last_status == PRO_TK_NO_ERROR)
        STATUS_CHECK( ProTreetoolRefresh( model ) );
    return status;
}

void FeatTreeRelease(void)
{
    SketchPlaneRelease();
    ElemTreeFree();
}
