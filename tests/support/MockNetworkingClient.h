#pragma once

#include <memory>

#include "core/Networking/NetworkingClient.h"
#include "tests/support/AlwaysConnectedNetworkMonitor.h"
#include "tests/support/MockWebRequestPerformer.h"

namespace quillmar {

// The networking client with a scripted transport and a monitor that always reports a connection.
// Without a transport it answers every request with `APIError` invalidRequest, so a test never
// reaches the network.
class MockNetworkingClient : public NetworkingClient {
public:
    explicit MockNetworkingClient(std::shared_ptr<WebRequestPerforming> performer = nullptr)
        : NetworkingClient(performer ? std::move(performer) : std::make_shared<MockWebRequestPerformer>(),
            std::make_shared<AlwaysConnectedNetworkMonitor>(true))
    {
    }

    MockNetworkingClient(
        std::shared_ptr<WebRequestPerforming> requestPerformer, std::shared_ptr<NetworkMonitoring> networkMonitor)
        : NetworkingClient(std::move(requestPerformer), std::move(networkMonitor))
    {
    }
};

} // namespace quillmar
