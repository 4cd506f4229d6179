// Section building: the text's origin point with its two dimensions to the reference
// projections (ZOK_SectionAddOrigin), one text entity with the dimensions its bits ask for
// (ZOK_SectionGeomAdd), all text entities of the text data (ZOK_AddSectionEntity), the solve
// with the solver's messages (ZOK_SectionSolve), the in-place rebuild of an existing section
// for modify and redefine (ZOK_SectionEntitiesReplace) and the removal of all dimensions.
//
// Every build step stops at the first failed host call and returns its status: a section with
// a stroke or a dimension missing is never handed on to be solved and completed.

#include "addtosec.h"

#include <cstring>

#include "ent2d.h"
#include "feattree.h"
#include "status.h"
#include "transform.h"
#include "vmain.h"
#include "vy_param.h"

namespace {

// One dimension from the origin point to a point of an entity, its text at place.
ProError DimensionAdd(ProSection section, int origin_id, int entity_id, int point_type, ProSecdimType type,
                      const double place[2])
{
    int ent_ids[2] = {origin_id, entity_id};
    int pnt_types[2] = {SECPNT_CENTER, point_type};
    Pro2dPnt place_pnt = {place[0], place[1]};
    int dim_id = -1;
    STATUS_CHECK(ProSecdimCreate( section, ent_ids, pnt_types, 2, type, place_pnt, &dim_id ));
    return last_status;
}

// The dimensions of one end point P (relative to the text's origin point) of an entity E: the
// horizontal one unless only the line exceptions are asked for and E is exactly vertical, the
// vertical one unless E is exactly horizontal. Each text stands half-way between the origin
// point and P along what it measures, level with P across it.
ProError EndDimensionsAdd(ProSection section, const SectionEntData *data, int entity_id, int point_type,
                          const double p[2], int both_ways)
{
    const double *T = transform.origin;
    const double *O = data->origin;
    if (both_ways || !ZOK_Pro2dLinedefIsVertical(data->ent_def)) {
        double place[2] = {0.5 * p[0] + O[0] + T[0], p[1] + O[1] + T[1]};
        if (ProError st = DimensionAdd(section, data->origin_id, entity_id, point_type, PRO_TK_DIM_PNT_PNT_HORIZ, place))
            return st;
    } else {
        LogPrint("(X-no) ");
    }
    if (both_ways || !ZOK_Pro2dLinedefIsHorizontal(data->ent_def)) {
        double place[2] = {p[0] + O[0] + T[0], 0.5 * p[1] + O[1] + T[1]};
        if (ProError st = DimensionAdd(section, data->origin_id, entity_id, point_type, PRO_TK_DIM_PNT_PNT_VERT, place))
            return st;
    } else {
        LogPrint("(Y-no) ");
    }
    return PRO_TK_NO_ERROR;
}

// The entity and dimension bits of text entity i into data; nothing stale is ever left there.
ProError TextEntityFetch(TextData *tdata, int i, SectionEntData *data)
{
    data->ent_def = nullptr;
    data->dimension = 0;
    STATUS_CHECK(ZOK_TextDataEntityGet( tdata, i, &(data->ent_def) ));
    if (last_status != PRO_TK_NO_ERROR)
        return last_status;
    STATUS_CHECK(ZOK_TextDataDimensionGet( tdata, i, &(data->dimension) ));
    if (last_status != PRO_TK_NO_ERROR)
        return last_status;
    return data->ent_def == nullptr ? PRO_TK_BAD_INPUTS : PRO_TK_NO_ERROR;
}

// The text's entity count; a text without entities gives no lettering and is refused.
ProError TextEntityCount(TextData *tdata, int *ent_num)
{
    *ent_num = 0;
    STATUS_CHECK(ZOK_TextDataNumEntitiesGet( tdata, ent_num ));
    if (last_status != PRO_TK_NO_ERROR)
        return last_status;
    return *ent_num > 0 ? PRO_TK_NO_ERROR : PRO_TK_EMPTY;
}

// A rebuild that stops before the redefinition: the feature stays as it was, its element tree
// (with the half-rebuilt section copy) is released, the user is told.
ProError ReplaceAbandon(ProIntlist *id_list, ProError status, int show)
{
    if (*id_list != nullptr) {
        ProArray a = *id_list;
        ProArrayFree(&a);
        *id_list = nullptr;
    }
    if (show)
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Error in section" ));
    ElementTreeFree();
    return status;
}

}  // namespace

