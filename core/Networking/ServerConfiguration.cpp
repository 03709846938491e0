#include "core/Networking/ServerConfiguration.h"

#include <charconv>
#include <cmath>

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QSettings>
#include <QUrl>

namespace quillmar {

namespace {

std::optional<double> parseSeconds(const QString& text)
{
    // Exactly a number: no blank before it, no unit after it.
    const QByteArray latin = text.toLatin1();
    double value = 0;
    const char* end = latin.constData() + latin.size();
    const auto [rest, error] = std::from_chars(latin.constData(), end, value);
    if (latin.isEmpty() || error != std::errc() || rest != end || !std::isfinite(value)
        || text.size() != latin.size()) {
        return std::nullopt;
    }
    return value;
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

bool ServerConfiguration::isAllowedAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == u"https" || (scheme == u"http" && isLoopbackHost(url.host()));
}

std::variant<ServerConfiguration, QString> ServerConfiguration::fromValues(const RawValues& values)
{
    const std::optional<double> timeout = values.timeout ? parseSeconds(*values.timeout) : std::nullopt;
    if (!timeout) {
        return QStringLiteral("Timeout not set in configuration");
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

const ServerConfiguration& ServerConfiguration::process()
{
    static const ServerConfiguration configuration = [] {
        auto result = fromValues(read(defaultFilePath()));
        if (const QString* fault = std::get_if<QString>(&result)) {
            qFatal("%s", qPrintable(*fault));
        }
        return std::get<ServerConfiguration>(result);
    }();
    return configuration;
}

} // namespace quillmar
