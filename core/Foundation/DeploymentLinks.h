#pragma once

#include <QStringView>

namespace quillmar::DeploymentLinks {

// Web addresses that depend on where the product is deployed. They are set here and nowhere else.
inline constexpr QStringView MainSite = u"https://www.quillmar.com";
inline constexpr QStringView AccountDashboard = u"https://my.quillmar.com";
inline constexpr QStringView ChromeWebStore = u"https://chromewebstore.google.com";
// The store identifier of the published Chrome extension; empty while none is published, so that no
// button leads to a store page that does not exist.
inline constexpr QStringView ChromeExtensionId = u"";
inline constexpr QStringView FirefoxAddOns = u"https://addons.mozilla.org";

// The application's own scheme, which brings the running application to the front.
inline constexpr QStringView AppScheme = u"quillmarGo";

} // namespace quillmar::DeploymentLinks
