#pragma once

#include <QObject>

namespace quillmar {

class Clock;
class QuillmarGoKeyManager;
class Timer;

// The signal of the connected phone keys, read every `RssiInterval` while the radio is on, and only
// every `RssiTicksWhileAuthenticated`-th time while a phone key is present.
class KeyRssiSampling : public QObject {
    Q_OBJECT

public:
    KeyRssiSampling(const QuillmarGoKeyManager& keyManager, Clock& clock, QObject* parent = nullptr);

    void start();
    void stop();
    // One tick of the signal timer.
    void readRSSIOfConnectedKeys();

private:
    const QuillmarGoKeyManager& m_keyManager;
    Timer* m_readRSSITimer = nullptr;
    qint64 m_timerCounter = 0;
};

} // namespace quillmar
