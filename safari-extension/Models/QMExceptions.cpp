#include "safari-extension/Models/QMExceptions.h"

#include <QJsonDocument>

#include "base/QMLogger.h"
#include "core/Foundation/Clock.h"
#include "platform/Settings/SettingsStore.h"
#include "safari-extension/Models/ExtensionSettingsKeys.h"
#include "safari-extension/Models/JSONValue.h"
#include "safari-extension/Models/QMAPI.h"
#include "safari-extension/Models/QMURLParserHelper.h"
#include "safari-extension/Models/Websocket/LinkWire.h"

namespace quillmar::safari {

namespace Keys = ExtensionSettingsKeys;

static const QMLogger& exceptionsLog()
{
    return QMLogger::autofill();
}

QMExceptions::QMExceptions(platform::SettingsStore& defaults, QMAPI& api, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_api(api)
    , m_clock(clock)
{
}

void QMExceptions::start()
{
    loadStored();
    checkForUpdate();
    if (!m_updateTimer) {
        m_updateTimer = m_clock.createTimer(this);
        connect(m_updateTimer, &Timer::timeout, this, &QMExceptions::checkForUpdate);
        m_updateTimer->start(std::chrono::milliseconds(UpdateIntervalMs));
    }
}

void QMExceptions::loadStored()
{
    if (!m_defaults.contains(Keys::exceptions.name.toString())) {
        return;
    }
    const QString text = m_defaults.value(Keys::exceptions);
    const double updated = m_defaults.value(Keys::exceptionsLastUpdated);
    if (text.isEmpty() || !(updated > 0)) {
        exceptionsLog().debug(u"failed to load values. exceptionsStr: %{private}@ storedUpdated: %{public}@",
            { text, QString::number(updated) });
        return;
    }
    // A stored copy that is no JSON object is worth nothing: the next check downloads the list again.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        exceptionsLog().error(u"Stored website exceptions are no JSON: %{public}@", { error.errorString() });
        m_exceptions = QJsonObject();
        m_lastUpdated = 0;
        return;
    }
    m_exceptions = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    m_lastUpdated = updated;
}

void QMExceptions::checkForUpdate()
{
    m_api.getRequest(LinkWire::WebsiteExceptionsUpdated.toString(), [this](const QJsonValue& answer, int) {
        const QJsonValue data = JSONValue::member(answer, LinkWire::Data.toString());
        if (!data.isDouble() && !data.isBool()) {
            exceptionsLog().debug(
                u"data value doesn't exist in website-exceptions/updated API response. data: %{private}@",
                { JSONValue::redactedText(answer) });
            return;
        }
        const double updated = JSONValue::numberValue(data);
        if (m_lastUpdated >= updated) {
            return;
        }
        download(updated);
    });
}

void QMExceptions::download(double updated)
{
    m_api.getRequest(LinkWire::WebsiteExceptions.toString(), [this, updated](const QJsonValue& answer, int status) {
        if (status != 0) {
            exceptionsLog().debug(u"website-exceptions download failed. status: %{public}d", { status });
            return;
        }
        store(JSONValue::member(answer, LinkWire::Data.toString()), updated);
    });
}

void QMExceptions::store(const QJsonValue& exceptions, double updated)
{
    m_exceptions = exceptions.isUndefined() ? QJsonValue(QJsonValue::Null) : exceptions;
    m_lastUpdated = updated;
    m_defaults.setValue(Keys::exceptions, JSONValue::prettyText(m_exceptions).value_or(QString()));
    m_defaults.setValue(Keys::exceptionsLastUpdated, m_lastUpdated);
}

QJsonArray QMExceptions::searchExceptions(const std::optional<QJsonObject>& parsedURL) const
{
    if (!parsedURL) {
        return {};
    }
    const QString host = hostFromParsedURL(parsedURL);
    const QJsonValue exact = JSONValue::member(m_exceptions, host);
    if (!exact.isUndefined()) {
        return exact.toArray();
    }
    if (JSONValue::textValue(parsedURL->value(QStringLiteral("subdomain"))).isEmpty()) {
        return {};
    }
    QJsonObject wildcard = *parsedURL;
    wildcard.insert(QStringLiteral("subdomain"), QStringLiteral("*"));
    return JSONValue::member(m_exceptions, hostFromParsedURL(wildcard)).toArray();
}

} // namespace quillmar::safari
