#pragma once

#include <functional>
#include <optional>

#include <QMetaType>
#include <QString>

#include "base/EnumTable.h"

namespace quillmar {

// What a banner is about: it chooses the card's colour, how long it stays and whether it offers the
// log ("Show Detail", errors only).
enum class BannerKind { info, warning, success, error };

template <>
inline constexpr auto enumTable<BannerKind> = makeEnumTable<BannerKind, int>(u"BannerKind",
    { { BannerKind::info, 0, u"info" }, { BannerKind::warning, 1, u"warning" }, { BannerKind::success, 2, u"success" },
        { BannerKind::error, 3, u"error" } });

// One banner request. Copies share the callback.
struct BannerData {
    QString title;
    QString detail;
    BannerKind kind = BannerKind::info;
    // Seconds from the card's appearance to its automatic hiding.
    double duration = 3.0;
    std::optional<QString> buttonTitle;
    std::function<void()> callback;

    // The action button shows only with both a title and a callback.
    bool hasActionButton() const { return buttonTitle.has_value() && static_cast<bool>(callback); }
};

} // namespace quillmar

Q_DECLARE_METATYPE(quillmar::BannerData)
