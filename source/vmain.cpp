// Not built yet: every function answers that it is not implemented.

#include "vmain.h"
#include "ProToolkitLayer.h"

int edit_mode = EDIT_MODE_CREATE;
ProName msgfile = u"vyxtext_msg.txt";

int AddinInitialize(int, char *[], const char *, const char *, char16_t[80])
{
    return 0;
}

int AddinTerminate(void)
{
    return 0;
}

int CreateVyxText(ProAppData, int)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

void MenusRegister(void)
{
}

void MenuAdd(void)
{
}

void MenuTextFontRegister(void)
{
}

void MenuFlipRegister(void)
{
}

void MenuOrientRegister(void)
{
}

void MenuJustifyRegister(void)
{
}

void MenuModifyRegister(void)
{
}

void MenuDoneQuitRegister(void)
{
}

void MenuDeformRegister(void)
{
}

void MenuFeatRegister(void)
{
}

int MenuItemVyxTextEnableDisable(ProAppData, int)
{
    return PRO_TK_NOT_IMPLEMENTED;
}

int AddinMain(int, char *[])
{
    return PRO_TK_NOT_IMPLEMENTED;
}

