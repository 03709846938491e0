#include "core/Foundation/WebLinks.h"

#include "core/Foundation/DeploymentLinks.h"

namespace quillmar {

namespace {

QUrl constantLink(const QString& text)
{
    return QUrl(text, QUrl::StrictMode);
}

} // namespace

QUrl WebLinks::mainAppURL()
{
    static const QUrl url = constantLink(DeploymentLinks::AppScheme.toString() + QStringLiteral("://"));
    return url;
}

QUrl WebLinks::supportURL()
{
    static const QUrl url = constantLink(DeploymentLinks::MainSite.toString() + QStringLiteral("/support"));
    return url;
}

QUrl WebLinks::privacyPolicy()
{
    static const QUrl url = constantLink(DeploymentLinks::MainSite.toString() + QStringLiteral("/legal"));
    return url;
}

QUrl WebLinks::primaryKeyRequired()
{
    static const QUrl url
        = constantLink(supportURL().toString() + QStringLiteral("?a=16000093600&q=Please%20pair%20primary%20Quillmar"));
    return url;
}

QUrl WebLinks::registerUser(const QString& email)
{
    const QString page = DeploymentLinks::AccountDashboard.toString() + QStringLiteral("/getting-started");
    // Query characters stay as they are, except those that would end the value or start another
    // parameter ("&", "=", "#") and "+", which a form decoder reads as a space; so every address
    // arrives whole.
    const QByteArray value = QUrl::toPercentEncoding(email, "!$'()*,-./:;?@_~");
    const QUrl url(page + QStringLiteral("?email=") + QString::fromLatin1(value), QUrl::StrictMode);
    return url.isValid() ? url : QUrl(page);
}

std::optional<QUrl> WebLinks::chromeExtension()
{
    if (DeploymentLinks::ChromeExtensionId.isEmpty()) {
        return std::nullopt;
    }
    static const QUrl url = constantLink(DeploymentLinks::ChromeWebStore.toString()
        + QStringLiteral("/detail/quillmar-chrome/") + DeploymentLinks::ChromeExtensionId.toString());
    return url;
}

QUrl WebLinks::firefoxExtension()
{
    static const QUrl url = constantLink(
        DeploymentLinks::FirefoxAddOns.toString() + QStringLiteral("/en-US/firefox/addon/quillmar-for-firefox/"));
    return url;
}

std::optional<QUrl> WebLinks::validURL(const QString& string)
{
    const QUrl url(string, QUrl::StrictMode);
    if (string.isEmpty() || !url.isValid()) {
        return std::nullopt;
    }
    return url;
}

} // namespace quillmar
