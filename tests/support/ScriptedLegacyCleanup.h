#pragma once

#include "platform/LegacyCleanup/LegacyCleanup.h"

namespace quillmar::test {

// A clean-up whose outcome the test chooses; it counts its runs.
class ScriptedLegacyCleanup : public platform::LegacyCleanup {
public:
    Result result;
    int runs = 0;

    Result run() override
    {
        ++runs;
        return result;
    }
};

} // namespace quillmar::test
