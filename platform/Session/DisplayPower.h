#pragma once

namespace quillmar::platform {

// The displays' power.
class DisplayPower {
public:
    virtual ~DisplayPower() = default;

    // Turns the displays off now; false when this session cannot (the locker then blanks them itself).
    virtual bool turnOff() = 0;
};

} // namespace quillmar::platform
