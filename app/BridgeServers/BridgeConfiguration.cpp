#include "app/BridgeServers/BridgeConfiguration.h"

#include <QSettings>

#include "core/Networking/ServerConfiguration.h"

namespace quillmar {

namespace {

QString bridgeConfigurationValue(const QSettings& file, QStringView key)
{
    const QByteArray variable = (ServerConfiguration::EnvironmentPrefix + key).toUtf8();
    if (qEnvironmentVariableIsSet(variable.constData())) {
        return qEnvironmentVariable(variable.constData());
    }
    return file.value(key.toString()).toString();
}

QStringList bridgeConfigurationList(const QSettings& file, QStringView key)
{
    QStringList values = bridgeConfigurationValue(file, key).split(u',', Qt::SkipEmptyParts);
    for (QString& value : values) {
        value = value.trimmed();
    }
    return values;
}

} // namespace

BridgeConfiguration BridgeConfiguration::read(const QString& filePath)
{
    const QSettings file(filePath, QSettings::IniFormat);
    const QStringList origins = bridgeConfigurationList(file, ChromeOriginsKey);
    return {
        QSet<QString>(origins.begin(), origins.end()),
        bridgeConfigurationList(file, FirefoxExtensionIdsKey),
        bridgeConfigurationValue(file, SafariTeamIdKey),
        bridgeConfigurationValue(file, SafariHostPathKey),
    };
}

} // namespace quillmar