ProError ZOK_SectionGeomAdd(ProSection section, SectionEntData *data, int *new_id)
{
    *new_id = -1;
    if (data == nullptr || data->ent_def == nullptr)
        return PRO_TK_BAD_INPUTS;
    const double *T = transform.origin;
    const unsigned int B = data->dimension;
    const int start = (B & (DIMENSION_START_XY | DIMENSION_START)) != 0;
    const int end = (B & (DIMENSION_END_XY | DIMENSION_END)) != 0;
    double S[2] = {0.0, 0.0}, P[2] = {0.0, 0.0};
    if (start)
        Pnt2dDiff(S, ZOK_Pro2dEntdefStartPoint(data->ent_def), T);
    if (end)
        Pnt2dDiff(P, ZOK_Pro2dEntdefEndPoint(data->ent_def), T);

    // The entity goes in moved by the reference crossing, and the record keeps its coordinates.
    double back[2];
    Pnt2dCopy(back, data->origin);
    Pnt2dNegate(back);
    ZOK_Pro2dEntdefTranslate(data->ent_def, data->origin);
    int id = -1;
    STATUS_CHECK(ProSectionEntityAdd( section, data->ent_def, &id ));
    ProError added = (ProError)last_status;
    ZOK_Pro2dEntdefTranslate(data->ent_def, back);
    if (added != PRO_TK_NO_ERROR)
        return added;  // no entity, so no dimension: the section build fails
    *new_id = id;

    LogPrint("Dimension %d :", (int)B);
    if (start) {
        LogPrint("start ");
        if (ProError st = EndDimensionsAdd(section, data, id, SECPNT_START, S, (B & DIMENSION_START_XY) != 0))
            return st;
    }
    if (end) {
        LogPrint("end ");
        if (ProError st = EndDimensionsAdd(section, data, id, SECPNT_END, P, (B & DIMENSION_END_XY) != 0))
            return st;
    }
    LogPrint("\n");
    return PRO_TK_NO_ERROR;
}

ProError ZOK_AddSectionEntity(ProSection section, TextData *tdata, SectionEntData *secdata)
{
    ZOK_TextDataTransform(tdata);
    int ent_num = 0;
    if (ProError st = TextEntityCount(tdata, &ent_num))
        return st;
    for (int i = 0; i < ent_num; i++) {
        if (ProError st = TextEntityFetch(tdata, i, secdata))
            return st;
        int new_id = -1;
        STATUS_CHECK(ZOK_SectionGeomAdd( section, secdata, &new_id ));
        if (last_status != PRO_TK_NO_ERROR)
            return last_status;
    }
    return PRO_TK_NO_ERROR;
}

ProError ZOK_SectionAddOrigin(ProSection section, double origin[2], int line_a, int line_b, int *point_id)
{
    *point_id = -1;
    const double *T = transform.origin;
    Pro2dPointdef point;
    std::memset(&point, 0, sizeof point);
    point.type = ENTTYPE_POINT;
    Pnt2dSum(point.pnt, T, origin);
    int id = -1;
    STATUS_CHECK(ProSectionEntityAdd( section, (Pro2dEntdef *)&point, &id ));
    if (last_status != PRO_TK_NO_ERROR)
        return last_status;
    *point_id = id;

    int pnt_types[2] = {SECPNT_WHOLE, SECPNT_CENTER};
    int dim_id = -1;
    int ids_a[2] = {line_a, id};
    Pro2dPnt place_a = {0.5 * T[0] + origin[0], T[1] + origin[1]};
    STATUS_CHECK(ProSecdimCreate( section, ids_a, pnt_types, 2, PRO_TK_DIM_LINE_POINT, place_a, &dim_id ));
    if (last_status != PRO_TK_NO_ERROR)
        return last_status;
    int ids_b[2] = {line_b, id};
    Pro2dPnt place_b = {T[0] + origin[0], 0.5 * T[1] + origin[1]};
    STATUS_CHECK(ProSecdimCreate( section, ids_b, pnt_types, 2, PRO_TK_DIM_LINE_POINT, place_b, &dim_id ));
    return last_status;
}

ProError ZOK_SectionSolve(ProSection section)
{
    STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Solve section" ));
    ProWSecerror errors = nullptr;
    STATUS_CHECK(ProSecerrorAlloc( &errors ));
    if (last_status != PRO_TK_NO_ERROR) {
        // Without an error list there is no solve to ask for.
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Error in section" ));
        return PRO_TK_GENERAL_ERROR;
    }
    STATUS_CHECK(ProSectionEpsilonSet( section, SECTION_EPS ));
    LogPrint("\nSection Solve Start\n");
    STATUS_CHECK(ProSectionSolve( section, &errors ));
    if (last_status == PRO_TK_NO_ERROR) {
        STATUS_CHECK(ProSecerrorFree( &errors ));
        LogPrint("Section Solve End\n");
        return PRO_TK_NO_ERROR;
    }

    ErrorPrint("Solve ERROR\n");
    int n_errors = 0;
    STATUS_CHECK(ProSecerrorCount( &errors, &n_errors ));
    if (last_status != PRO_TK_NO_ERROR)
        n_errors = 0;
    for (int i = 0; i < n_errors; i++) {
        ProMsg wmsg;
        wmsg[0] = 0;
        STATUS_CHECK(ProSecerrorMsgGet( errors, i, wmsg ));
        if (last_status != PRO_TK_NO_ERROR)
            continue;
        wmsg[PRO_MSG_SIZE - 1] = 0;
        // Up to three bytes for each unit of the host's message line.
        char msg[3 * PRO_MSG_SIZE + 1];
        WideToNarrowCopyN(msg, sizeof msg, wmsg);
        ErrorPrint("Error %d message: %s\n", i, msg);
    }
    STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Error in section" ));
    STATUS_CHECK(ProSecerrorFree( &errors ));
    return PRO_TK_GENERAL_ERROR;
}

