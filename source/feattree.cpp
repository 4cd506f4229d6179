// Not built yet: every function answers that it is not implemented.

#include "feattree.h"
#include "addtosec.h"
#include "vy_param.h"
#include "vmain.h"
#include "status.h"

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

int SelectPlane(int, ProSelection *)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

int SelectSketPlane(void)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

int SaveSketSelection(void)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

int SelectOrient(void)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

int SetOrient(ProAppData, int)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

void ViewDirectionFlip(void)
{
}

int SelectSecondRef(ProSection, ProSelection)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

ProError ZOK_ElemAdd(ElemAddData *elem)
{
    const int has_value = elem->value_data.type != PRO_VALUE_TYPE_NONE;
    ProValue value = nullptr;
    if (has_value) {
        STATUS_CHECK(ProValueAlloc( &value ));
        if (last_status != PRO_TK_NO_ERROR)
            return last_status;
        STATUS_CHECK(ProValueDataSet( value, &elem->value_data ));
        if (last_status != PRO_TK_NO_ERROR) {
            STATUS_CHECK(ProValueFree( value ));
            return PRO_TK_GENERAL_ERROR;
        }
    }
    ProElement element = nullptr;
    STATUS_CHECK(ProElementAlloc( elem->id, &element ));
    if (last_status != PRO_TK_NO_ERROR) {
        if (has_value)
            STATUS_CHECK(ProValueFree( value ));
        return PRO_TK_GENERAL_ERROR;
    }
    if (has_value) {
        STATUS_CHECK(ProElementValueSet( element, value ));
        if (last_status != PRO_TK_NO_ERROR) {
            STATUS_CHECK(ProValueFree( value ));
            STATUS_CHECK(ProElementFree( &element ));
            return PRO_TK_GENERAL_ERROR;
        }
    }
    STATUS_CHECK(ProElemtreeElementAdd( elem->parent, NULL, element ));
    int status = last_status;
    // An element that is not in the tree is freed here: nothing else would free it.
    if (status != PRO_TK_NO_ERROR)
        STATUS_CHECK(ProElementFree( &element ));
    elem->parent = element;
    return status;
}

int IncompleteDtmCurveCreate(void)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

int IncompleteDtmCurveGetSection(void)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

int ZOK_SectionCreate(ProSection)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

int IncompleteDtmCurveRedefine(void)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

int IncompleteDtmCurveDelete(int)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

