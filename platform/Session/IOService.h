#pragma once

#include <qcoro/qcorotask.h>

namespace quillmar::platform {

// How long the user has left keyboard and pointer alone.
class IOService {
public:
    virtual ~IOService() = default;

    // Whether the session tells its input-idle time at all; without it the time reads as 0.
    virtual bool isAvailable() const = 0;
    // Seconds since the last input; 0 when it cannot be read.
    virtual QCoro::Task<double> hidIdleTime() = 0;
};

} // namespace quillmar::platform
