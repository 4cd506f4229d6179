// Not built yet: every function answers that it is not implemented.

#include "filelist.h"


int SearchRetrFont(ProAppData, int)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

int FontFileListInit(FontFileList *, const char *)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

int FontFileMenuSelect(const char *, FontFileList *)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

void FontFileListFree(FontFileList *)
{
}

