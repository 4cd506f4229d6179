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
#include "settings.h"
#include "status.h"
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

// The redefine option.
const ProFeatureCreateOptions kRedefineOptions[] = {PRO_FEAT_CR_DEFINE_MISS_ELEMS};

// The section element removed from element_tree by the redefinition, until it is freed.
ProElement section_elem_removed = nullptr;

// The feature's parameters as they were before the redefinition wrote new ones.
struct ParamSnapshot {
    bool present;
    ProParamvalue value;
};
ParamSnapshot param_snapshot[VYXT_PARAM_COUNT];

// Scratch text data for a read of all parameters (only its justification is read into).
TextData scratch_tdata;

// Whether index names one of the twelve parameters.
bool ParamIndexValid(int index)
{
    return index >= 0 && index < VYXT_PARAM_COUNT;
}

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

// Whether a stored setting could have been entered at its prompt (settings.h holds the ranges).
bool StoredValueValid(int index, const void *value)
{
    switch (index) {
    case VYXT_PARAM_SIZE: {
        double v = *(const double *)value;
        return std::isfinite(v) && InRange(kSizeRange, v);
    }
    case VYXT_PARAM_SPACING:
        return InRange(kSpacingRange, *(const int *)value);
    case VYXT_PARAM_SHEAR: {
        double v = *(const double *)value;
        return std::isfinite(v) && InRange(kShearRange, v);
    }
    case VYXT_PARAM_ROTATE: {
        double v = *(const double *)value;
        return std::isfinite(v) && InRange(kRotateRange, v);
    }
    case VYXT_PARAM_RADIUS:
    case VYXT_PARAM_ORIG_X:
    case VYXT_PARAM_ORIG_Y:
        return std::isfinite(*(const double *)value);
    case VYXT_PARAM_JUSTIFY:
        return JustifyValid(*(const int *)value);
    case VYXT_PARAM_DEFORM:
        return DeformValid(*(const int *)value);
    default:
        return true;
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
    return STATUS_CHECK(ProParameterInit( feature, name, param ));
}

// The value record of parameter index on the feature: 0, PRO_TK_E_NOT_FOUND, or the failure.
ProError ParameterGet(ProFeature *feature, int index, ProParamvalue *value)
{
    ProName name;
    ProParameter param;
    ProError st = ParameterInit(feature, index, name, &param);
    if (st == PRO_TK_NO_ERROR)
        st = STATUS_CHECK(ProParameterValueGet( &param, value ));
    return st;
}

// Whether the parameter the feature holds has another type than value: PRO_TK_NO_ERROR with
// *differs set, or the status of the look-up that failed.
ProError ParameterTypeDiffers(ProParameter *param, const ProParamvalue *value, bool *differs)
{
    *differs = false;
    ProParamvalue held;
    std::memset(&held, 0, sizeof held);
    ProParamvalueType held_type = PRO_PARAM_VOID;
    ProError st = STATUS_CHECK(ProParameterValueGet( param, &held ));
    if (st == PRO_TK_NO_ERROR)
        st = STATUS_CHECK(ProParamvalueTypeGet( &held, &held_type ));
    if (st == PRO_TK_NO_ERROR)
        *differs = held_type != value->type;
    return st;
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
        st = STATUS_CHECK(ProParameterCreate( feature, name, value, &param ));
    } else if (st == PRO_TK_NO_ERROR) {
        st = STATUS_CHECK(ProParameterValueSet( &param, value ));
        bool differs = false;
        if (st == PRO_TK_INVALID_TYPE) {
            ProError look = ParameterTypeDiffers(&param, value, &differs);
            if (look != PRO_TK_NO_ERROR)
                st = look;
        }
        // A refusal of a value of the parameter's own type stays the refusal.
        if (st == PRO_TK_INVALID_TYPE && differs) {
            LogPrint("Parameter %s of another type: created again\n", param_names[index]);
            st = STATUS_CHECK(ProParameterDelete( &param ));
            if (st == PRO_TK_NO_ERROR)
                st = STATUS_CHECK(ProParameterCreate( feature, name, value, &param ));
        }
    }
    return st;
}

