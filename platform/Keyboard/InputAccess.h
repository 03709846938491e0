#pragma once

namespace quillmar::platform {

// Whether this program may post key events into the session, and listen to them.
class InputAccess {
public:
    virtual ~InputAccess() = default;

    virtual bool postGranted() const = 0;
    virtual bool listenGranted() const = 0;
    // Asks for listening access; what the session answers.
    virtual bool requestListenAccess() = 0;
};

} // namespace quillmar::platform
