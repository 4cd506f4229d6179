#pragma once

// Running the host: load a session, load the plug-in, start it, run the host's menu loop, stop
// the plug-in.

#include <cstdio>
#include <string>
#include <vector>

namespace vyx::host {

struct RunOptions {
    std::string plugin;          // path of the plug-in's shared library
    std::string session;         // session file, "-" for standard input
    std::string text_dir;        // the application's text directory (holds usascii/)
    std::string exec_path;       // what the plug-in is told its path is (default: the plug-in's)
    std::string workdir;         // the host's current directory while it runs
    bool pt_modeler = false;
    bool trace = false;
    std::vector<std::string> faults;   // "CALL STATUS [times N|always] [after K]", as the session line fail
    std::FILE *console = nullptr;   // the host's console (a copy of standard output)
    std::FILE *errors = nullptr;    // where the host reports its own failures
};

// Exit codes of a run.
enum { RUN_OK = 0, RUN_USAGE = 1, RUN_SESSION_ERROR = 2, RUN_PLUGIN_ERROR = 3, RUN_TRANSCRIPT_ERROR = 4 };

int run_host(const RunOptions &options);

}  // namespace vyx::host
