#pragma once

#include <QStringView>

namespace quillmar::BannerKeys {

// Asks the banner hosts to show the `BannerData` under `DataKey` of the user information; the
// frontmost host shows it, the others give up any card they show.
inline constexpr QStringView ShowBanner = u"showBanner";
// Posted by a host when its card has come on screen, and each time it hides its card.
inline constexpr QStringView BannerViewShown = u"bannerViewShown";
inline constexpr QStringView BannerViewHidden = u"bannerViewHidden";
// Our own request behind `BannerView::hideBanner()`: every host withdraws its card. Kept apart from
// "bannerViewHidden", so that one host hiding its card never hides another host's.
inline constexpr QStringView WithdrawBanner = u"quillmar.withdrawBanner";
inline constexpr QStringView DataKey = u"bannerData";

} // namespace quillmar::BannerKeys
