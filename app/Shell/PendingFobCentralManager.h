#pragma once

#include <memory>

#include "app/Shell/FobCentralManagerProtocol.h"

namespace quillmar {

namespace platform {
class BluetoothRadio;
}
class Fob;
class UserStore;

// Stands in for the fob manager until the proximity subsystem brings it.
// It takes what the real manager will take (the radio and the users' store), logs once that it is
// missing, and does nothing else, so that the start-up makes it exactly when it will make the real one.
class PendingFobCentralManager : public FobCentralManagerProtocol {
public:
    PendingFobCentralManager(std::shared_ptr<platform::BluetoothRadio> radio, std::shared_ptr<UserStore> userStore);

    void didRemoveFob(const std::shared_ptr<Fob>& fob) override;

private:
    std::shared_ptr<platform::BluetoothRadio> m_radio;
    std::shared_ptr<UserStore> m_userStore;
};

} // namespace quillmar