ProError ZOK_SectionEntitiesReplace(ProSection section, TextData *tdata)
{
    SectionEntData ent2D;
    std::memset(&ent2D, 0, sizeof ent2D);
    STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Create section" ));
    Pnt2dCopy(ent2D.origin, origin_in_sketch);

    ProIntlist id_list = nullptr;
    int id_num = 0;
    STATUS_CHECK(ProSectionEntityIdsGet( section, &id_list, &id_num ));
    if (last_status != PRO_TK_NO_ERROR) {
        id_list = nullptr;
        return ReplaceAbandon(&id_list, (ProError)last_status, 1);
    }
    // The two projections and the origin point come first; the section test has seen them.
    if (id_list == nullptr || id_num < 3)
        return ReplaceAbandon(&id_list, PRO_TK_NOT_VALID, 1);

    Pro2dEntdef *ref_a = nullptr, *ref_b = nullptr;
    STATUS_CHECK(ProSectionEntityGet( section, id_list[0], &ref_a ));
    if (last_status != PRO_TK_NO_ERROR || ref_a == nullptr)
        return ReplaceAbandon(&id_list, last_status != 0 ? (ProError)last_status : PRO_TK_BAD_INPUTS, 1);
    STATUS_CHECK(ProSectionEntityGet( section, id_list[1], &ref_b ));
    if (last_status != PRO_TK_NO_ERROR || ref_b == nullptr)
        return ReplaceAbandon(&id_list, last_status != 0 ? (ProError)last_status : PRO_TK_BAD_INPUTS, 1);

    // Line a is the one whose distance to the point runs horizontally: a vertical projection.
    int line_a = id_list[1], line_b = id_list[0];
    if (ZOK_Pro2dLinedefIsVertical(ref_a) || ZOK_Pro2dLinedefIsHorizontal(ref_b)) {
        line_a = id_list[0];
        line_b = id_list[1];
    }
    // A new origin point that cannot be made stops the rebuild: the old one has nothing to be
    // replaced by.
    STATUS_CHECK(ZOK_SectionAddOrigin( section, ent2D.origin, line_a, line_b, &ent2D.origin_id ));
    if (last_status != PRO_TK_NO_ERROR)
        return ReplaceAbandon(&id_list, (ProError)last_status, 1);
    STATUS_CHECK(ProSectionEntityReplace( section, id_list[2], ent2D.origin_id ));
    if (last_status != PRO_TK_NO_ERROR)
        return ReplaceAbandon(&id_list, (ProError)last_status, 1);
    ent2D.origin_id = id_list[2];

    int ent_num = 0;
    if (ProError st = TextEntityCount(tdata, &ent_num))
        return ReplaceAbandon(&id_list, st, 1);

    for (int i = ent_num + 3; i < id_num; i++) {
        LogPrint("Delete Entity %d\n", i);
        STATUS_CHECK(ProSectionEntityDelete( section, id_list[i] ));
        if (last_status != PRO_TK_NO_ERROR)
            return ReplaceAbandon(&id_list, (ProError)last_status, 1);
    }

    ZOK_TextDataTransform(tdata);
    for (int i = 0; i < ent_num; i++) {
        if (ProError st = TextEntityFetch(tdata, i, &ent2D))
            return ReplaceAbandon(&id_list, st, 1);
        int new_id = -1;
        STATUS_CHECK(ZOK_SectionGeomAdd( section, &ent2D, &new_id ));
        if (last_status != PRO_TK_NO_ERROR)
            return ReplaceAbandon(&id_list, (ProError)last_status, 1);
        if (i + 3 < id_num) {
            STATUS_CHECK(ProSectionEntityReplace( section, id_list[i + 3], new_id ));
            if (last_status != PRO_TK_NO_ERROR)
                return ReplaceAbandon(&id_list, (ProError)last_status, 1);
        }
    }
    ProArray a = id_list;
    STATUS_CHECK(ProArrayFree( &a ));
    id_list = nullptr;

    STATUS_CHECK(ZOK_SectionSolve( section ));
    if (last_status != PRO_TK_NO_ERROR)
        return ReplaceAbandon(&id_list, (ProError)last_status, 0);  // the solve has told the user
    return (ProError)VyxTextFeatureRedefine();
}

ProError ZOK_SectionDimensionsDelete(ProSection section)
{
    ProIntlist id_list = nullptr;
    int id_num = 0;
    STATUS_CHECK(ProSecdimIdsGet( section, &id_list, &id_num ));
    if (last_status != PRO_TK_NO_ERROR)
        return last_status;
    ProError status = PRO_TK_NO_ERROR;
    LogPrint(" Delete dimension: ");
    for (int i = 0; i < id_num; i++) {
        LogPrint(" %i [%i]", i, id_list[i]);
        STATUS_CHECK(ProSecdimDelete( section, id_list[i] ));
        status = (ProError)last_status;
        if (status != PRO_TK_NO_ERROR)
            break;
    }
    ProArray a = id_list;
    STATUS_CHECK(ProArrayFree( &a ));
    return status;
}
