// libFuzzer target: arbitrary bytes read as a model file. A refused file is fine; an accepted
// one must be written again, and what is written must read back into a model that writes the
// same text. Anything else (an exception, a model that cannot be saved or read back, a text
// that changes on the second round) is a finding and aborts with what happened.
#include "modelfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void finding(const std::string& what) {
    std::fprintf(stderr, "model_fuzzer: %s\n", what.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace vyx::host;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::unique_ptr<Model> model = model_from_text(text, "fuzz.json", error);
    if (!model) {
        if (error.empty()) finding("a refused model file without a message");
        return 0;
    }
    std::string saved;
    try {
        saved = model_to_text(*model);
    } catch (const std::exception& e) {
        finding(std::string("an accepted model cannot be written: ") + e.what());
    }
    std::unique_ptr<Model> again = model_from_text(saved, "saved.json", error);
    if (!again) finding("a saved model is refused: " + error);
    if (model_to_text(*again) != saved) finding("a saved model reads back different");
    return 0;
}
