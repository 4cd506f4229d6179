// Every call the toolkit headers declare is exported by the host library, so that a plug-in
// that uses it loads.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

TEST(Exports, TheHostLibraryExportsEveryDeclaredCall)
{
    std::set<std::string> names;
    const std::regex declaration(R"(\nPRO_TK_EXPORT[^;(]*?\b([A-Za-z_][A-Za-z_0-9]*)\s*\()");
    for (const auto &entry : std::filesystem::directory_iterator(VYX_TOOLKIT_DIR)) {
        if (entry.path().extension() != ".h")
            continue;
        std::ifstream in(entry.path());
        std::stringstream ss;
        ss << in.rdbuf();
        std::string text = ss.str();
        for (std::sregex_iterator it(text.begin(), text.end(), declaration), end; it != end; ++it)
            names.insert((*it)[1]);
    }
    // The plug-in's own entries are the plug-in's.
    names.erase("user_initialize_plus");
    names.erase("user_terminate_plus");
    ASSERT_GT(names.size(), 120u);
    void *host = dlopen("libvyxhost.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(host, nullptr) << dlerror();
    for (const auto &name : names)
        EXPECT_NE(dlsym(host, name.c_str()), nullptr) << name << " is declared but the host does not export it";
    dlclose(host);
}

}  // namespace
