// Not built yet: every function answers that it is not implemented.

#include "addtosec.h"


ProError ZOK_SectionGeomAdd(ProSection, SectionEntData *, int *)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

ProError ZOK_AddSectionEntity(ProSection, TextData *, SectionEntData *)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

ProError ZOK_SectionAddOrigin(ProSection, double [2], int, int, int *)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

ProError ZOK_SectionSolve(ProSection)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

ProError ZOK_SectionEntitiesReplace(ProSection, TextData *)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

ProError ZOK_SectionDimensionsDelete(ProSection)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

