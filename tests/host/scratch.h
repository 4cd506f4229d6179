#pragma once

// Scratch files of the host's tests: in the temporary directory under names of this process,
// so that two test runs on one machine never meet, and removed when the test ends, whatever
// they hold and however the test ends. At the end of the program nothing of the process may be
// left there: a test that leaves something fails.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace hosttest {

inline std::string scratch_prefix() { return "vyxhost-test-" + std::to_string(getpid()) + "-"; }

class NothingLeftBehind : public ::testing::Environment {
public:
    void TearDown() override
    {
        std::error_code ec;
        for (const auto &e : std::filesystem::directory_iterator(::testing::TempDir(), ec))
            if (e.path().filename().string().rfind(scratch_prefix(), 0) == 0)
                ADD_FAILURE() << "left behind in the temporary directory: " << e.path().string();
    }
};
inline const bool nothing_left_behind_checked = (::testing::AddGlobalTestEnvironment(new NothingLeftBehind), true);

// The scratch paths of one test, removed with it.
class Scratch {
public:
    Scratch() = default;
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    ~Scratch()
    {
        std::error_code ignored;
        for (const std::string &p : paths_)
            std::filesystem::remove_all(p, ignored);
    }
    // A path of the test's own (not made).
    std::string path(const std::string &name)
    {
        paths_.push_back(::testing::TempDir() + scratch_prefix() + name);
        return paths_.back();
    }
    // The same, made as a directory.
    std::string dir(const std::string &name)
    {
        std::string d = path(name);
        std::error_code ignored;
        std::filesystem::create_directories(d, ignored);
        return d;
    }

private:
    std::vector<std::string> paths_;
};

}  // namespace hosttest
