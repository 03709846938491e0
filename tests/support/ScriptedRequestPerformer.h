#pragma once

#include <deque>
#include <functional>

#include <QList>

#include "core/Networking/NetworkMonitoring.h"
#include "core/Networking/WebRequestPerforming.h"

namespace quillmar::test {

// An in-memory transport: records every call and plays scripted steps in order (the last one
// repeats until another is added). A step returns the answer's bytes or throws the failure the test wants.
class ScriptedRequestPerformer : public WebRequestPerforming {
public:
    struct Call {
        NetworkPath path;
        HTTPMethod method;
        std::optional<QByteArray> body;
        APICredential credential;
    };
    using Step = std::function<QByteArray(const Call&)>;

    void then(Step step) { m_steps.push_back(std::move(step)); }
    void thenReturn(QByteArray bytes)
    {
        then([bytes](const Call&) { return bytes; });
    }
    template <typename E> void thenThrow(E error)
    {
        then([error](const Call&) -> QByteArray { throw error; });
    }

    const QList<Call>& calls() const { return m_calls; }

    QCoro::Task<QByteArray> makeRequest(NetworkPath path, HTTPMethod requestMethod,
        std::optional<QByteArray> requestData, ExpectedError, APICredential apiCredential) override;

private:
    std::deque<Step> m_steps;
    std::size_t m_nextStep = 0;
    QList<Call> m_calls;
};

// A monitor whose answer the test sets.
class FixedNetworkMonitor : public NetworkMonitoring {
public:
    explicit FixedNetworkMonitor(bool connected = true)
        : m_connected(connected)
    {
    }
    bool isConnected() const override { return m_connected; }
    void setConnected(bool connected) { m_connected = connected; }

private:
    bool m_connected;
};

} // namespace quillmar::test
