#pragma once

#include <QDBusConnection>

#include "platform/Session/NowPlaying.h"

namespace quillmar::platform {

// Media playing by the session's MPRIS players (org.mpris.MediaPlayer2.*): playing when one reports
// "PlaybackStatus" "Playing". A player that stays silent for a second counts as playing, so that a
// busy player never gets the session locked under a running film. No bus or no player: not playing.
class MprisNowPlaying : public NowPlaying {
public:
    explicit MprisNowPlaying(QDBusConnection sessionBus);

    QCoro::Task<bool> isPlaying() override;

private:
    QDBusConnection m_bus;
};

} // namespace quillmar::platform
