#pragma once

// Menus and their buttons.

#include "ProTypes.h"

PRO_BEGIN_C_DECLS

typedef int ProMenuType;
enum { PROMENUTYPE_MAIN = 0, PROMENUTYPE_SUB = 1 };

typedef int ProMenuMode;
enum { PROMENUMODE_OPERATIONAL = 0, PROMENUMODE_DATA = 1 };

// A button callback (also a pre-action): application data and the integer bound with it.
// A pre-action that returns non-zero blocks its button.
typedef int (*ProMenubuttonAction)(ProAppData app_data, int app_int);

// Loads a menu from its menu file (in the application's menus directory).
PRO_TK_EXPORT ProError ProMenuFileRegister(const char *menu, const char *file, int *menu_id);
// Adds the buttons of an extension file to a menu.
PRO_TK_EXPORT ProError ProMenuAuxfileRegister(const char *menu, const char *file, int *menu_id);

PRO_TK_EXPORT ProError ProMenubuttonActionSet(const char *menu, const char *button, ProMenubuttonAction action,
                                              ProAppData app_data, int app_int);
PRO_TK_EXPORT ProError ProMenubuttonPreactionSet(const char *menu, const char *button, ProMenubuttonAction action,
                                                 ProAppData app_data, int app_int);

// Shows a registered menu: a main menu starts a new group of menus (the menus below it can not
// be used until it is closed); a sub menu joins the group of the menu shown before it.
PRO_TK_EXPORT ProError ProMenuCreate(ProMenuType type, const char *menu, int *menu_id);

// Runs the host's menu loop until the menu (the last one shown for "") is closed. Callbacks
// run inside it and may show, close and process further menus. *action receives the status
// given to ProMenuDeleteWithStatus, or 0 when the menu was closed by ProMenuDelete.
PRO_TK_EXPORT ProError ProMenuProcess(const char *menu, int *action);

// Close the menu shown last.
PRO_TK_EXPORT ProError ProMenuDelete(void);
PRO_TK_EXPORT ProError ProMenuDeleteWithStatus(int status);

// *visible is PRO_B_TRUE while the menu is shown.
PRO_TK_EXPORT ProError ProMenuVisibilityGet(const char *menu, ProBoolean *visible);

PRO_TK_EXPORT ProError ProMenubuttonActivate(const char *menu, const char *button);
PRO_TK_EXPORT ProError ProMenubuttonDeactivate(const char *menu, const char *button);
PRO_TK_EXPORT ProError ProMenubuttonHighlight(const char *menu, const char *button);
PRO_TK_EXPORT ProError ProMenubuttonUnhighlight(const char *menu, const char *button);

// Data mode: pressing a button toggles its highlight, which shows a setting.
PRO_TK_EXPORT ProError ProMenuDatamodeSet(const char *menu, ProBoolean data_mode);
PRO_TK_EXPORT ProError ProMenuModeSet(const char *menu, ProMenuMode mode);

// Puts a button name into the menu input: the host presses that button of the shown menus
// before it reads the user's next input.
PRO_TK_EXPORT ProError ProMenuCommandPush(const char *button);

// Moves a button to a position among the menu's buttons (0 is the first; a position past the
// end puts it last).
PRO_TK_EXPORT ProError ProMenubuttonLocationSet(const char *menu, const char *button, int position);

// A menu of strings built at run time, each with a help text; both lists end with an empty
// string. The user chooses up to max_choices of them; *selected receives a host array of the
// chosen strings (the host's, valid until the next call) and *n_selected their count.
PRO_TK_EXPORT ProError ProMenuStringsSelect(const char16_t *title, char16_t **strings, int max_choices,
                                            char16_t **help, char16_t ***selected, int *n_selected);

PRO_END_C_DECLS
