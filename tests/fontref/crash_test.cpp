// Inputs on which the fuzzer once found a fault, replayed through everything the library offers.
// Each must be refused or read without a crash, a leak or a read outside a buffer (the
// sanitizer build shows the last two).
#include "fuzz/exercise.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> crashInputs() {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(VYX_CRASH_DIR, ec))
        if (e.is_regular_file() && e.path().extension() == ".ttf") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class FuzzCrash : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzCrash, IsReadWithoutFault) {
    const std::string path = std::string(VYX_CRASH_DIR) + "/" + GetParam();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    vyxfuzz::exerciseFontFile(path.c_str(), fs::file_size(path));
    ::testing::internal::GetCapturedStdout();
    const std::string errors = ::testing::internal::GetCapturedStderr();
    SUCCEED() << errors;
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzCrash, ::testing::ValuesIn(crashInputs()),
                         [](const auto& info) {
                             std::string n = info.param.substr(0, info.param.size() - 4);
                             for (char& c : n) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzCrash);

}  // namespace
