// Not built yet: every function answers that it is not implemented.

#include "vy_glob.h"


int VyxTextInfo(ProAppData, int)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

