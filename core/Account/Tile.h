#pragma once

#include <optional>

#include <QHashFunctions>
#include <QJsonObject>
#include <QUuid>

#include "base/EnumTable.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

// One tile of the home view or one entry of the sidebar. A tile is identified by its id alone, which
// is new whenever a tile is made or read and never stored: two tiles of the same kind and flags are
// different tiles. `Kind` is HomeViewTileKind or SidebarTileKind.
template <typename Kind> struct Tile {
    QUuid id = QUuid::createUuid();
    Kind kind;
    bool isUsed = true;
    std::optional<bool> isFixed;

    Tile(Kind kind_, bool isUsed_, std::optional<bool> isFixed_ = std::nullopt)
        : kind(kind_)
        , isUsed(isUsed_)
        , isFixed(isFixed_)
    {
    }

    QString title() const { return enumText(kind); }

    static Tile fromJson(const QJsonObject& object)
    {
        const QJsonValue storedKind = json::field<QJsonValue>(object, QStringLiteral("kind"));
        Kind kind_ {};
        try {
            kind_ = tileKindFromJson(storedKind, static_cast<Kind*>(nullptr));
        } catch (const DecodingError& error) {
            throw error.prefixed(QStringLiteral("kind"));
        }
        return Tile(kind_, json::field<bool>(object, QStringLiteral("isUsed")),
            json::optionalField<bool>(object, QStringLiteral("isFixed")));
    }

    QJsonObject toJson() const
    {
        QJsonObject object { { QStringLiteral("kind"), tileKindToJson(kind) }, { QStringLiteral("isUsed"), isUsed } };
        json::put(object, QStringLiteral("isFixed"), isFixed);
        return object;
    }

    friend bool operator==(const Tile& a, const Tile& b) { return a.id == b.id; }
    friend size_t qHash(const Tile& tile, size_t seed = 0) { return qHash(tile.id, seed); }
};

} // namespace quillmar
