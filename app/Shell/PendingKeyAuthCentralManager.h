#pragma once

#include <memory>

#include "app/Shell/KeyAuthCentralManagerProtocol.h"

namespace quillmar {

namespace platform {
class BluetoothRadio;
}
class QuillmarGo;
class UserStore;

// Stands in for the phone-key central manager until the key authentication subsystem brings it.
// It takes what the real manager will take (the radio and the users' store), logs once that it is
// missing, and does nothing else, so that the start-up makes it exactly when it will make the real one.
class PendingKeyAuthCentralManager : public KeyAuthCentralManagerProtocol {
public:
    PendingKeyAuthCentralManager(std::shared_ptr<platform::BluetoothRadio> radio, std::shared_ptr<UserStore> userStore);

    QCoro::Task<> addKey(std::shared_ptr<QuillmarGo> key) override;
    void deleteKey(const std::shared_ptr<QuillmarGo>& key) override;

private:
    std::shared_ptr<platform::BluetoothRadio> m_radio;
    std::shared_ptr<UserStore> m_userStore;
};

} // namespace quillmar
