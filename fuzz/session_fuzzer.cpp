// libFuzzer target: arbitrary bytes read as a session file. The host checks the whole file
// before anything runs; the check must end in a session error naming the place, or accept the
// file, and nothing of the session may run. Any other exception escapes as a finding.
#include "host.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    vyx::host::Session session;
    try {
        session.load_text(text, "fuzz.ses");
    } catch (const vyx::host::SessionError&) {
        // A refused session: the expected answer to most inputs.
    }
    return 0;
}
