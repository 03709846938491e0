#pragma once

#include <chrono>
#include <optional>
#include <variant>

#include <QString>

namespace quillmar {

// Where the web service lives and how long a request may take. Read once, from "quillmar.conf" next
// to the program (an INI file with top-level keys), each key overridable by an environment variable
// of the same name prefixed "QUILLMAR_" (tests point the client at a local fake service that way).
struct ServerConfiguration {
    // Base address of the main service, without a trailing path.
    QString baseURL;
    // Time-out of every request; the configuration gives it in seconds, fractions allowed.
    std::chrono::duration<double> timeout { 0 };
    // The time-out as the transport applies it: rounded to whole milliseconds.
    std::chrono::milliseconds transferTimeout() const;
    // Base address of the push-challenge gateway; its calls fail as an invalid address without it.
    std::optional<QString> pushGatewayBaseURL;

    static constexpr QStringView BaseUrlKey = u"SERVER_BASE_URL";
    static constexpr QStringView TimeoutKey = u"SERVER_TIMEOUT";
    static constexpr QStringView PushGatewayBaseUrlKey = u"PUSH_GATEWAY_BASE_URL";
    static constexpr QStringView EnvironmentPrefix = u"QUILLMAR_";

    struct RawValues {
        std::optional<QString> baseURL;
        std::optional<QString> timeout;
        std::optional<QString> pushGatewayBaseURL;
    };

    // Checks the values; a fault gives the message the process stops with. The time-out must be a
    // decimal number with nothing before or after it that comes to at least one whole millisecond,
    // and every address must be https (plain http only for a loopback host, as tests and local runs use).
    static std::variant<ServerConfiguration, QString> fromValues(const RawValues& values);

    // The values of `filePath` with the environment's overrides.
    static RawValues read(const QString& filePath);

    // "quillmar.conf" in the program's folder.
    static QString defaultFilePath();

    // The configuration of this process, read and checked on first use (call it at start-up). A
    // configuration fault stops the process with exit status 2, after printing its message and where
    // the values are set.
    static const ServerConfiguration& process();
    // What `process()` would stop with: the fault, where the values are set and the demo as the
    // alternative; nothing when the configuration is sound.
    static std::optional<QString> processFault();

    // True for an address the client may talk to: https, or http to a loopback host.
    static bool isAllowedAddress(const QString& address);
    // True for an address on this computer (localhost or a loopback IP address).
    static bool isLoopbackAddress(const QString& address);

private:
    static const std::variant<ServerConfiguration, QString>& processResult();
};

} // namespace quillmar
