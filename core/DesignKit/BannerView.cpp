#include "core/DesignKit/BannerView.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUrl>
#include <QVariant>

#include "base/Error.h"
#include "base/QMLogger.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/Foundation/CustomErrorTitleConvertible.h"
#include "core/Foundation/NotificationCenter.h"
#include "platform/Clipboard/Clipboard.h"
#include "platform/UrlOpener/UrlOpener.h"

namespace quillmar {

namespace bannerview_detail {

void post(const BannerData& data)
{
    BannerView::center().post(BannerKeys::ShowBanner.toString(), nullptr,
        QVariantMap { { BannerKeys::DataKey.toString(), QVariant::fromValue(data) } });
}

QPointer<platform::Clipboard>& addressClipboard()
{
    static QPointer<platform::Clipboard> clipboard;
    return clipboard;
}

} // namespace bannerview_detail

NotificationCenter& BannerView::center()
{
    return NotificationCenter::defaultCenter();
}

void BannerView::showError(const std::optional<QString>& title, const std::exception& error)
{
    BannerData data;
    data.kind = BannerKind::error;
    data.duration = ErrorDuration;
    if (title) {
        data.title = *title;
    } else if (const QString own = errorTitle(error); !own.isEmpty()) {
        data.title = own;
    } else {
        data.title = QStringLiteral("Error:");
    }
    const auto* ours = dynamic_cast<const Error*>(&error);
    data.detail = ours ? ours->userMessage() : describeException(error);
    // A banner's texts may name people (whom an item was shared with): only the error is public.
    QMLogger::generic().error(u"Banner(error): %{private}s %{private}s %{public}@", { data.title, data.detail, error });
    bannerview_detail::post(data);
}

void BannerView::showError(const std::exception& error)
{
    showError(std::nullopt, error);
}

void BannerView::showError(const std::optional<QString>& title, const std::exception_ptr& error)
{
    try {
        if (error) {
            std::rethrow_exception(error);
        }
        showError(title, std::runtime_error("Unknown error"));
    } catch (const std::exception& e) {
        showError(title, e);
    } catch (...) {
        showError(title, std::runtime_error("Unknown error"));
    }
}

void BannerView::showWarning(const QString& title, const QString& detail, std::optional<double> duration,
    const std::optional<QString>& buttonTitle, std::function<void()> callback)
{
    QMLogger::generic().error(u"Banner(warning): %{private}s %{private}s", { title, detail });
    bannerview_detail::post(BannerData {
        title, detail, BannerKind::warning, duration.value_or(WarningDuration), buttonTitle, std::move(callback) });
}

void BannerView::showInfo(const QString& title, const QString& detail, std::optional<double> duration,
    const std::optional<QString>& buttonTitle, std::function<void()> callback)
{
    bannerview_detail::post(BannerData {
        title, detail, BannerKind::info, duration.value_or(InfoDuration), buttonTitle, std::move(callback) });
}

void BannerView::showSuccess(const QString& title, const QString& detail)
{
    bannerview_detail::post(BannerData { title, detail, BannerKind::success, SuccessDuration, std::nullopt, {} });
}

void BannerView::showAddressToOpen(const QUrl& url)
{
    const QString address = url.toDisplayString();
    std::optional<QString> buttonTitle;
    std::function<void()> copy;
    if (QPointer<platform::Clipboard> clipboard = bannerview_detail::addressClipboard()) {
        buttonTitle = QCoreApplication::translate("BannerView", "Copy Address");
        // The address as it would have been opened: the readable form shown above has its spaces
        // and other escapes decoded, which a browser's address bar may cut or read differently.
        copy = [clipboard, encoded = QString::fromLatin1(url.toEncoded())] {
            if (clipboard) {
                clipboard->setText(encoded, false);
            }
        };
    }
    showInfo(QCoreApplication::translate("BannerView", "No browser opened"),
        QCoreApplication::translate("BannerView", "Open %1 in your browser.").arg(address), AddressDuration,
        buttonTitle, std::move(copy));
}

bool BannerView::openAddress(platform::UrlOpener& opener, const QUrl& url)
{
    if (opener.open(url)) {
        return true;
    }
    showAddressToOpen(url);
    return false;
}

void BannerView::setAddressClipboard(platform::Clipboard* clipboard)
{
    bannerview_detail::addressClipboard() = clipboard;
}

void BannerView::hideBanner()
{
    center().post(BannerKeys::BannerViewHidden.toString());
    center().post(BannerKeys::WithdrawBanner.toString());
}

} // namespace quillmar
