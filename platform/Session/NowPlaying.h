#pragma once

#include <qcoro/qcorotask.h>

namespace quillmar::platform {

// Whether a media player of the session is playing.
class NowPlaying {
public:
    virtual ~NowPlaying() = default;

    // False when there is nothing to ask; never throws.
    virtual QCoro::Task<bool> isPlaying() = 0;
};

} // namespace quillmar::platform
