#include "run.h"

#include "menus.h"
#include "model.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace vyx::host {

namespace {

using InitFn = int (*)(int, char **, const char *, const char *, char16_t *);
using TermFn = void (*)();

const char *const host_version = "1.0";
const char *const host_build = "vyxhost-1";

void report(const RunOptions &o, const std::string &text)
{
    std::FILE *out = o.errors != nullptr ? o.errors : stderr;
    const std::string line = "vyxhost: " + shown(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), out);
    std::fflush(out);
}

}  // namespace

int run_host(const RunOptions &o)
{
    reset();
    show_transcript_on(o.console);
    faults().set_trace(o.trace);
    config().text_dir = o.text_dir;
    config().pt_modeler = o.pt_modeler;

    // The session first: a bad session line stops the run before anything is loaded.
    try {
        if (o.session == "-") {
            std::string text, error;
            if (!read_bounded_fd(STDIN_FILENO, "<stdin>", "the session", max_session_size, text, error))
                throw SessionError(error);
            session().load_text(std::move(text), "<stdin>");
        } else {
            session().load_file(o.session);
        }
    } catch (const SessionError &e) {
        report(o, std::string("session error: ") + e.what());
        return RUN_SESSION_ERROR;
    }

    char resolved[PATH_MAX];
    if (realpath(o.plugin.c_str(), resolved) == nullptr) {
        report(o, "no plug-in " + o.plugin);
        return RUN_PLUGIN_ERROR;
    }
    config().exec_path = o.exec_path.empty() ? std::string(resolved) : o.exec_path;

    // Relative directories are the caller's: resolve them before the host changes directory.
    char text_dir[PATH_MAX];
    if (realpath(o.text_dir.c_str(), text_dir) != nullptr)
        config().text_dir = text_dir;
    if (!o.workdir.empty() && chdir(o.workdir.c_str()) != 0) {
        report(o, "--workdir " + o.workdir + ": cannot change to that directory");
        return RUN_USAGE;
    }

    // Faults given on the command line, as if they stood first in the session.
    for (const std::string &fault : o.faults) {
        try {
            Line line;
            line.file = "--fail";
            line.number = 1;
            line.text = "fail " + fault;
            line.words = split_words(line.text);
            session().add_line_in_front(line);
        } catch (const std::exception &e) {
            report(o, "--fail " + fault + ": " + e.what());
            return RUN_USAGE;
        }
    }

    // Host-side lines in front of the first event (mode, PT/Modeler, units, faults) apply to
    // the start-up.
    if (!session().run_prologue()) {
        report(o, "session error: " + session().error());
        return RUN_SESSION_ERROR;
    }
    load_host_menus(config().text_dir + "/" + config().language + "/menus");

    void *lib = dlopen(resolved, RTLD_NOW | RTLD_LOCAL);
    if (lib == nullptr) {
        const char *e = dlerror();
        report(o, "cannot load the plug-in " + std::string(resolved) + ": " + (e != nullptr ? e : "?"));
        return RUN_PLUGIN_ERROR;
    }
    auto init = reinterpret_cast<InitFn>(dlsym(lib, "user_initialize_plus"));
    auto term = reinterpret_cast<TermFn>(dlsym(lib, "user_terminate_plus"));
    if (init == nullptr || term == nullptr) {
        report(o, "the plug-in " + std::string(resolved) + " has no user_initialize_plus or user_terminate_plus");
        return RUN_PLUGIN_ERROR;
    }

    transcript().add("host", "loaded " + std::string(resolved));
    char arg0[] = "vyxhost";
    char *argv[] = {arg0, nullptr};
    char16_t errbuf[80] = {};
    int started = init(1, argv, host_version, host_build, errbuf);
    std::fflush(nullptr);
    if (started != 0) {
        std::string why = to_utf8(errbuf);
        transcript().add("host", "the plug-in's start-up failed with " + std::to_string(started));
        report(o, "the plug-in's start-up failed with status " + std::to_string(started) +
                      (why.empty() ? "" : ": " + why));
        return RUN_PLUGIN_ERROR;
    }
    transcript().add("host", "plug-in started");

    menus().top_level_loop();

    term();
    std::fflush(nullptr);
    transcript().add("host", "plug-in stopped");
    std::string left = release_unreleased();
    if (!left.empty())
        transcript().add("host", "not released by the plug-in: " + left);
    if (session().stopped()) {
        report(o, "session error: " + session().error());
        return RUN_SESSION_ERROR;
    }
    transcript().add("host", "session done, " + std::to_string(faults().total()) + " toolkit calls");
    return RUN_OK;
}

}  // namespace vyx::host
