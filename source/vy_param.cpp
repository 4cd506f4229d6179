// Feature parameters and the editing of an existing text feature.
//
// The twelve parameters (param_names, param_type): writing one and all of them (the create also
// names its feature; a parameter found with another type is deleted and created again),
// reading one and all of them, and the identity check that the selection filter makes on
// VYXT_ID. Then modify and redefine: the pick of a text feature, its section
// found in a copy of its element tree and tested against the add-in's layout, the origin read
// back from the two reference lines, and the redefinition that hangs the rebuilt section into
// the tree, redefines the feature and writes the parameters again.
//
// Stored values come from a model file that anyone can edit: every string is copied within its
// buffer, and a value that no prompt could have entered is refused with a line naming it. All
// twelve are read into scratch records, taken over only when the whole read succeeded.
//
// The redefinition keeps the feature's parameter values and a copy of its element tree from
// before; when writing the new parameters fails, both are put back, so that the feature is
// either exactly as it was or completely rebuilt with parameters that describe it.

#include "vy_param.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "addtosec.h"
#include "ent2d.h"
#include "feattree.h"
#include "status.h"
#include "status_geom.h"
#include "vmain.h"

const char *const param_names[VYXT_PARAM_COUNT] = {
    "VYXT_ID", "VYXT_LINE", "VYXT_FONT", "VYXT_SIZE", "VYXT_SPACING", "VYXT_SHEAR",
    "VYXT_RADIUS", "VYXT_ROTATE", "VYXT_ORIG_X", "VYXT_ORIG_Y", "VYXT_JUSTIFY", "VYXT_DEFORM"};
const ProParamvalueType param_type[VYXT_PARAM_COUNT] = {
    PRO_PARAM_STRING, PRO_PARAM_STRING, PRO_PARAM_STRING, PRO_PARAM_DOUBLE,
    PRO_PARAM_INTEGER, PRO_PARAM_DOUBLE, PRO_PARAM_DOUBLE, PRO_PARAM_DOUBLE,
    PRO_PARAM_DOUBLE, PRO_PARAM_DOUBLE, PRO_PARAM_INTEGER, PRO_PARAM_INTEGER};
ProElement element_tree = nullptr;

