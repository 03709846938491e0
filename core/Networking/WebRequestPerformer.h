#pragma once

#include <chrono>

#include <memory>

#include <QStringList>

#include "core/Networking/ServerConfiguration.h"
#include "core/Networking/WebRequestPerforming.h"

class QNetworkAccessManager;

namespace quillmar {

// The real transport: one HTTPS request per call through a QNetworkAccessManager, checked twice,
// first by HTTP status, then (for the main service) by the answer's status envelope, which is read
// off the text without a parse when it plainly says success (`AnswerStatus`). TLS certificates are always verified.
// Requests must be made from the thread that built the performer.
class WebRequestPerformer : public WebRequestPerforming {
public:
    // With the process's configuration, read and checked at the first request (the application checks
    // it at start-up).
    WebRequestPerformer();
    explicit WebRequestPerformer(ServerConfiguration configuration);
    ~WebRequestPerformer() override;

    // Endpoint names whose requests are never logged by name.
    const QStringList urlLoggingExclude { QStringLiteral("vault-status") };

    // An answer larger than its path's `answerSizeLimit` is abandoned as it arrives, whether it says
    // its size, grows past it, or inflates past it: a server must not be able to make the program hold
    // an unbounded answer in memory, nor parse more than its request can have. What arrived is
    // dropped unparsed, and the request fails with "The answer is too large.".
    // How much of an answer the reply holds before Qt stops reading the connection until it is taken:
    // an answer is abandoned when it passes the limit, with at most about this much more received.
    static constexpr qint64 AnswerReadBufferSize = qint64(1) << 20;

    // The longest one attempt may take, however steadily its bytes trickle in: the configured
    // time-out only bounds the silence between them. Long enough for a slow download of a large vault.
    static constexpr std::chrono::milliseconds DefaultAttemptDeadline = std::chrono::minutes(10);
    void setAttemptDeadline(std::chrono::milliseconds deadline) { m_attemptDeadline = deadline; }

    QCoro::Task<QByteArray> makeRequest(NetworkPath path, HTTPMethod requestMethod,
        std::optional<QByteArray> requestData, ExpectedError expectedError, APICredential apiCredential) override;
    bool staysOnThisComputer(const NetworkPath& path) const override;

private:
    // Judges the answer's envelope. An answer that is no plain success and holds strings opening with
    // U+FEFF is judged, and handed on, as its escaped text: Qt's reader needs that copy, and the text as
    // it came is let go first, so the two are not held together with the tree parsed from the copy.
    static void validateRequest(QByteArray& body, const NetworkPath& path, const ExpectedError& expectedError);

    const ServerConfiguration& configuration() const;

    std::optional<ServerConfiguration> m_configuration;
    std::chrono::milliseconds m_attemptDeadline = DefaultAttemptDeadline;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};

} // namespace quillmar
