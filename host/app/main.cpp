// vyxhost: the stand-in CAD host on the command line.

#include "host.h"
#include "run.h"

#include <unistd.h>

#include <cerrno>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Reads the command line into a RunOptions, adds the streams the host will write to, and hands it
// all to run_host. A bad argument ends the program before the transcript is opened or the run
// starts. The transcript file is compared with the session and the plug-in first, because opening
// it empties it. After the run the transcript is flushed and closed, and a failed write turns a
// good status into RUN_TRANSCRIPT_ERROR.
const char usage[] =
    "usage: vyxhost [options] PLUGIN [SESSION]\n"
    "\n"
    "Loads the plug-in PLUGIN (a shared library with the entries user_initialize_plus and\n"
    "user_terminate_plus), starts it, and plays the user from SESSION (a session file; standard\n"
    "input when it is \"-\" or left out). The host's transcript (menus, messages, prompts, picks,\n"
    "faults) goes to standard output; the plug-in's own log is its business.\n"
    "\n"
    "options:\n"
    "  --text-dir DIR    the application's text directory, which holds usascii/ with the message\n"
    "                    file and usascii/menus/ with the menu files (default: " VYX_SOURCE_ROOT "/text)\n"
    "  --exec-path PATH  the path the plug-in is told it was loaded from (default: PLUGIN itself;\n"
    "                    the plug-in looks for its fonts beside it)\n"
    "  --workdir DIR     run in DIR (the plug-in writes its log and report there)\n"
    "  --ptmodeler       run as PT/Modeler\n"
    "  --trace           write every toolkit call to the transcript\n"
    "  --fail FAULT      let a toolkit call fail, FAULT as in the session line \"fail FAULT\"\n"
    "                    (\"CALL STATUS [times N|always] [after K]\"; CALL * is any call); may repeat\n"
    "  --transcript FILE write the transcript to FILE instead of standard output\n"
    "  -h, --help        this text\n"
    "\n"
    "exit status: 0 the session ran to its end; 1 bad usage; 2 a session error (the message names\n"
    "the file and line); 3 the plug-in could not be loaded or its start-up failed; 4 the transcript\n"
    "could not be written.\n"
    "\n"
    "The session grammar is described in the README, section \"Sessions\".\n";

}  // namespace

int main(int argc, char **argv)
{
    vyx::host::RunOptions o;
    o.text_dir = VYX_SOURCE_ROOT "/text";
    std::string transcript_file;
    std::string positional[2];
    int npos = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the word after the option by moving the loop's own i, so the loop goes on behind
        // it. With "--workdir out PLUGIN" i is 1 at the option, the call returns argv[2] and the
        // next round starts at 3.
        auto value = [&](const char *name) -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "vyxhost: %s needs a value\n%s", name, usage);
                // A return here would only leave the lambda, so a missing value ends the process
                // directly.
                std::exit(vyx::host::RUN_USAGE);
            }
            return argv[++i];
        };
        if (a == "-h" || a == "--help") {
            std::fputs(usage, stdout);
            return vyx::host::RUN_OK;
        } else if (a == "--text-dir") {
            o.text_dir = value("--text-dir");
        } else if (a == "--exec-path") {
            o.exec_path = value("--exec-path");
        } else if (a == "--workdir") {
            o.workdir = value("--workdir");
        } else if (a == "--transcript") {
            transcript_file = value("--transcript");
        } else if (a == "--fail") {
            // Kept as text in the order given: repeating this option adds a fault, while repeating
            // one that takes a path replaces the earlier value.
            o.faults.push_back(value("--fail"));
        } else if (a == "--ptmodeler") {
            o.pt_modeler = true;
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            // A lone "-" does not come here: it counts as a positional argument, and as SESSION it
            // means standard input.
            std::fprintf(stderr, "vyxhost: unknown option %s\n%s", a.c_str(), usage);
            return vyx::host::RUN_USAGE;
        } else if (npos < 2) {
            positional[npos++] = a;
        } else {
            std::fprintf(stderr, "vyxhost: too many arguments\n%s", usage);
            return vyx::host::RUN_USAGE;
        }
    }
    if (npos == 0) {
        std::fprintf(stderr, "vyxhost: no plug-in given\n%s", usage);
        return vyx::host::RUN_USAGE;
    }
    o.plugin = positional[0];
    o.session = npos == 2 ? positional[1] : "-";
    if (!transcript_file.empty()) {
        // Opening the transcript empties its file: never the session or the plug-in. A session
        // read from standard input is the file standard input is redirected from.
        using vyx::host::same_file;
        const bool from_stdin = o.session == "-";
        // Standard input has no name to compare, so its descriptor is used: "vyxhost p.so
        // --transcript a.ses < a.ses" is refused although no argument names a.ses as the session.
        const bool is_session = from_stdin ? same_file(transcript_file, STDIN_FILENO) : same_file(transcript_file, o.session);
        if (is_session || same_file(transcript_file, o.plugin)) {
            std::fprintf(stderr, "vyxhost: --transcript %s is the %s; the transcript would overwrite it\n",
                         transcript_file.c_str(),
                         !is_session ? "plug-in" : from_stdin ? "session (standard input)" : "session file");
            return vyx::host::RUN_USAGE;
        }
    }

    // The plug-in reopens standard output onto its log: the host keeps its own copy of the
    // console from before it loads the plug-in.
    std::FILE *console = nullptr;
    if (!transcript_file.empty()) {
        console = std::fopen(transcript_file.c_str(), "w");
        if (console == nullptr) {
            std::fprintf(stderr, "vyxhost: --transcript %s: cannot be written: %s\n", transcript_file.c_str(),
                         std::strerror(errno));
            return vyx::host::RUN_USAGE;
        }
    } else {
        // The copy made next shares the file position with stdout but not its buffer: text still
        // held in stdout could otherwise come out after the transcript.
        std::fflush(stdout);
        int fd = dup(STDOUT_FILENO);
        console = fd >= 0 ? fdopen(fd, "w") : nullptr;
        if (console == nullptr) {
            std::fprintf(stderr, "vyxhost: the transcript cannot be written: standard output is closed\n");
            return vyx::host::RUN_TRANSCRIPT_ERROR;
        }
    }
    // Without a spare descriptor stderr itself is used, which is why the end of main closes errors
    // only when it is another stream.
    int efd = dup(STDERR_FILENO);
    std::FILE *errors = efd >= 0 ? fdopen(efd, "w") : stderr;
    o.console = console;
    o.errors = errors;
    int rc = vyx::host::run_host(o);
    // A transcript that did not reach its file (a full disk, a closed pipe) is a failed run.
    bool written = std::fflush(console) == 0 && !std::ferror(console);
    // Saved at once, because fclose may change errno before the message is made.
    int err = errno;
    // Closing can be the first place where a write error shows. It is done in either case, but its
    // errno counts only when the flush went well, so the first failure is the one reported.
    if (std::fclose(console) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written) {
        std::fprintf(errors, "vyxhost: the transcript cannot be written (%s): %s\n",
                     transcript_file.empty() ? "standard output" : transcript_file.c_str(), std::strerror(err));
        std::fflush(errors);
        // A run that already failed keeps its own status; only RUN_OK is replaced.
        if (rc == vyx::host::RUN_OK)
            rc = vyx::host::RUN_TRANSCRIPT_ERROR;
    }
    if (errors != stderr)
        std::fclose(errors);
    return rc;
}
