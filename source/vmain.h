#pragma once

// Start-up, menus and the command dispatcher: what the other modules call of them.

#include "ProToolkit.h"

// Action codes of the command dispatcher that other modules send.
#define MENU_VYXTEXT_CREATE 3
#define MENU_JUSTIFY_QUIT 21

// The name of the message file, "vyxtext_msg.txt"; set at start-up.
extern ProName msgfile;

// The command dispatcher: the menu callback behind most buttons, by action code. Returns 0.
int CreateVyxText(ProAppData app_data, int action);
