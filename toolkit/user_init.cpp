// The toolkit layer of the plug-in: the entries the host calls when it loads and unloads it.

#include "ProToolkitLayer.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace {

// An error text for the host, cut to the 79 units the buffer holds besides the terminator.
void set_error(char16_t errbuf[80], const std::string &text)
{
    // A null buffer only loses the text; the caller's return code still reports the failure.
    if (errbuf == nullptr)
        return;
    size_t n = 0;
    for (; n < text.size() && n < 79; ++n) {
        unsigned char c = static_cast<unsigned char>(text[n]);
        errbuf[n] = c < 0x80 ? c : u'?';
    }
    errbuf[n] = 0;
}

// A failed stat counts as no directory; a symbolic link to a directory passes, because stat
// follows links.
bool is_directory(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// The checks run in order and the first failure returns with its own text, so AddinInitialize runs
// only after all have passed.
extern "C" int user_initialize_plus(int argc, char *argv[], const char *version, const char *build,
                                    char16_t errbuf[80])
{
    VyxtkHostInfo info = {};
    if (vyxtk_host_info(&info) != PRO_TK_NO_ERROR) {
        set_error(errbuf, "toolkit: the host does not answer");
        return PRO_TK_COMM_ERROR;
    }
    // Must match exactly: a host with a newer interface is refused too.
    if (info.interface_version != VYXTK_INTERFACE_VERSION) {
        set_error(errbuf, "toolkit: interface version " + std::to_string(info.interface_version) + " of the host, " +
                              std::to_string(VYXTK_INTERFACE_VERSION) + " expected");
        return PRO_TK_BAD_CONTEXT;
    }
    // strtol stops at the first non-digit, so "12.4" gives 12; a null or non-numeric version gives
    // 0.
    long release = version != nullptr ? std::strtol(version, nullptr, 10) : 0;
    if (release < VYXTK_MIN_HOST_RELEASE) {
        set_error(errbuf, std::string("toolkit: host release ") + (version != nullptr ? version : "(none)") +
                              " is older than " + std::to_string(VYXTK_MIN_HOST_RELEASE));
        return PRO_TK_BAD_CONTEXT;
    }
    if (info.text_dir == nullptr || info.text_dir[0] == '\0') {
        set_error(errbuf, "toolkit: the application has no text directory");
        return PRO_TK_INVALID_DIR;
    }
    // With text_dir "/app/text" and no language this gives "/app/text/usascii", and the menus are
    // in "/app/text/usascii/menus".
    std::string message_dir = std::string(info.text_dir) + "/" +
                              (info.language != nullptr && info.language[0] != '\0' ? info.language : "usascii");
    std::string menu_dir = message_dir + "/menus";
    if (!is_directory(message_dir)) {
        set_error(errbuf, "toolkit: no text directory " + message_dir);
        return PRO_TK_INVALID_DIR;
    }
    if (!is_directory(menu_dir)) {
        set_error(errbuf, "toolkit: no menu directory " + menu_dir);
        return PRO_TK_INVALID_DIR;
    }
    // The pointers belong to local strings, which end when this function returns.
    ProError status = vyxtk_directories_set(message_dir.c_str(), menu_dir.c_str());
    if (status != PRO_TK_NO_ERROR) {
        set_error(errbuf, "toolkit: the host refuses the text directory " + message_dir);
        return status;
    }
    return AddinInitialize(argc, argv, version, build, errbuf);
}

extern "C" void user_terminate_plus(void)
{
    AddinTerminate();
}
