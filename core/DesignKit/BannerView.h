#pragma once

#include <exception>
#include <functional>
#include <optional>

#include <QString>

class QUrl;

#include "core/DesignKit/BannerData.h"

namespace quillmar {

class NotificationCenter;

namespace platform {
class Clipboard;
class UrlOpener;
} // namespace platform

// Requests a banner from the windows and sheets that show one (each has a `BannerHost`); the frontmost
// of them shows it. Callable from any thread; each call posts on the process's notification centre
// and returns at once.
class BannerView {
public:
    static constexpr double ErrorDuration = 5.0;
    static constexpr double WarningDuration = 5.0;
    static constexpr double InfoDuration = 3.0;
    static constexpr double SuccessDuration = 3.0;
    // Long enough to read an address, or copy it, and take it to a browser.
    static constexpr double AddressDuration = 30.0;

    // Title: `title` when given, else the error's own title, else "Error:"; detail: the error's text.
    static void showError(const std::optional<QString>& title, const std::exception& error);
    static void showError(const std::exception& error);
    static void showError(const std::optional<QString>& title, const std::exception_ptr& error);
    static void showWarning(const QString& title, const QString& detail, std::optional<double> duration = std::nullopt,
        const std::optional<QString>& buttonTitle = std::nullopt, std::function<void()> callback = {});
    static void showInfo(const QString& title, const QString& detail, std::optional<double> duration = std::nullopt,
        const std::optional<QString>& buttonTitle = std::nullopt, std::function<void()> callback = {});
    static void showSuccess(const QString& title, const QString& detail);
    // Names an address no browser took, so the user can open it by hand, with "Copy Address" when a
    // clipboard is set (a click on the card hides it, so its text is no way to copy).
    static void showAddressToOpen(const QUrl& url);
    // Opens `url` in the browser, or names it in that banner when no browser took it. Returns whether
    // a browser took it.
    static bool openAddress(platform::UrlOpener& opener, const QUrl& url);
    // The clipboard "Copy Address" writes to; the program sets the desktop's once, tests their own.
    static void setAddressClipboard(platform::Clipboard* clipboard);
    // Posts "bannerViewHidden" and asks every host to withdraw its card.
    static void hideBanner();

    // The centre the operations above post on (the process's default one).
    static NotificationCenter& center();
};

} // namespace quillmar
