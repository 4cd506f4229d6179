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
    return STATUS_CHECK(ProSecdimCreate( section, ent_ids, pnt_types, 2, type, place_pnt, &dim_id ));
}

// The dimensions of one end point P (relative to the text's origin point) of an entity E: the
// horizontal one unless only the line exceptions are asked for and E is exactly vertical, the
// vertical one unless E is exactly horizontal. Each text stands half-way between the origin
// point and P along what it measures, level with P across it.
ProError EndDimensionsAdd(ProSection section, const SectionEntData *data, int entity_id, int point_type,
                          const double p[2], bool both_ways)
{
    const double *T = transform.origin;
    const double *O = data->origin;
    ProError st = PRO_TK_NO_ERROR;
    if (both_ways || !ZOK_Pro2dLinedefIsVertical(data->ent_def)) {
        double place[2] = {0.5 * p[0] + O[0] + T[0], p[1] + O[1] + T[1]};
        st = DimensionAdd(section, data->origin_id, entity_id, point_type, PRO_TK_DIM_PNT_PNT_HORIZ, place);
    } else {
        LogPrint("(X-no) ");
    }
    if (st == PRO_TK_NO_ERROR) {
        if (both_ways || !ZOK_Pro2dLinedefIsHorizontal(data->ent_def)) {
            double place[2] = {p[0] + O[0] + T[0], 0.5 * p[1] + O[1] + T[1]};
            st = DimensionAdd(section, data->origin_id, entity_id, point_type, PRO_TK_DIM_PNT_PNT_VERT, place);
        } else {
            LogPrint("(Y-no) ");
        }
    }
    return st;
}

// The entity of the record into the section, moved by the reference crossing while it is
// added, so that the record keeps its coordinates; *new_entity the new entity's id.
ProError MovedEntityAdd(ProSection section, SectionEntData *data, int *new_entity)
{
    double back[2];
    Pnt2dCopy(back, data->origin);
    Pnt2dNegate(back);
    ZOK_Pro2dEntdefTranslate(data->ent_def, data->origin);
    int id = -1;
    ProError added = STATUS_CHECK(ProSectionEntityAdd( section, data->ent_def, &id ));
    ZOK_Pro2dEntdefTranslate(data->ent_def, back);
    *new_entity = id;
    return added;
}

// The entity and dimension bits of text entity i into data; nothing stale is ever left there.
ProError TextEntityFetch(TextData *tdata, int i, SectionEntData *data)
{
    data->ent_def = nullptr;
    data->dimension = 0;
    ProError st = STATUS_CHECK(ZOK_TextDataEntityGet( tdata, i, &(data->ent_def) ));
    if (st == PRO_TK_NO_ERROR)
        st = STATUS_CHECK(ZOK_TextDataDimensionGet( tdata, i, &(data->dimension) ));
    if (st == PRO_TK_NO_ERROR && data->ent_def == nullptr)
        st = PRO_TK_BAD_INPUTS;
    return st;
}

// The text's entity count; a text without entities gives no lettering and is refused.
ProError TextEntityCount(TextData *tdata, int *ent_num)
{
    *ent_num = 0;
    ProError st = STATUS_CHECK(ZOK_TextDataNumEntitiesGet( tdata, ent_num ));
    if (st == PRO_TK_NO_ERROR && *ent_num <= 0)
        st = PRO_TK_EMPTY;
    return st;
}

// The origin point of a rebuild: a new one, dimensioned to the two projections, takes the old
// one's place in the section (id_list, the old ids in section order), so that ent2D.origin_id
// then names it by the old id.
ProError OriginReplace(ProSection section, ProIntlist id_list, SectionEntData &ent2D)
{
    Pro2dEntdef *ref_a = nullptr, *ref_b = nullptr;
    ProError st = STATUS_CHECK(ProSectionEntityGet( section, id_list[0], &ref_a ));
    if (st == PRO_TK_NO_ERROR && ref_a == nullptr)
        st = PRO_TK_BAD_INPUTS;
    if (st == PRO_TK_NO_ERROR) {
        st = STATUS_CHECK(ProSectionEntityGet( section, id_list[1], &ref_b ));
        if (st == PRO_TK_NO_ERROR && ref_b == nullptr)
            st = PRO_TK_BAD_INPUTS;
    }
    if (st == PRO_TK_NO_ERROR) {
        // Line a is the one whose distance to the point runs horizontally: a vertical projection.
        int line_a = id_list[SECTION_ENT_DIM_REF], line_b = id_list[SECTION_ENT_ORIENT_REF];
        if (ZOK_Pro2dLinedefIsVertical(ref_a) || ZOK_Pro2dLinedefIsHorizontal(ref_b)) {
            line_a = id_list[SECTION_ENT_ORIENT_REF];
            line_b = id_list[SECTION_ENT_DIM_REF];
        }
        // A new origin point that cannot be made stops the rebuild: the old one has nothing to
        // be replaced by.
        st = STATUS_CHECK(ZOK_SectionAddOrigin( section, ent2D.origin, line_a, line_b, &ent2D.origin_id ));
    }
    if (st == PRO_TK_NO_ERROR)
        st = STATUS_CHECK(ProSectionEntityReplace( section, id_list[2], ent2D.origin_id ));
    if (st == PRO_TK_NO_ERROR)
        ent2D.origin_id = id_list[SECTION_ENT_ORIGIN];
    return st;
}