// The values of all twelve parameters before they are written again.
ProError ParametersSnapshotTake(ProFeature *feature)
{
    ProError result = PRO_TK_NO_ERROR;
    for (int i = 0; i < VYXT_PARAM_COUNT && result == PRO_TK_NO_ERROR; i++) {
        std::memset(&param_snapshot[i], 0, sizeof param_snapshot[i]);
        ProError st = ParameterGet(feature, i, &param_snapshot[i].value);
        if (st == PRO_TK_NO_ERROR)
            param_snapshot[i].present = true;
        else if (st != PRO_TK_E_NOT_FOUND)
            result = st;
    }
    return result;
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

// An element path to the first depth elements of the section path: 0 with *path set, the
// status of the allocation, or -1 when its data could not be set (the path is freed again).
ProError SectionPathMake(ProElempath *path, int depth)
{
    *path = nullptr;
    ProError st = STATUS_CHECK(ProElempathAlloc( path ));
    if (st != PRO_TK_NO_ERROR) {
        *path = nullptr;
    } else if (SectionPathSet(*path, depth) != PRO_TK_NO_ERROR) {
        STATUS_CHECK(ProElempathFree( path ));
        *path = nullptr;
        st = PRO_TK_GENERAL_ERROR;
    }
    return st;
}

// The element of element_tree at the first depth elements of the section path; -1 when it
// cannot be found.
ProError SectionPathElementGet(int depth, ProElement *element)
{
    *element = nullptr;
    ProElempath path = nullptr;
    ProError st = SectionPathMake(&path, depth);
    if (st == PRO_TK_NO_ERROR) {
        if (STATUS_CHECK(ProElemtreeElementGet( element_tree, path, element )) != PRO_TK_NO_ERROR ||
            *element == nullptr) {
            *element = nullptr;
            st = PRO_TK_GENERAL_ERROR;
        }
        STATUS_CHECK(ProElempathFree( &path ));
    }
    return st;
}

// The section's entity ids; list is NULL unless the status is 0.
ProError EntityIdsGet(ProSection sec, ProIntlist *list, int *n)
{
    *list = nullptr;
    *n = 0;
    ProError st = STATUS_CHECK(ProSectionEntityIdsGet( sec, list, n ));
    if (st == PRO_TK_NO_ERROR && *list == nullptr)
        st = PRO_TK_GENERAL_ERROR;
    if (st != PRO_TK_NO_ERROR) {
        *list = nullptr;
        *n = 0;
    }
    return st;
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
    ProError st = STATUS_CHECK(ProSectionEntityGet( sec, id, ent ));
    if (st == PRO_TK_NO_ERROR && *ent == nullptr)
        st = PRO_TK_GENERAL_ERROR;
    if (st == PRO_TK_NO_ERROR)
        st = STATUS_CHECK(ProSectionEntityIsProjection( sec, id, is_projection ));
    return st;
}

// The points of a projection at t = 0 and t = 1 (x and y); the status of the first evaluation
// that failed.
ProError ProjectionEndsGet(ProSection sec, int id, double at[2][2])
{
    Pro3dPnt a = {0.0, 0.0, 0.0}, b = {0.0, 0.0, 0.0}, der1, der2;
    ProError st = STATUS_CHECK(ProSectionEntityEval( sec, id, 0.0, a, der1, der2 ));
    if (st == PRO_TK_NO_ERROR)
        st = STATUS_CHECK(ProSectionEntityEval( sec, id, 1.0, b, der1, der2 ));
    at[0][0] = a[0];
    at[0][1] = a[1];
    at[1][0] = b[0];
    at[1][1] = b[1];
    return st;
}

// The origin read back from the two reference lines of the section: 0 with *intersect telling
// whether they cross (origin_in_sketch is then their crossing, else it keeps its value), or the
// status of the call that failed, the origin untouched.
ProError SectionOriginRead(int *intersect)
{
    *intersect = 0;
    ProIntlist id_list = nullptr;
    int id_num = 0;
    int orient_ref_id = 0, dim_ref_id = 0;
    ProError st = EntityIdsGet(section, &id_list, &id_num);
    if (st == PRO_TK_NO_ERROR) {
        if (id_num <= SECTION_ENT_DIM_REF) {
            st = PRO_TK_NOT_VALID;
        } else {
            orient_ref_id = id_list[SECTION_ENT_ORIENT_REF];
            dim_ref_id = id_list[SECTION_ENT_DIM_REF];
        }
        EntityIdsFree(&id_list);
    }
    double dim_ref_at[2][2], orient_ref_at[2][2];
    if (st == PRO_TK_NO_ERROR)
        st = ProjectionEndsGet(section, dim_ref_id, dim_ref_at);
    if (st == PRO_TK_NO_ERROR)
        st = ProjectionEndsGet(section, orient_ref_id, orient_ref_at);
    if (st == PRO_TK_NO_ERROR) {
        *intersect = ReferencesCross(dim_ref_at, orient_ref_at, origin_in_sketch);
        LogPrint("intersection: %d , origin [%f,%f]\n", *intersect, origin_in_sketch[0], origin_in_sketch[1]);
    }
    return st;
}

void ElementFreeIfHeld(ProElement *element)
{
    if (*element != nullptr) {
        STATUS_CHECK(ProElementFree( element ));
        *element = nullptr;
    }
}

// The text data, the section and the origin of a picked text feature whose parameters have
// been read. A step that fails releases the text data and the element tree; a section that
// cannot be found or does not fit, or an origin that cannot be read back, also tells the user
// (a text data that cannot be built has said why itself).
ProError SelectedFeatureLoad(bool test_data)
{
    STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Testing section" ));
    ProError st = STATUS_CHECK(ZOK_TextDataInit( &Textdata ));
    if (st != PRO_TK_NO_ERROR && !test_data) {
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Use default font %0s", TTF_FILE ));
        FontFileSetDefault();
        st = STATUS_CHECK(ZOK_TextDataInit( &Textdata ));
    }
    const bool text_built = st == PRO_TK_NO_ERROR;
    if (text_built) {
        if (STATUS_CHECK(VyxTextFeatureGetSection()) != PRO_TK_NO_ERROR) {
            st = PRO_TK_GENERAL_ERROR;
        } else {
            ProError test = test_data ? STATUS_CHECK(ZOK_SectionDataTest( section, &Textdata ))
                                      : STATUS_CHECK(ZOK_SectionBaseTest( section ));
            if (test != PRO_TK_NO_ERROR)
                st = PRO_TK_NOT_VALID;
        }
    }
    if (st == PRO_TK_NO_ERROR) {
        // Reference lines that no longer cross keep the origin; a read-back that fails ends here.
        ProError origin = STATUS_CHECK(VyxTextFeatureGetSectionOrigin());
        if (origin != PRO_TK_NO_ERROR && origin != PRO_TK_BAD_INPUTS)
            st = origin;
    }
    if (st != PRO_TK_NO_ERROR) {
        ZOK_TextDataDone(&Textdata);
        ElementTreeFree(TREE_FREE_CHECKED);
        if (text_built)
            STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Error in section" ));
    }
    return st;
}

// Stores a string parameter read into line: the identity is compared, the text line and the
// font name go into their fields. PRO_TK_INVALID_TYPE for an identity that is not the add-in's.
ProError StringParameterStore(int index, ProLine line, TTF_StrFile *str_file)
{
    line[PRO_LINE_SIZE - 1] = 0;
    if (index == VYXT_PARAM_ID) {
        // An identity that does not fit its buffer cannot be ours.
        char id[kIdentitySize];
        if (VyNarrowBounded(id, sizeof id, line) || std::strcmp(id, VYXT_ID_VALUE) != 0)
            return PRO_TK_INVALID_TYPE;
    } else if (index == VYXT_PARAM_LINE) {
        // A host line always fits the text line's field.
        std::memcpy(str_file->str, line, sizeof(ProLine));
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

// Stores a number parameter read into a local (a double or an int by type) into its field;
// a value that no prompt could have entered is refused with PRO_TK_NOT_VALID, the record as it
// was.
ProError NumberParameterStore(int index, ProParamvalueType type, double d, int i, TextTransform *tr,
                              TextData *tdata)
{
    if (!StoredValueValid(index, type == PRO_PARAM_DOUBLE ? (const void *)&d : (const void *)&i)) {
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

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writing

ProError ZOK_FeatureAddParameter(ProFeature *feature, TextTransform *tr, TextData *tdata, TTF_StrFile *str_file,
                                 int index)
{
    if (!ParamIndexValid(index))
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
    ProError st = STATUS_CHECK(ProParamvalueSet( &value, p_value, param_type[index] ));
    if (st == PRO_TK_NO_ERROR)
        st = ParameterPut(feature, index, &value);
    return st;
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
    if (STATUS_CHECK(ProMdlCurrentGet( &model )) != PRO_TK_NO_ERROR)
        model = nullptr;
    if (model != nullptr)
        STATUS_CHECK(ProTreetoolRefresh( model ));
    ProError st = PRO_TK_NO_ERROR;
    for (int i = 0; i < VYXT_PARAM_COUNT && st == PRO_TK_NO_ERROR; i++)
        st = STATUS_CHECK(ZOK_FeatureAddParameter( feature, tr, tdata, str_file, i ));
    if (st == PRO_TK_NO_ERROR && model != nullptr)
        STATUS_CHECK(ProTreetoolRefresh( model ));
    return st;
}

// ---------------------------------------------------------------------------------------------
// Reading

ProError ZOK_FeatureReadParameter(ProFeature *feature, TextTransform *tr, TextData *tdata, TTF_StrFile *str_file,
                                  int index)
{
    if (!ParamIndexValid(index))
        return PRO_TK_BAD_INPUTS;
    ProParamvalue value;
    std::memset(&value, 0, sizeof value);
    ProParamvalueType type = PRO_PARAM_VOID;
    ProError st = ParameterGet(feature, index, &value);
    if (st == PRO_TK_NO_ERROR)
        st = STATUS_CHECK(ProParamvalueTypeGet( &value, &type ));
    if (st == PRO_TK_NO_ERROR && type != param_type[index]) {
        ErrorPrint("ERROR: Parameter type [%d]\n", index);
        st = PRO_TK_GENERAL_ERROR;
    }
    if (st == PRO_TK_NO_ERROR && type == PRO_PARAM_STRING) {
        ProLine line;
        line[0] = 0;
        st = STATUS_CHECK(ProParamvalueValueGet( &value, type, line ));
        if (st == PRO_TK_NO_ERROR)
            st = StringParameterStore(index, line, str_file);
    } else if (st == PRO_TK_NO_ERROR) {
        // Numbers are read into a local first: a refused value leaves the record as it was.
        double d = 0.0;
        int i = 0;
        void *local = type == PRO_PARAM_DOUBLE ? (void *)&d : (void *)&i;
        st = STATUS_CHECK(ProParamvalueValueGet( &value, type, local ));
        if (st == PRO_TK_NO_ERROR)
            st = NumberParameterStore(index, type, d, i, tr, tdata);
    }
    return st;
}

ProError ZOK_FeatureReadVyxTextParameter(ProFeature *feature, TextTransform *tr, TextData *tdata,
                                         TTF_StrFile *str_file)
{
    // Read into copies; the records take the values over only when every one was read.
    TextTransform tr_read = *tr;
    TTF_StrFile sf_read = *str_file;
    scratch_tdata.justify = tdata->justify;
    ProError st = PRO_TK_NO_ERROR;
    for (int i = 0; i < VYXT_PARAM_COUNT && st == PRO_TK_NO_ERROR; i++) {
        st = STATUS_CHECK(ZOK_FeatureReadParameter( feature, &tr_read, &scratch_tdata, &sf_read, i ));
        if (st != PRO_TK_NO_ERROR && i == VYXT_PARAM_DEFORM) {
            tr_read.deform = DEFORM_OFF;
            st = PRO_TK_NO_ERROR;
        }
    }
    if (st == PRO_TK_NO_ERROR) {
        *tr = tr_read;
        *str_file = sf_read;
        tdata->justify = scratch_tdata.justify;
    }
    return st;
}

// ---------------------------------------------------------------------------------------------
// Modify and redefine

int VyxTextFeatureSelect(ProFeature *feature, bool test_data)
{
    STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Select VyxText feature" ));
    ProSelFunctions sel_func = {nullptr, VyxTextSelectFilter, nullptr, nullptr};
    ProSelection *sel = nullptr;
    int sel_count = 0;
    ProError st = STATUS_CHECK(ProSelect( "feature", 1, NULL, &sel_func, NULL, NULL, &sel, &sel_count ));
    if (st == PRO_TK_NO_ERROR && (sel_count < 1 || sel == nullptr))
        st = PRO_TK_GENERAL_ERROR;
    if (st == PRO_TK_NO_ERROR) {
        STATUS_CHECK(ProSelectionUnhighlight( sel[0] ));
        // The pick becomes the edited feature only when it could be read: never the feature of
        // an earlier command.
        ProFeature picked;
        std::memset(&picked, 0, sizeof picked);
        st = STATUS_CHECK(ProSelectionModelitemGet( sel[0], &picked ));
        if (st == PRO_TK_NO_ERROR)
            *feature = picked;
    }
    if (st == PRO_TK_NO_ERROR) {
        // The user picked a text feature: a stored value that is refused, like a section that
        // does not fit, ends the command with the message that the feature cannot be edited,
        // not in silence.
        st = STATUS_CHECK(ZOK_FeatureReadVyxTextParameter( feature, &transform, &Textdata, &TTF_s_f ));
        if (st != PRO_TK_NO_ERROR)
            STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Error in section" ));
        else
            st = SelectedFeatureLoad(test_data);
    }
    if (st == PRO_TK_NO_ERROR)
        STATUS_CHECK(ProSelectionHighlight( sel[0], PRO_COLOR_WARNING ));
    return st;
}

ProError VyxTextSelectFilter(ProSelection sel, ProAppData)
{
    LogPrint(" POST FILTER !\n");
    ProFeature feature;
    std::memset(&feature, 0, sizeof feature);
    ProError st = STATUS_CHECK(ProSelectionModelitemGet( sel, &feature ));
    // Only the identity is read, and it stores nothing: the records stay as they are.
    if (st == PRO_TK_NO_ERROR)
        st = STATUS_CHECK(ZOK_FeatureReadParameter( &feature, &transform, &Textdata, &TTF_s_f, VYXT_PARAM_ID ));
    if (st == PRO_TK_NO_ERROR)
        LogPrint(" POST FILTER *OK*\n");
    return st == PRO_TK_NO_ERROR ? PRO_TK_NO_ERROR : PRO_TK_CONTINUE;
}

void VyxTextFeatureUnhighlight(void)
{
    ProSelection sel = nullptr;
    if (STATUS_CHECK(ProSelectionAlloc( NULL, &vyx_text_feature, &sel )) == PRO_TK_NO_ERROR) {
        STATUS_CHECK(ProSelectionUnhighlight( sel ));
        STATUS_CHECK(ProSelectionFree( &sel ));
    }
}

int VyxTextFeatureGetSection(void)
{
    // A tree left from an earlier command is released before it is replaced.
    ElementTreeFree();
    // The path first: without it the feature's tree is never copied.
    ProElempath path = nullptr;
    ProError st = SectionPathMake(&path, SECTION_PATH_DEPTH);
    if (st == PRO_TK_NO_ERROR) {
        ProElement element = nullptr;
        if (STATUS_CHECK(ProFeatureElemtreeCreate( &vyx_text_feature, &element_tree )) != PRO_TK_NO_ERROR) {
            element_tree = nullptr;
            st = PRO_TK_GENERAL_ERROR;
        } else if (STATUS_CHECK(ProElemtreeElementGet( element_tree, path, &element )) != PRO_TK_NO_ERROR ||
                   element == nullptr) {
            st = PRO_TK_GENERAL_ERROR;
        }
        STATUS_CHECK(ProElempathFree( &path ));
        ProValue value = nullptr;
        if (st == PRO_TK_NO_ERROR && STATUS_CHECK(ProElementValueGet( element, &value )) != PRO_TK_NO_ERROR)
            st = PRO_TK_GENERAL_ERROR;
        if (st == PRO_TK_NO_ERROR)
            st = SectionElemValueRead(value, &section);
        // A tree without its section is of no use: it goes at once.
        if (st != PRO_TK_NO_ERROR)
            ElementTreeFree(TREE_FREE_CHECKED);
    }
    return st;
}

int VyxTextFeatureSectionRemove(void)
{
    ProElempath path = nullptr;
    ProError st = SectionPathMake(&path, SECTION_PATH_DEPTH);
    if (st == PRO_TK_NO_ERROR) {
        ProElement removed = nullptr;
        st = STATUS_CHECK(ProElemtreeElementRemove( element_tree, path, &removed ));
        if (st != PRO_TK_NO_ERROR) {
            // The remove's failure is the one to report: the path goes without the check.
            ProElempathFree(&path);
        } else {
            // Kept until the new element holds the section: the removed one holds it until then.
            section_elem_removed = removed;
            st = STATUS_CHECK(ProElempathFree( &path ));
        }
    }
    return st;
}

int VyxTextFeatureSetSection(void)
{
    ProElement std_section = nullptr;
    ProError st = SectionPathElementGet(1, &std_section);
    if (st == PRO_TK_NO_ERROR) {
        ElemAddData add;
        std::memset(&add, 0, sizeof add);
        add.parent = std_section;
        add.id = ELEM_SECTION;
        add.value_data = SectionElemValue(section);
        st = STATUS_CHECK(ZOK_ElemAdd( &add ));
    }
    return st;
}

int VyxTextFeatureGetSectionOrigin(void)
{
    int intersect = 0;
    ProError st = SectionOriginRead(&intersect);
    // Only the intersection says that the lines do not cross: a call that failed with the same
    // status must not pass for it, or the origin of an earlier command would be taken.
    if (st == PRO_TK_BAD_INPUTS)
        st = PRO_TK_GENERAL_ERROR;
    else if (st == PRO_TK_NO_ERROR && !intersect)
        st = PRO_TK_BAD_INPUTS;
    return st;
}

int VyxTextFeatureRedefine(void)
{
    ProElement backup = nullptr;
    section_elem_removed = nullptr;

    // What the feature is now, to be put back when its new parameters cannot all be written.
    ProError status = STATUS_CHECK(ParametersSnapshotTake( &vyx_text_feature ));
    if (status == PRO_TK_NO_ERROR) {
        status = STATUS_CHECK(ProFeatureElemtreeCreate( &vyx_text_feature, &backup ));
        if (status != PRO_TK_NO_ERROR)
            backup = nullptr;
    }
    if (status == PRO_TK_NO_ERROR) {
        status = STATUS_CHECK(VyxTextFeatureSectionRemove());
        if (status != PRO_TK_NO_ERROR)
            LogPrint(" ERROR: Section Remove\n");
    }
    if (status == PRO_TK_NO_ERROR) {
        status = STATUS_CHECK(VyxTextFeatureSetSection());
        if (status != PRO_TK_NO_ERROR)
            LogPrint(" ERROR: SetSection\n");
    }
    // A failure up to here stops the redefinition before the feature is touched.
    const bool redefined = status == PRO_TK_NO_ERROR;

    if (redefined) {
        const bool insert_mode = edit_mode == EDIT_MODE_REDEFINE;
        if (insert_mode) {
            LogPrint("InsertMode Start\n");
            STATUS_CHECK(ProFeatureInsertModeActivate( &vyx_text_feature ));
        }
        LogPrint("Redefine Start\n");
        ProErrorlist errors;
        std::memset(&errors, 0, sizeof errors);
        status = STATUS_CHECK(ProFeatureRedefine( NULL, &vyx_text_feature, element_tree, (ProFeatureCreateOptions *)kRedefineOptions, 1, &errors ));
        if (status != PRO_TK_NO_ERROR)
            ErrorPrint(" ERROR: Redefine\n");
        LogPrint("Redefine End\n");

        if (status == PRO_TK_NO_ERROR) {
            status = STATUS_CHECK(ZOK_FeatureAddVyxTextParameter( &vyx_text_feature, &transform, &Textdata, &TTF_s_f ));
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
            if (STATUS_CHECK(ProFeatureSolidGet( &vyx_text_feature, &solid_model )) != PRO_TK_NO_ERROR ||
                solid_model == nullptr)
                solid_model = (ProSolid)vyx_text_feature.owner;
            LogPrint("InsertMode Cancel\n");
            STATUS_CHECK(ProInsertModeCancel( solid_model, PRO_B_TRUE ));
        }
    }

    ElementFreeIfHeld(&backup);
    ElementFreeIfHeld(&section_elem_removed);
    ElementTreeFree(TREE_FREE_CHECKED);
    // A redefinition that stopped before the feature was touched tells the user once everything
    // it held is released.
    if (!redefined)
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Error in section" ));
    return status;
}

void ElementTreeFree(TreeFreeCheck check)
{
    if (element_tree != nullptr) {
        if (check == TREE_FREE_CHECKED)
            STATUS_CHECK(ProElementFree( &element_tree ));
        else
            ProElementFree(&element_tree);
    }
    element_tree = nullptr;
}

int ZOK_SectionBaseTest(ProSection sec)
{
    ProIntlist id_list = nullptr;
    int id_num = 0;
    ProError st = EntityIdsGet(sec, &id_list, &id_num);
    const bool listed = st == PRO_TK_NO_ERROR;
    if (listed && id_num <= SECTION_ENT_TEXT) {
        ErrorPrint("Error: number section entities\n");
        st = PRO_TK_NOT_VALID;
    }
    // A look-up that fails fails the test: nothing unknown is taken for a reference.
    for (int k = SECTION_ENT_ORIENT_REF; k <= SECTION_ENT_DIM_REF && st == PRO_TK_NO_ERROR; k++) {
        Pro2dEntdef *ent = nullptr;
        ProBoolean is_projection = PRO_B_FALSE;
        ProError look = SectionEntityLook(sec, id_list[k], &ent, &is_projection);
        if (look == PRO_TK_NO_ERROR)
            LogPrint("%d : typ = %d\n", id_list[k], ent->type);
        if (look != PRO_TK_NO_ERROR || !is_projection || ent->type != ENTTYPE_LINE) {
            LogPrint("Error: section reference\n");
            st = PRO_TK_NOT_VALID;
        }
    }
    if (st == PRO_TK_NO_ERROR) {
        Pro2dEntdef *origin = nullptr;
        bool ok = STATUS_CHECK(ProSectionEntityGet( sec, id_list[2], &origin )) == PRO_TK_NO_ERROR &&
                  origin != nullptr;
        if (ok)
            LogPrint("%d : type = %d\n", id_list[SECTION_ENT_ORIGIN], origin->type);
        if (!ok || (origin->type != ENTTYPE_POINT && origin->type != ENTTYPE_POINT_ALT)) {
            LogPrint("Error: origin in section\n");
            st = PRO_TK_NOT_VALID;
        }
    }
    if (listed)
        EntityIdsFree(&id_list);
    return st;
}

int ZOK_SectionDataTest(ProSection sec, TextData *tdata)
{
    LogPrint("-----------\n");
    ProIntlist id_list = nullptr;
    int id_num = 0;
    ProError st = STATUS_CHECK(ZOK_SectionBaseTest( sec ));
    if (st == PRO_TK_NO_ERROR)
        st = EntityIdsGet(sec, &id_list, &id_num);
    const bool listed = st == PRO_TK_NO_ERROR;
    int ent_num = 0;
    if (listed)
        st = STATUS_CHECK(ZOK_TextDataNumEntitiesGet( tdata, &ent_num ));
    if (st == PRO_TK_NO_ERROR && id_num != SECTION_ENT_TEXT + ent_num) {
        ErrorPrint("Error: number section entities\n");
        st = PRO_TK_NOT_VALID;
    }
    for (int i = 0; i < ent_num && st == PRO_TK_NO_ERROR; i++) {
        P_Pro2dEntdef data_ent = nullptr;
        bool ok = STATUS_CHECK(ZOK_TextDataEntityGet( tdata, i, &data_ent )) == PRO_TK_NO_ERROR && data_ent != nullptr;
        Pro2dEntdef *ent = nullptr;
        ProBoolean is_projection = PRO_B_FALSE;
        ok = ok && SectionEntityLook(sec, id_list[SECTION_ENT_TEXT + i], &ent, &is_projection) == PRO_TK_NO_ERROR;
        ok = ok && !is_projection &&
             (ent->type == data_ent->type || (ent->type == ENTTYPE_ARC && data_ent->type == ENTTYPE_LINE));
        if (!ok) {
            LogPrint("Error: section data\n");
            st = PRO_TK_NOT_VALID;
        }
    }
    if (listed)
        EntityIdsFree(&id_list);
    return st;
}
