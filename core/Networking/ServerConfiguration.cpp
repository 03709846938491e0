#include "core/Networking/ServerConfiguration.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QSettings>
#include <QUrl>

namespace quillmar {

namespace {

// Longer than any answer is worth waiting for without a byte, and within what Qt's millisecond
// time-out can hold.
constexpr double MaximumTimeoutSeconds = 3600;

std::optional<double> parseSeconds(const QString& text)
{
    // Exactly a number, as C reads one: one sign at most, decimal or hexadecimal ("0x1E"), no blank
    // before it, no unit after it.
    QByteArray latin = text.toLatin1();
    if (text.size() != latin.size()) {
        return std::nullopt;
    }
    bool negative = false;
    if (latin.startsWith('+') || latin.startsWith('-')) {
        negative = latin.startsWith('-');
        latin.remove(0, 1);
    }
    std::chars_format format = std::chars_format::general;
    if (latin.startsWith("0x") || latin.startsWith("0X")) {
        latin.remove(0, 2);
        format = std::chars_format::hex;
    }
    // from_chars takes a minus sign of its own; C takes only the one before the number.
    if (latin.isEmpty() || latin.startsWith('+') || latin.startsWith('-')) {
        return std::nullopt;
    }
    double value = 0;
    const char* end = latin.constData() + latin.size();
    const auto [rest, error] = std::from_chars(latin.constData(), end, value, format);
    if (error != std::errc() || rest != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

std::chrono::milliseconds roundedMilliseconds(std::chrono::duration<double> seconds)
{
    return std::chrono::milliseconds(std::llround(seconds.count() * 1000));
}

// A time-out of zero would mean none at all to the transport, and so would one that rounds to no
// whole millisecond; a negative one is no time-out either.
std::optional<double> parseTimeout(const QString& text)
{
    const std::optional<double> seconds = parseSeconds(text);
    if (!seconds || *seconds > MaximumTimeoutSeconds
        || roundedMilliseconds(std::chrono::duration<double>(*seconds)).count() < 1) {
        return std::nullopt;
    }
    return seconds;
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

std::chrono::milliseconds ServerConfiguration::transferTimeout() const
{
    return roundedMilliseconds(timeout);
}

bool ServerConfiguration::isAllowedAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == u"https" || (scheme == u"http" && isLoopbackHost(url.host()));
}

bool ServerConfiguration::isLoopbackAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && isLoopbackHost(url.host());
}

std::variant<ServerConfiguration, QString> ServerConfiguration::fromValues(const RawValues& values)
{
    if (!values.timeout || values.timeout->isEmpty()) {
        return QStringLiteral("Timeout not set in configuration");
    }
    const std::optional<double> timeout = parseTimeout(*values.timeout);
    if (!timeout) {
        // The missing value's message, and then what is wrong with the value given.
        return QStringLiteral("Timeout not set in configuration: \"") + *values.timeout
            + QStringLiteral("\" is not a number of seconds from 0.001 to ") + QString::number(MaximumTimeoutSeconds);
    }
    if (!values.baseURL) {
        return QStringLiteral("Base url not set in configuration");
    }
    if (!isAllowedAddress(*values.baseURL)) {
        return QStringLiteral("Base url must be an https address");
    }
    if (values.pushGatewayBaseURL && !isAllowedAddress(*values.pushGatewayBaseURL)) {
        return QStringLiteral("Push gateway url must be an https address");
    }
    return ServerConfiguration { *values.baseURL, std::chrono::duration<double>(*timeout), values.pushGatewayBaseURL };
}

ServerConfiguration::RawValues ServerConfiguration::read(const QString& filePath)
{
    const QSettings file(filePath, QSettings::IniFormat);
    const auto value = [&file](QStringView key) -> std::optional<QString> {
        const QByteArray variable = (EnvironmentPrefix.toString() + key.toString()).toLatin1();
        if (qEnvironmentVariableIsSet(variable.constData())) {
            return qEnvironmentVariable(variable.constData());
        }
        const QVariant stored = file.value(key.toString());
        if (!stored.isValid()) {
            return std::nullopt;
        }
        // QSettings splits an unquoted value with commas into a list; such a value is not one text.
        if (stored.typeId() != QMetaType::QString) {
            return std::nullopt;
        }
        return stored.toString();
    };
    return { value(BaseUrlKey), value(TimeoutKey), value(PushGatewayBaseUrlKey) };
}

QString ServerConfiguration::defaultFilePath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("quillmar.conf"));
}

std::optional<QString> ServerConfiguration::processFault()
{
    const std::variant<ServerConfiguration, QString>& result = processResult();
    const QString* fault = std::get_if<QString>(&result);
    if (!fault) {
        return std::nullopt;
    }
    return *fault + QStringLiteral("\nSet ") + BaseUrlKey.toString() + QStringLiteral(" and ") + TimeoutKey.toString()
        + QStringLiteral(" (seconds) in ") + QDir::toNativeSeparators(defaultFilePath())
        + QStringLiteral(", or in the environment as ") + EnvironmentPrefix.toString() + BaseUrlKey.toString()
        + QStringLiteral(" and ") + EnvironmentPrefix.toString() + TimeoutKey.toString()
        + QStringLiteral("; or try the program against its demo service with scripts/run --demo.");
}

const std::variant<ServerConfiguration, QString>& ServerConfiguration::processResult()
{
    static const std::variant<ServerConfiguration, QString> result = fromValues(read(defaultFilePath()));
    return result;
}

const ServerConfiguration& ServerConfiguration::process()
{
    if (const std::optional<QString> message = processFault()) {
        // A missing or wrong setting is the user's to mend, not a crash: say what is wrong and where
        // the values go, and stop with the status of a usage error (no abort, no core dump).
        std::fputs((*message + u'\n').toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        std::exit(2);
    }
    return std::get<ServerConfiguration>(processResult());
}

} // namespace quillmar