// The rebuild on the old ids of a section of id_num entities: the new origin point in the old
// one's place, the old text entities beyond the new text's count deleted, then each text entity
// added and put in the place of the old one at its position (the ones beyond the old count
// stay as added). Stops at the first failure.
ProError SectionRebuild(ProSection section, TextData *tdata, ProIntlist id_list, int id_num)
{
    SectionEntData ent2D;
    std::memset(&ent2D, 0, sizeof ent2D);
    Pnt2dCopy(ent2D.origin, origin_in_sketch);
    ProError st = OriginReplace(section, id_list, ent2D);
    int ent_num = 0;
    if (st == PRO_TK_NO_ERROR)
        st = TextEntityCount(tdata, &ent_num);
    for (int i = ent_num + SECTION_ENT_TEXT; i < id_num && st == PRO_TK_NO_ERROR; i++) {
        LogPrint("Delete Entity %d\n", i);
        st = STATUS_CHECK(ProSectionEntityDelete( section, id_list[i] ));
    }
    if (st == PRO_TK_NO_ERROR)
        ZOK_TextDataTransform(tdata);
    for (int i = 0; i < ent_num && st == PRO_TK_NO_ERROR; i++) {
        st = TextEntityFetch(tdata, i, &ent2D);
        int new_id = -1;
        if (st == PRO_TK_NO_ERROR)
            st = STATUS_CHECK(ZOK_SectionGeomAdd( section, &ent2D, &new_id ));
        if (st == PRO_TK_NO_ERROR && SECTION_ENT_TEXT + i < id_num)
            st = STATUS_CHECK(ProSectionEntityReplace( section, id_list[i + 3], new_id ));
    }
    return st;
}

// Whether a rebuild that stops tells the user, or the solve has told already.
enum SectionErrorMessage { SECTION_ERROR_SHOW, SECTION_ERROR_SHOWN };

// A rebuild that stops before the redefinition: the feature stays as it was, its element tree
// (with the half-rebuilt section copy) is released, the user is told.
void ReplaceAbandon(ProIntlist *id_list, SectionErrorMessage message)
{
    if (*id_list != nullptr) {
        ProArray a = *id_list;
        ProArrayFree(&a);
        *id_list = nullptr;
    }
    if (message == SECTION_ERROR_SHOW)
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Error in section" ));
    ElementTreeFree(TREE_FREE_UNCHECKED);
}

// The solver's messages on standard error, each narrowed.
void SolveErrorsPrint(ProWSecerror &errors)
{
    ErrorPrint("Solve ERROR\n");
    int n_errors = 0;
    if (STATUS_CHECK(ProSecerrorCount( &errors, &n_errors )) != PRO_TK_NO_ERROR)
        n_errors = 0;
    for (int i = 0; i < n_errors; i++) {
        ProMsg wmsg;
        wmsg[0] = 0;
        if (STATUS_CHECK(ProSecerrorMsgGet( errors, i, wmsg )) == PRO_TK_NO_ERROR) {
            wmsg[PRO_MSG_SIZE - 1] = 0;
            // Up to three bytes for each unit of the host's message line.
            char msg[3 * PRO_MSG_SIZE + 1];
            WideToNarrowCopyN(msg, sizeof msg, wmsg);
            ErrorPrint("Error %d message: %s\n", i, msg);
        }
    }
}

}  // namespace

ProError ZOK_SectionGeomAdd(ProSection section, SectionEntData *data, int *new_id)
{
    *new_id = -1;
    ProError st = (data == nullptr || data->ent_def == nullptr) ? PRO_TK_BAD_INPUTS : PRO_TK_NO_ERROR;
    if (st == PRO_TK_NO_ERROR) {
        const double *T = transform.origin;
        const unsigned int B = data->dimension;
        const bool start = (B & (DIMENSION_START_XY | DIMENSION_START)) != 0;
        const bool end = (B & (DIMENSION_END_XY | DIMENSION_END)) != 0;
        double S[2] = {0.0, 0.0}, P[2] = {0.0, 0.0};
        if (start)
            Pnt2dDiff(S, ZOK_Pro2dEntdefStartPoint(data->ent_def), T);
        if (end)
            Pnt2dDiff(P, ZOK_Pro2dEntdefEndPoint(data->ent_def), T);
        // No entity, so no dimension: the section build fails.
        int id = -1;
        st = MovedEntityAdd(section, data, &id);
        if (st == PRO_TK_NO_ERROR) {
            *new_id = id;
            LogPrint("Dimension %d :", (int)B);
        }
        if (st == PRO_TK_NO_ERROR && start) {
            LogPrint("start ");
            st = EndDimensionsAdd(section, data, id, SECPNT_START, S, (B & DIMENSION_START_XY) != 0);
        }
        if (st == PRO_TK_NO_ERROR && end) {
            LogPrint("end ");
            st = EndDimensionsAdd(section, data, id, SECPNT_END, P, (B & DIMENSION_END_XY) != 0);
        }
        if (st == PRO_TK_NO_ERROR)
            LogPrint("\n");
    }
    return st;
}

