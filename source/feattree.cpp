// Not built yet: every function answers that it is not implemented.

#include "feattree.h"
#include "addtosec.h"
#include "vy_param.h"
#include "vmain.h"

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

ProError ZOK_ElemAdd(ElemAddData *)
{
    return PRO_TK_NOT_IMPLEMENTED;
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

