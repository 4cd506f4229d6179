#pragma once

// Start-up, stop, menu registration and the command dispatcher: the action codes that the
// buttons send, the command mode, and the message file name that every module shows its
// prompts and messages from.

#include "ProToolkit.h"

// Action codes of the command dispatcher CreateVyxText.
#define MENU_VYXTEXT_START 1      // datum menu VyxTEXT; VYXT FEAT Create
#define MENU_VYXTEXT_PT_START 2   // part menu VyxTEXT under PT/Modeler
#define MENU_VYXTEXT_CREATE 3     // sent by SetOrient once the orientation reference is picked
#define MENU_VYXTEXT_JUSTIFY 4    // VYXT MODIFY Justify
#define MENU_VYXTEXT_PREVIEW 5    // VYXT MODIFY Preview
#define MENU_VYXTEXT_DONE 6       // DONE/QUIT Done
#define MENU_VYXTEXT_QUIT 7       // DONE/QUIT Quit and the titles of the command menus
#define MENU_VYXTEXT_PT_QUIT 8    // title of VYXT FEAT
#define MENU_FLIP_FLIP 11         // TEXT DIR Flip
#define MENU_FLIP_OKAY 12         // TEXT DIR Okay
#define MENU_FLIP_QUIT 13         // title of TEXT DIR
#define MENU_JUSTIFY_QUIT 21      // title of JUSTIFY; sent by TextJustify
#define MENU_MODIFY_START 31      // part menu VyxT Modify; VYXT FEAT Modify
#define MENU_REDEFINE_START 32    // feat menu VyxT Redefine; VYXT FEAT Redefine

// The command in progress; only Done and Quit read it.
#define EDIT_MODE_CREATE 0
#define EDIT_MODE_MODIFY 1
#define EDIT_MODE_REDEFINE 2
extern int edit_mode;

// The spelling of the add-in's own yes/no arguments in the calls that the log quotes
// (IncompleteDtmCurveDelete( TRUE ), ExtPreviewTextDelete( TRUE ),
// VyxTextFeatureSelect( &vyx_text_feature, FALSE )); the parameters are bool.
#ifndef TRUE
#define TRUE true
#endif
#ifndef FALSE
#define FALSE false
#endif

// Version and build of the add-in, as the log's banner and the report show them.
#define VYXTEXT_VERSION "2.20"
#define VYXTEXT_BUILD "9845"

// The name of the message file, "vyxtext_msg.txt"; set at start-up.
extern ProName msgfile;

// The command dispatcher: the menu callback behind most buttons, by action code. Returns 0.
int CreateVyxText(ProAppData app_data, int action);

// Menu registration, in the order start-up runs it: MenuAdd (the host's menus, and VYXT FEAT
// under PT/Modeler), then one function per menu of the add-in.
void MenusRegister(void);
void MenuAdd(void);
void MenuTextFontRegister(void);
void MenuFlipRegister(void);
void MenuOrientRegister(void);
void MenuJustifyRegister(void);
void MenuModifyRegister(void);
void MenuDoneQuitRegister(void);
void MenuDeformRegister(void);
void MenuFeatRegister(void);

// Pre-action of the datum menu's VyxTEXT button: 0 in Part mode, 1 (blocked) otherwise.
int MenuItemVyxTextEnableDisable(ProAppData app_data, int action);

// The stand-alone entry, which hands its arguments to the toolkit's main; nothing calls it.
int AddinMain(int argc, char *argv[]);
