#pragma once

// The toolkit layer linked into the plug-in: the two entries the host calls, the add-in's
// start-up and stop functions they call, and the host's side of the binding.

#include "ProTypes.h"

PRO_BEGIN_C_DECLS

// Entries of the plug-in, called by the host when it loads and unloads it. The first checks
// the host's version, sets up the text and menu directories and then returns what
// AddinInitialize returns (non-zero, with a text in errbuf, when the layer itself failed).
PRO_TK_EXPORT int user_initialize_plus(int argc, char *argv[], const char *version, const char *build,
                                       char16_t errbuf[80]);
PRO_TK_EXPORT void user_terminate_plus(void);

// The add-in's start-up and stop functions.
int AddinInitialize(int argc, char *argv[], const char *version, const char *build, char16_t errbuf[80]);
int AddinTerminate(void);

// ---- Binding ------------------------------------------------------------------------------
// The interface version this toolkit was built for; the host tells the layer its own.
#define VYXTK_INTERFACE_VERSION 1
// The oldest host release (the number at the start of the version text) the layer accepts.
#define VYXTK_MIN_HOST_RELEASE 1

typedef struct {
    int interface_version;
    const char *text_dir;   // the application's text directory (holds usascii/)
    const char *language;   // "usascii"
} VyxtkHostInfo;

PRO_TK_EXPORT ProError vyxtk_host_info(VyxtkHostInfo *info);
// Where the application's message files and menu files are.
PRO_TK_EXPORT ProError vyxtk_directories_set(const char *message_dir, const char *menu_dir);

PRO_END_C_DECLS
