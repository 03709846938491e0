#pragma once

#include "platform/Session/NowPlaying.h"

namespace quillmar::platform {

// Media playing as the test says; counts the questions.
class ManualNowPlaying : public NowPlaying {
public:
    QCoro::Task<bool> isPlaying() override
    {
        ++m_asked;
        co_return m_playing;
    }

    void setPlaying(bool playing) { m_playing = playing; }
    int askedCount() const { return m_asked; }

private:
    bool m_playing = false;
    int m_asked = 0;
};

} // namespace quillmar::platform