namespace {

// Size of the narrow identity buffer, terminator included.
const size_t kIdentitySize = 100;
// The ranges of the prompts that enter the settings: a stored value outside them was never
// entered by the add-in.
const double kSizeMin = 0.01, kSizeMax = 1000.0;
const int kSpacingMin = -100, kSpacingMax = 200;
const double kShearMax = 60.0;
const double kRotateMax = 360.0;

// The redefine option, and the one element id of each path item.
const ProFeatureCreateOptions kRedefineOptions[] = {PRO_FEAT_CR_DEFINE_MISS_ELEMS};

// The section element removed from element_tree by the redefinition, until it is freed.
ProElement section_elem_removed = nullptr;

// The feature's parameters as they were before the redefinition wrote new ones.
struct ParamSnapshot {
    int present;
    ProParamvalue value;
};
ParamSnapshot param_snapshot[VYXT_PARAM_COUNT];

// Scratch text data for a read of all parameters (only its justification is read into).
TextData scratch_tdata;

void ParamNameGet(int index, ProName name)
{
    ProStringToWstringN(name, PRO_NAME_SIZE, param_names[index]);
}

// A wide copy of a narrow field of size bytes that need not be terminated.
void WideFromField(char16_t *wide, size_t units, const char *field, size_t size)
{
    char narrow[VY_FONT_FILE_SIZE];
    size_t n = strnlen(field, size);
    if (n >= sizeof narrow)
        n = sizeof narrow - 1;
    std::memcpy(narrow, field, n);
    narrow[n] = '\0';
    ProStringToWstringN(wide, units, narrow);
}

// Whether a stored setting could have been entered at its prompt.
int StoredValueValid(int index, const void *value)
{
    switch (index) {
    case VYXT_PARAM_SIZE: {
        double v = *(const double *)value;
        return std::isfinite(v) && v >= kSizeMin && v <= kSizeMax;
    }
    case VYXT_PARAM_SPACING: {
        int v = *(const int *)value;
        return v >= kSpacingMin && v <= kSpacingMax;
    }
    case VYXT_PARAM_SHEAR: {
        double v = *(const double *)value;
        return std::isfinite(v) && std::fabs(v) <= kShearMax;
    }
    case VYXT_PARAM_ROTATE: {
        double v = *(const double *)value;
        return std::isfinite(v) && std::fabs(v) <= kRotateMax;
    }
    case VYXT_PARAM_RADIUS:
    case VYXT_PARAM_ORIG_X:
    case VYXT_PARAM_ORIG_Y:
        return std::isfinite(*(const double *)value);
    case VYXT_PARAM_JUSTIFY: {
        int v = *(const int *)value;
        return v >= TEXT_JUSTIFY_LEFT && v <= TEXT_JUSTIFY_RIGHT;
    }
    case VYXT_PARAM_DEFORM: {
        int v = *(const int *)value;
        return v == 0 || v == 1;
    }
    default:
        return 1;
    }
}

// Where a numeric parameter lives in the records.
void *NumericField(int index, TextTransform *tr, TextData *tdata)
{
    switch (index) {
    case VYXT_PARAM_SIZE:
        return &tr->size;
    case VYXT_PARAM_SPACING:
        return &tr->spacing;
    case VYXT_PARAM_SHEAR:
        return &tr->shearx;
    case VYXT_PARAM_RADIUS:
        return &tr->radius;
    case VYXT_PARAM_ROTATE:
        return &tr->rotation;
    case VYXT_PARAM_ORIG_X:
        return &tr->origin[0];
    case VYXT_PARAM_ORIG_Y:
        return &tr->origin[1];
    case VYXT_PARAM_JUSTIFY:
        return &tdata->justify;
    case VYXT_PARAM_DEFORM:
        return &tr->deform;
    default:
        return nullptr;
    }
}

// Looks parameter index up on the feature: 0, PRO_TK_E_NOT_FOUND, or the failure.
ProError ParameterInit(ProFeature *feature, int index, ProName name, ProParameter *param)
{
    ParamNameGet(index, name);
    std::memset(param, 0, sizeof *param);
    STATUS_CHECK(ProParameterInit( feature, name, param ));
    return last_status;
}

// The value record of parameter index on the feature: 0, PRO_TK_E_NOT_FOUND, or the failure.
ProError ParameterGet(ProFeature *feature, int index, ProParamvalue *value)
{
    ProName name;
    ProParameter param;
    if (ProError st = ParameterInit(feature, index, name, &param))
        return st;
    STATUS_CHECK(ProParameterValueGet( &param, value ));
    return last_status;
}

// Whether the parameter the feature holds has another type than value: PRO_TK_NO_ERROR with
// *differs set, or the status of the look-up that failed.
ProError ParameterTypeDiffers(ProParameter *param, const ProParamvalue *value, int *differs)
{
    *differs = 0;
    ProParamvalue held;
    std::memset(&held, 0, sizeof held);
    STATUS_CHECK(ProParameterValueGet( param, &held ));
    if (last_status != PRO_TK_NO_ERROR)
        return last_status;
    ProParamvalueType held_type = PRO_PARAM_VOID;
    STATUS_CHECK(ProParamvalueTypeGet( &held, &held_type ));
    if (last_status != PRO_TK_NO_ERROR)
        return last_status;
    *differs = held_type != value->type;
    return PRO_TK_NO_ERROR;
}

// Sets parameter index to value, or creates it when the feature has none of that name. A
// parameter of that name with another type (set so by hand in the host, which refuses a value
// of another type) is deleted and created again with the value's own type: otherwise the
// feature could never be edited again.
ProError ParameterPut(ProFeature *feature, int index, ProParamvalue *value)
{
    ProName name;
    ProParameter param;
    ProError st = ParameterInit(feature, index, name, &param);
    if (st == PRO_TK_E_NOT_FOUND) {
        STATUS_CHECK(ProParameterCreate( feature, name, value, &param ));
        return last_status;
    }
    if (st != PRO_TK_NO_ERROR)
        return st;
    STATUS_CHECK(ProParameterValueSet( &param, value ));
    if (last_status != PRO_TK_INVALID_TYPE)
        return last_status;
    int differs = 0;
    if (ProError look = ParameterTypeDiffers(&param, value, &differs))
        return look;
    if (!differs)
        return PRO_TK_INVALID_TYPE;
    LogPrint("Parameter %s of another type: created again\n", param_names[index]);
    STATUS_CHECK(ProParameterDelete( &param ));
    if (last_status != PRO_TK_NO_ERROR)
        return last_status;
    STATUS_CHECK(ProParameterCreate( feature, name, value, &param ));
    return last_status;
}

// The values of all twelve parameters before they are written again.
ProError ParametersSnapshotTake(ProFeature *feature)
{
    for (int i = 0; i < VYXT_PARAM_COUNT; i++) {
        std::memset(&param_snapshot[i], 0, sizeof param_snapshot[i]);
        ProError st = ParameterGet(feature, i, &param_snapshot[i].value);
        if (st == PRO_TK_E_NOT_FOUND)
            continue;
        if (st != PRO_TK_NO_ERROR)
            return st;
        param_snapshot[i].present = 1;
    }
    return PRO_TK_NO_ERROR;
}

// Puts the kept values back. A parameter that the feature lacked before can only be created,
// never removed: only VYXT_DEFORM may be missing, and it is the last one written.
ProError ParametersSnapshotRestore(ProFeature *feature)
{
    ProError result = PRO_TK_NO_ERROR;
    for (int i = 0; i < VYXT_PARAM_COUNT; i++) {
        if (!param_snapshot[i].present)
            continue;
        ProError st = ParameterPut(feature, i, &param_snapshot[i].value);
        if (st != PRO_TK_NO_ERROR && result == PRO_TK_NO_ERROR)
            result = st;
    }
    return result;
}

// An element path of the given element ids below the root.
ProError ElempathMake(ProElempath *path, const int *ids, int n)
{
    *path = nullptr;
    STATUS_CHECK(ProElempathAlloc( path ));
    if (last_status != PRO_TK_NO_ERROR) {
        *path = nullptr;
        return last_status;
    }
    ProElempathItem items[2];
    std::memset(items, 0, sizeof items);
    for (int i = 0; i < n; i++) {
        items[i].type = PRO_ELEM_PATH_ITEM_TYPE_ID;
        items[i].path_item.elem_id = ids[i];
    }
    STATUS_CHECK(ProElempathDataSet( *path, items, n ));
    if (last_status != PRO_TK_NO_ERROR) {
        STATUS_CHECK(ProElempathFree( path ));
        *path = nullptr;
        return PRO_TK_GENERAL_ERROR;
    }
    return PRO_TK_NO_ERROR;
}

const int kSectionPath[2] = {ELEM_STD_SECTION, ELEM_SECTION};

// The element of element_tree at the path of element ids; -1 when it cannot be found.
int TreeElementGet(const int *ids, int n, ProElement *element)
{
    *element = nullptr;
    ProElempath path = nullptr;
    if (ProError st = ElempathMake(&path, ids, n))
        return st;
    STATUS_CHECK(ProElemtreeElementGet( element_tree, path, element ));
    int status = last_status;
    STATUS_CHECK(ProElempathFree( &path ));
    if (status != PRO_TK_NO_ERROR || *element == nullptr) {
        *element = nullptr;
        return PRO_TK_GENERAL_ERROR;
    }
    return PRO_TK_NO_ERROR;
}

// The section's entity ids; list is NULL unless the status is 0.
ProError EntityIdsGet(ProSection sec, ProIntlist *list, int *n)
{
    *list = nullptr;
    *n = 0;
    STATUS_CHECK(ProSectionEntityIdsGet( sec, list, n ));
    if (last_status != PRO_TK_NO_ERROR || *list == nullptr) {
        *list = nullptr;
        *n = 0;
        return last_status != PRO_TK_NO_ERROR ? (ProError)last_status : PRO_TK_GENERAL_ERROR;
    }
    return PRO_TK_NO_ERROR;
}

void EntityIdsFree(ProIntlist *list)
{
    ProArray a = *list;
    STATUS_CHECK(ProArrayFree( &a ));
    *list = nullptr;
}

// A section entity with its projection flag; 0 only when both look-ups succeeded.
ProError SectionEntityLook(ProSection sec, int id, Pro2dEntdef **ent, ProBoolean *is_projection)
{
    *ent = nullptr;
    *is_projection = PRO_B_FALSE;
    STATUS_CHECK(ProSectionEntityGet( sec, id, ent ));
    if (last_status != PRO_TK_NO_ERROR || *ent == nullptr)
        return last_status != PRO_TK_NO_ERROR ? (ProError)last_status : PRO_TK_GENERAL_ERROR;
    STATUS_CHECK(ProSectionEntityIsProjection( sec, id, is_projection ));
    return last_status;
}

// A point of entity id and the unit direction from its point at 0 to its point at 1.
ProError ReferenceLineGet(ProSection sec, int id, double p[2], double d[2])
{
    Pro3dPnt a = {0.0, 0.0, 0.0}, b = {0.0, 0.0, 0.0}, der1, der2;
    STATUS_CHECK(ProSectionEntityEval( sec, id, 0.0, a, der1, der2 ));
    if (last_status != PRO_TK_NO_ERROR)
        return last_status;
    STATUS_CHECK(ProSectionEntityEval( sec, id, 1.0, b, der1, der2 ));
    if (last_status != PRO_TK_NO_ERROR)
        return last_status;
    p[0] = b[0];
    p[1] = b[1];
    double pa[2] = {a[0], a[1]};
    Pnt2dDiff(d, pa, p);
    Vec2dNormalize(d);
    return PRO_TK_NO_ERROR;
}

// The origin read back from the two reference lines of the section: 0 with *intersect telling
// whether they cross (origin_in_sketch is then their crossing, else it keeps its value), or the
// status of the call that failed, the origin untouched.
ProError SectionOriginRead(int *intersect)
{
    *intersect = 0;
    ProIntlist id_list = nullptr;
    int id_num = 0;
    if (ProError st = EntityIdsGet(section, &id_list, &id_num))
        return st;
    if (id_num < 2) {
        EntityIdsFree(&id_list);
        return PRO_TK_NOT_VALID;
    }
    int r1_id = id_list[0], r2_id = id_list[1];
    EntityIdsFree(&id_list);

    double p1[2], d1[2], p2[2], d2[2];
    if (ProError st = ReferenceLineGet(section, r2_id, p1, d1))
        return st;
    if (ProError st = ReferenceLineGet(section, r1_id, p2, d2))
        return st;
    double crossing[2] = {0.0, 0.0};
    *intersect = LinesIntersect2d(p1, d1, p2, d2, crossing);
    if (*intersect)
        Pnt2dCopy(origin_in_sketch, crossing);
    LogPrint("intersection: %d , origin [%f,%f]\n", *intersect, origin_in_sketch[0], origin_in_sketch[1]);
    return PRO_TK_NO_ERROR;
}

// Frees element_tree through the status check; only the Quit's ElementTreeFree goes without.
void ElementTreeRelease(void)
{
    if (element_tree != nullptr)
        STATUS_CHECK(ProElementFree( &element_tree ));
    element_tree = nullptr;
}

// The end of a selection after its text data was built: the text data, and the element tree
// when there is one, released.
int SelectAbandon(int status, int show)
{
    ZOK_TextDataDone(&Textdata);
    ElementTreeRelease();
    if (show)
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Error in section" ));
    return status;
}

void ElementFreeIfHeld(ProElement *element)
{
    if (*element != nullptr) {
        STATUS_CHECK(ProElementFree( element ));
        *element = nullptr;
    }
}

// A redefinition that stops before the feature is touched: everything it holds released.
int RedefineAbandon(ProElement *backup, int status)
{
    ElementFreeIfHeld(backup);
    ElementFreeIfHeld(&section_elem_removed);
    ElementTreeRelease();
    STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Error in section" ));
    return status;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing

ProError ZOK_FeatureAddParameter(ProFeature *feature, TextTransform *tr, TextData *tdata, TTF_StrFile *str_file,
                                 int index)
{
    if (index < 0 || index >= VYXT_PARAM_COUNT)
        return PRO_TK_BAD_INPUTS;
    char16_t wide[VY_MAX_LINE_LEN];
    wide[0] = 0;
    void *p_value = nullptr;
    switch (index) {
    case VYXT_PARAM_ID:
        ProStringToWstringN(wide, VY_MAX_LINE_LEN, VYXT_ID_VALUE);
        p_value = wide;
        break;
    case VYXT_PARAM_LINE: {
        // The line ends within its field whatever was stored in it.
        size_t n = 0;
        while (n < VY_MAX_LINE_LEN - 1 && str_file->str[n] != 0)
            n++;
        std::memcpy(wide, str_file->str, n * sizeof wide[0]);
        wide[n] = 0;
        p_value = wide;
        break;
    }
    case VYXT_PARAM_FONT:
        WideFromField(wide, VY_MAX_LINE_LEN, str_file->file, sizeof str_file->file);
        p_value = wide;
        break;
    default:
        p_value = NumericField(index, tr, tdata);
        break;
    }
    ProParamvalue value;
    std::memset(&value, 0, sizeof value);
    // A value the host does not take (a string longer than its line) is not written at all.
    STATUS_CHECK(ProParamvalueSet( &value, p_value, param_type[index] ));
    if (last_status != PRO_TK_NO_ERROR)
        return last_status;
    return ParameterPut(feature, index, &value);
}

ProError ZOK_FeatureAddVyxTextParameter(ProFeature *feature, TextTransform *tr, TextData *tdata,
                                        TTF_StrFile *str_file)
{
    if (edit_mode == EDIT_MODE_CREATE) {
        char name[PRO_NAME_SIZE];
        std::snprintf(name, sizeof name, VYXT_FEATURE_NAME, feature->id);
        ProName wname;
        ProStringToWstringN(wname, PRO_NAME_SIZE, name);
        STATUS_CHECK(ProModelitemNameSet( feature, wname ));
    }
    ProMdl model = nullptr;
    STATUS_CHECK(ProMdlCurrentGet( &model ));
    if (last_status != PRO_TK_NO_ERROR)
        model = nullptr;
    if (model != nullptr)
        STATUS_CHECK(ProTreetoolRefresh( model ));
    for (int i = 0; i < VYXT_PARAM_COUNT; i++) {
        STATUS_CHECK(ZOK_FeatureAddParameter( feature, tr, tdata, str_file, i ));
        if (last_status != PRO_TK_NO_ERROR)
            return last_status;
    }
    if (model != nullptr)
        STATUS_CHECK(ProTreetoolRefresh( model ));
    return PRO_TK_NO_ERROR;
}

// ---------------------------------------------------------------------------------------------
// Reading

ProError ZOK_FeatureReadParameter(ProFeature *feature, TextTransform *tr, TextData *tdata, TTF_StrFile *str_file,
                                  int index)
{
    if (index < 0 || index >= VYXT_PARAM_COUNT)
        return PRO_TK_BAD_INPUTS;
    ProParamvalue value;
    std::memset(&value, 0, sizeof value);
    if (ProError st = ParameterGet(feature, index, &value))
        return st;
    ProParamvalueType type = PRO_PARAM_VOID;
    STATUS_CHECK(ProParamvalueTypeGet( &value, &type ));
    if (last_status != PRO_TK_NO_ERROR)
        return last_status;
    if (type != param_type[index]) {
        ErrorPrint("ERROR: Parameter type [%d]\n", index);
        return PRO_TK_GENERAL_ERROR;
    }

    if (type == PRO_PARAM_STRING) {
        ProLine line;
        line[0] = 0;
        STATUS_CHECK(ProParamvalueValueGet( &value, type, line ));
        if (last_status != PRO_TK_NO_ERROR)
            return last_status;
        line[PRO_LINE_SIZE - 1] = 0;
        if (index == VYXT_PARAM_ID) {
            // An identity that does not fit its buffer cannot be ours.
            char id[kIdentitySize];
            if (VyNarrowBounded(id, sizeof id, line) || std::strcmp(id, VYXT_ID_VALUE) != 0)
                return PRO_TK_INVALID_TYPE;
        } else if (index == VYXT_PARAM_LINE) {
            // A host line always fits the text line's field.
            std::memcpy(str_file->str, line, sizeof line);
        } else {
            // A font name that does not fit the field is no name of a font the add-in can open:
            // it is left empty, which the text data refuses as a font that cannot be opened.
            char file[VY_FONT_FILE_SIZE];
            if (VyNarrowBounded(file, sizeof file, line)) {
                ErrorPrint("VyxoraTEXT Bad font name: %s\n", file);
                file[0] = '\0';
            }
            std::memcpy(str_file->file, file, sizeof file);
        }
        return PRO_TK_NO_ERROR;
    }

    // Numbers are read into a local first: a refused value leaves the record as it was.
    double d = 0.0;
    int i = 0;
    void *local = type == PRO_PARAM_DOUBLE ? (void *)&d : (void *)&i;
    STATUS_CHECK(ProParamvalueValueGet( &value, type, local ));
    if (last_status != PRO_TK_NO_ERROR)
        return last_status;
    if (!StoredValueValid(index, local)) {
        if (type == PRO_PARAM_DOUBLE)
            ErrorPrint("ERROR: Parameter value [%d] %s = %g\n", index, param_names[index], d);
        else
            ErrorPrint("ERROR: Parameter value [%d] %s = %d\n", index, param_names[index], i);
        return PRO_TK_NOT_VALID;
    }
    void *field = NumericField(index, tr, tdata);
    if (type == PRO_PARAM_DOUBLE)
        *(double *)field = d;
    else
        *(int *)field = i;
    return PRO_TK_NO_ERROR;
}

ProError ZOK_FeatureReadVyxTextParameter(ProFeature *feature, TextTransform *tr, TextData *tdata,
                                         TTF_StrFile *str_file)
{
    // Read into copies; the records take the values over only when every one was read.
    TextTransform tr_read = *tr;
    TTF_StrFile sf_read = *str_file;
    scratch_tdata.justify = tdata->justify;
    for (int i = 0; i < VYXT_PARAM_COUNT; i++) {
        STATUS_CHECK(ZOK_FeatureReadParameter( feature, &tr_read, &scratch_tdata, &sf_read, i ));
        if (last_status == PRO_TK_NO_ERROR)
            continue;
        if (i == VYXT_PARAM_DEFORM) {
            tr_read.deform = 0;
            continue;
        }
        return last_status;
    }
    *tr = tr_read;
    *str_file = sf_read;
    tdata->justify = scratch_tdata.justify;
    return PRO_TK_NO_ERROR;
}

// ---------------------------------------------------------------------------------------------
// Modify and redefine

int VyxTextFeatureSelect(ProFeature *feature, int test_data)
{
    STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Select VyxText feature" ));
    ProSelFunctions sel_func = {nullptr, VyxTextSelectFilter, nullptr, nullptr};
    ProSelection *sel = nullptr;
    int sel_count = 0;
    STATUS_CHECK(ProSelect( "feature", 1, NULL, &sel_func, NULL, NULL, &sel, &sel_count ));
    if (last_status != PRO_TK_NO_ERROR)
        return last_status;
    if (sel_count < 1 || sel == nullptr)
        return PRO_TK_GENERAL_ERROR;

    STATUS_CHECK(ProSelectionUnhighlight( sel[0] ));
    // The pick becomes the edited feature only when it could be read: never the feature of an
    // earlier command.
    ProFeature picked;
    std::memset(&picked, 0, sizeof picked);
    STATUS_CHECK(ProSelectionModelitemGet( sel[0], &picked ));
    if (last_status != PRO_TK_NO_ERROR)
        return last_status;
    *feature = picked;

    // The user picked a text feature: a stored value that is refused, like a section that does
    // not fit (below), ends the command with the message that the feature cannot be edited,
    // not in silence.
    STATUS_CHECK(ZOK_FeatureReadVyxTextParameter( feature, &transform, &Textdata, &TTF_s_f ));
    if (last_status != PRO_TK_NO_ERROR) {
        int status = last_status;
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Error in section" ));
        return status;
    }

    STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Testing section" ));
    STATUS_CHECK(ZOK_TextDataInit( &Textdata ));
    if (last_status != PRO_TK_NO_ERROR) {
        if (test_data)
            return SelectAbandon(last_status, 0);
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Use default font %0s", TTF_FILE ));
        FontFileSetDefault();
        STATUS_CHECK(ZOK_TextDataInit( &Textdata ));
        if (last_status != PRO_TK_NO_ERROR)
            return SelectAbandon(last_status, 0);
    }

    STATUS_CHECK(VyxTextFeatureGetSection());
    if (last_status != PRO_TK_NO_ERROR)
        return SelectAbandon(PRO_TK_GENERAL_ERROR, 1);

    if (test_data)
        STATUS_CHECK(ZOK_SectionDataTest( section, &Textdata ));
    else
        STATUS_CHECK(ZOK_SectionBaseTest( section ));
    if (last_status != PRO_TK_NO_ERROR)
        return SelectAbandon(PRO_TK_NOT_VALID, 1);

    // Reference lines that no longer cross keep the origin; a read-back that fails ends here.
    STATUS_CHECK(VyxTextFeatureGetSectionOrigin());
    if (last_status != PRO_TK_NO_ERROR && last_status != PRO_TK_BAD_INPUTS)
        return SelectAbandon(last_status, 1);

    STATUS_CHECK(ProSelectionHighlight( sel[0], PRO_COLOR_WARNING ));
    return PRO_TK_NO_ERROR;
}

ProError VyxTextSelectFilter(ProSelection sel, ProAppData)
{
    LogPrint(" POST FILTER !\n");
    ProFeature feature;
    std::memset(&feature, 0, sizeof feature);
    STATUS_CHECK(ProSelectionModelitemGet( sel, &feature ));
    if (last_status != PRO_TK_NO_ERROR)
        return PRO_TK_CONTINUE;
    // Only the identity is read, and it stores nothing: the records stay as they are.
    STATUS_CHECK(ZOK_FeatureReadParameter( &feature, &transform, &Textdata, &TTF_s_f, VYXT_PARAM_ID ));
    if (last_status != PRO_TK_NO_ERROR)
        return PRO_TK_CONTINUE;
    LogPrint(" POST FILTER *OK*\n");
    return PRO_TK_NO_ERROR;
}

void VyxTextFeatureUnhighlight(void)
{
    ProSelection sel = nullptr;
    STATUS_CHECK(ProSelectionAlloc( NULL, &vyx_text_feature, &sel ));
    if (last_status != PRO_TK_NO_ERROR)
        return;
    STATUS_CHECK(ProSelectionUnhighlight( sel ));
    STATUS_CHECK(ProSelectionFree( &sel ));
}

int VyxTextFeatureGetSection(void)
{
    // A tree left from an earlier command is released before it is replaced.
    ElementTreeFree();
    // The path first: without it the feature's tree is never copied.
    ProElempath path = nullptr;
    if (ProError st = ElempathMake(&path, kSectionPath, 2))
        return st;
    STATUS_CHECK(ProFeatureElemtreeCreate( &vyx_text_feature, &element_tree ));
    if (last_status != PRO_TK_NO_ERROR) {
        element_tree = nullptr;
        STATUS_CHECK(ProElempathFree( &path ));
        return PRO_TK_GENERAL_ERROR;
    }
    ProElement element = nullptr;
    STATUS_CHECK(ProElemtreeElementGet( element_tree, path, &element ));
    int found = last_status == PRO_TK_NO_ERROR && element != nullptr;
    STATUS_CHECK(ProElempathFree( &path ));
    if (!found) {
        ElementTreeRelease();
        return PRO_TK_GENERAL_ERROR;
    }
    ProValue value = nullptr;
    STATUS_CHECK(ProElementValueGet( element, &value ));
    if (last_status != PRO_TK_NO_ERROR) {
        ElementTreeRelease();
        return PRO_TK_GENERAL_ERROR;
    }
    ProValueData value_data;
    std::memset(&value_data, 0, sizeof value_data);
    STATUS_CHECK(ProValueDataGet( value, &value_data ));
    // Element 458 of a text feature holds the section as a pointer; anything else is not it.
    if (last_status != PRO_TK_NO_ERROR || value_data.type != PRO_VALUE_TYPE_POINTER || value_data.v.p == nullptr) {
        ElementTreeRelease();
        return PRO_TK_GENERAL_ERROR;
    }
    section = (ProSection)value_data.v.p;
    return PRO_TK_NO_ERROR;
}

int VyxTextFeatureSectionRemove(void)
{
    ProElempath path = nullptr;
    if (ProError st = ElempathMake(&path, kSectionPath, 2))
        return st;
    ProElement removed = nullptr;
    STATUS_CHECK(ProElemtreeElementRemove( element_tree, path, &removed ));
    if (last_status != PRO_TK_NO_ERROR) {
        int status = last_status;
        ProElempathFree(&path);
        return status;
    }
    // Kept until the new element holds the section: the removed one holds it until then.
    section_elem_removed = removed;
    STATUS_CHECK(ProElempathFree( &path ));
    return last_status;
}

int VyxTextFeatureSetSection(void)
{
    ProElement std_section = nullptr;
    if (ProError st = TreeElementGet(kSectionPath, 1, &std_section))
        return st;
    ElemAddData add;
    std::memset(&add, 0, sizeof add);
    add.parent = std_section;
    add.id = ELEM_SECTION;
    add.value_data.type = PRO_VALUE_TYPE_POINTER;
    add.value_data.v.p = section;
    STATUS_CHECK(ZOK_ElemAdd( &add ));
    return last_status;
}

int VyxTextFeatureGetSectionOrigin(void)
{
    int intersect = 0;
    ProError st = SectionOriginRead(&intersect);
    // Only the intersection says that the lines do not cross: a call that failed with the same
    // status must not pass for it, or the origin of an earlier command would be taken.
    if (st == PRO_TK_BAD_INPUTS)
        return PRO_TK_GENERAL_ERROR;
    if (st != PRO_TK_NO_ERROR)
        return st;
    return intersect ? PRO_TK_NO_ERROR : PRO_TK_BAD_INPUTS;
}

int VyxTextFeatureRedefine(void)
{
    ProElement backup = nullptr;
    section_elem_removed = nullptr;

    // What the feature is now, to be put back when its new parameters cannot all be written.
    STATUS_CHECK(ParametersSnapshotTake( &vyx_text_feature ));
    if (last_status != PRO_TK_NO_ERROR)
        return RedefineAbandon(&backup, last_status);
    STATUS_CHECK(ProFeatureElemtreeCreate( &vyx_text_feature, &backup ));
    if (last_status != PRO_TK_NO_ERROR) {
        backup = nullptr;
        return RedefineAbandon(&backup, last_status);
    }

    STATUS_CHECK(VyxTextFeatureSectionRemove());
    if (last_status != PRO_TK_NO_ERROR) {
        LogPrint(" ERROR: Section Remove\n");
        return RedefineAbandon(&backup, last_status);
    }
    STATUS_CHECK(VyxTextFeatureSetSection());
    if (last_status != PRO_TK_NO_ERROR) {
        LogPrint(" ERROR: SetSection\n");
        return RedefineAbandon(&backup, last_status);
    }

    const int insert_mode = edit_mode == EDIT_MODE_REDEFINE;
    if (insert_mode) {
        LogPrint("InsertMode Start\n");
        STATUS_CHECK(ProFeatureInsertModeActivate( &vyx_text_feature ));
    }
    LogPrint("Redefine Start\n");
    ProErrorlist errors;
    std::memset(&errors, 0, sizeof errors);
    STATUS_CHECK(ProFeatureRedefine( NULL, &vyx_text_feature, element_tree, (ProFeatureCreateOptions *)kRedefineOptions, 1, &errors ));
    int status = last_status;
    if (status != PRO_TK_NO_ERROR)
        ErrorPrint(" ERROR: Redefine\n");
    LogPrint("Redefine End\n");

    if (status == PRO_TK_NO_ERROR) {
        STATUS_CHECK(ZOK_FeatureAddVyxTextParameter( &vyx_text_feature, &transform, &Textdata, &TTF_s_f ));
        status = last_status;
        if (status != PRO_TK_NO_ERROR) {
            // The new section without its parameters would be refused by every later modify:
            // the feature gets its old parameters and its old definition back.
            LogPrint(" ERROR: Parameters, feature restored\n");
            STATUS_CHECK(ParametersSnapshotRestore( &vyx_text_feature ));
            STATUS_CHECK(ProFeatureRedefine( NULL, &vyx_text_feature, backup, (ProFeatureCreateOptions *)kRedefineOptions, 1, &errors ));
        }
    }
    if (status != PRO_TK_NO_ERROR)
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Error in section" ));

    if (insert_mode) {
        // The feature's model is its owner, should the host not name the solid.
        ProSolid solid_model = nullptr;
        STATUS_CHECK(ProFeatureSolidGet( &vyx_text_feature, &solid_model ));
        if (last_status != PRO_TK_NO_ERROR || solid_model == nullptr)
            solid_model = (ProSolid)vyx_text_feature.owner;
        LogPrint("InsertMode Cancel\n");
        STATUS_CHECK(ProInsertModeCancel( solid_model, PRO_B_TRUE ));
    }
    ElementFreeIfHeld(&backup);
    ElementFreeIfHeld(&section_elem_removed);
    ElementTreeRelease();
    return status;
}

void ElementTreeFree(void)
{
    if (element_tree != nullptr)
        ProElementFree(&element_tree);
    element_tree = nullptr;
}

int ZOK_SectionBaseTest(ProSection sec)
{
    ProIntlist id_list = nullptr;
    int id_num = 0;
    if (ProError st = EntityIdsGet(sec, &id_list, &id_num))
        return st;
    if (id_num <= 3) {
        ErrorPrint("Error: number section entities\n");
        EntityIdsFree(&id_list);
        return PRO_TK_NOT_VALID;
    }
    // A look-up that fails fails the test: nothing unknown is taken for a reference.
    for (int k = 0; k < 2; k++) {
        Pro2dEntdef *ent = nullptr;
        ProBoolean is_projection = PRO_B_FALSE;
        ProError st = SectionEntityLook(sec, id_list[k], &ent, &is_projection);
        if (st == PRO_TK_NO_ERROR)
            LogPrint("%d : typ = %d\n", id_list[k], ent->type);
        if (st != PRO_TK_NO_ERROR || !is_projection || ent->type != ENTTYPE_LINE) {
            LogPrint("Error: section reference\n");
            EntityIdsFree(&id_list);
            return PRO_TK_NOT_VALID;
        }
    }
    Pro2dEntdef *origin = nullptr;
    STATUS_CHECK(ProSectionEntityGet( sec, id_list[2], &origin ));
    int ok = last_status == PRO_TK_NO_ERROR && origin != nullptr;
    if (ok)
        LogPrint("%d : type = %d\n", id_list[2], origin->type);
    if (!ok || (origin->type != ENTTYPE_POINT && origin->type != ENTTYPE_POINT_ALT)) {
        LogPrint("Error: origin in section\n");
        EntityIdsFree(&id_list);
        return PRO_TK_NOT_VALID;
    }
    EntityIdsFree(&id_list);
    return PRO_TK_NO_ERROR;
}

int ZOK_SectionDataTest(ProSection sec, TextData *tdata)
{
    LogPrint("-----------\n");
    STATUS_CHECK(ZOK_SectionBaseTest( sec ));
    if (last_status != PRO_TK_NO_ERROR)
        return last_status;
    ProIntlist id_list = nullptr;
    int id_num = 0;
    if (ProError st = EntityIdsGet(sec, &id_list, &id_num))
        return st;
    int ent_num = 0;
    STATUS_CHECK(ZOK_TextDataNumEntitiesGet( tdata, &ent_num ));
    if (last_status != PRO_TK_NO_ERROR) {
        int status = last_status;
        EntityIdsFree(&id_list);
        return status;
    }
    if (id_num != ent_num + 3) {
        ErrorPrint("Error: number section entities\n");
        EntityIdsFree(&id_list);
        return PRO_TK_NOT_VALID;
    }
    for (int i = 0; i < ent_num; i++) {
        P_Pro2dEntdef data_ent = nullptr;
        STATUS_CHECK(ZOK_TextDataEntityGet( tdata, i, &data_ent ));
        int ok = last_status == PRO_TK_NO_ERROR && data_ent != nullptr;
        Pro2dEntdef *ent = nullptr;
        ProBoolean is_projection = PRO_B_FALSE;
        ok = ok && SectionEntityLook(sec, id_list[i + 3], &ent, &is_projection) == PRO_TK_NO_ERROR;
        ok = ok && !is_projection &&
             (ent->type == data_ent->type || (ent->type == ENTTYPE_ARC && data_ent->type == ENTTYPE_LINE));
        if (!ok) {
            LogPrint("Error: section data\n");
            EntityIdsFree(&id_list);
            return PRO_TK_NOT_VALID;
        }
    }
    EntityIdsFree(&id_list);
    return PRO_TK_NO_ERROR;
}