ProError ZOK_AddSectionEntity(ProSection section, TextData *tdata, SectionEntData *secdata)
{
    ZOK_TextDataTransform(tdata);
    int ent_num = 0;
    ProError st = TextEntityCount(tdata, &ent_num);
    for (int i = 0; i < ent_num && st == PRO_TK_NO_ERROR; i++) {
        st = TextEntityFetch(tdata, i, secdata);
        int new_id = -1;
        if (st == PRO_TK_NO_ERROR)
            st = STATUS_CHECK(ZOK_SectionGeomAdd( section, secdata, &new_id ));
    }
    return st;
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
    int pnt_types[2] = {SECPNT_WHOLE, SECPNT_CENTER};
    int dim_id = -1;
    ProError st = STATUS_CHECK(ProSectionEntityAdd( section, (Pro2dEntdef *)&point, &id ));
    if (st == PRO_TK_NO_ERROR) {
        *point_id = id;
        int ids_a[2] = {line_a, id};
        Pro2dPnt place_a = {0.5 * T[0] + origin[0], T[1] + origin[1]};
        st = STATUS_CHECK(ProSecdimCreate( section, ids_a, pnt_types, 2, PRO_TK_DIM_LINE_POINT, place_a, &dim_id ));
    }
    if (st == PRO_TK_NO_ERROR) {
        int ids_b[2] = {line_b, id};
        Pro2dPnt place_b = {T[0] + origin[0], 0.5 * T[1] + origin[1]};
        st = STATUS_CHECK(ProSecdimCreate( section, ids_b, pnt_types, 2, PRO_TK_DIM_LINE_POINT, place_b, &dim_id ));
    }
    return st;
}

ProError ZOK_SectionSolve(ProSection section)
{
    STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Solve section" ));
    ProWSecerror errors = nullptr;
    ProError st = PRO_TK_GENERAL_ERROR;
    // Without an error list there is no solve to ask for.
    const bool listed = STATUS_CHECK(ProSecerrorAlloc( &errors )) == PRO_TK_NO_ERROR;
    if (listed) {
        STATUS_CHECK(ProSectionEpsilonSet( section, SECTION_EPS ));
        LogPrint("\nSection Solve Start\n");
        if (STATUS_CHECK(ProSectionSolve( section, &errors )) == PRO_TK_NO_ERROR)
            st = PRO_TK_NO_ERROR;
        else
            SolveErrorsPrint(errors);
    }
    if (st != PRO_TK_NO_ERROR)
        STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Error in section" ));
    if (listed)
        STATUS_CHECK(ProSecerrorFree( &errors ));
    if (st == PRO_TK_NO_ERROR)
        LogPrint("Section Solve End\n");
    return st;
}

ProError ZOK_SectionEntitiesReplace(ProSection section, TextData *tdata)
{
    STATUS_CHECK(ProMessageDisplay( msgfile, "VYXTEXT Create section" ));
    ProIntlist id_list = nullptr;
    int id_num = 0;
    ProError st = STATUS_CHECK(ProSectionEntityIdsGet( section, &id_list, &id_num ));
    if (st != PRO_TK_NO_ERROR)
        id_list = nullptr;
    // The two projections and the origin point come first; the section test has seen them.
    else if (id_list == nullptr || id_num < SECTION_ENT_TEXT)
        st = PRO_TK_NOT_VALID;
    if (st == PRO_TK_NO_ERROR)
        st = SectionRebuild(section, tdata, id_list, id_num);

    // The rebuilt section is solved without the old ids; a solve that fails has told the user.
    SectionErrorMessage message = SECTION_ERROR_SHOW;
    if (st == PRO_TK_NO_ERROR) {
        ProArray a = id_list;
        STATUS_CHECK(ProArrayFree( &a ));
        id_list = nullptr;
        st = STATUS_CHECK(ZOK_SectionSolve( section ));
        message = SECTION_ERROR_SHOWN;
    }
    if (st == PRO_TK_NO_ERROR)
        st = (ProError)VyxTextFeatureRedefine();
    else
        ReplaceAbandon(&id_list, message);
    return st;
}

ProError ZOK_SectionDimensionsDelete(ProSection section)
{
    ProIntlist id_list = nullptr;
    int id_num = 0;
    ProError status = STATUS_CHECK(ProSecdimIdsGet( section, &id_list, &id_num ));
    if (status == PRO_TK_NO_ERROR) {
        LogPrint(" Delete dimension: ");
        for (int i = 0; i < id_num && status == PRO_TK_NO_ERROR; i++) {
            LogPrint(" %i [%i]", i, id_list[i]);
            status = STATUS_CHECK(ProSecdimDelete( section, id_list[i] ));
        }
        ProArray a = id_list;
        STATUS_CHECK(ProArrayFree( &a ));
    }
    return status;
}
