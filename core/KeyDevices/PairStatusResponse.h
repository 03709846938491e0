#pragma once

#include <tuple>

#include <QMap>
#include <QString>

#include "core/Foundation/AccountIdentifiers.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

// The answer of get-pair-status. The service sends the map under the one-character key "0", not
// under "lockIds"; the key is required.
struct PairStatusResponse {
    QMap<QString, LockId> lockIds;

    static constexpr auto fields() { return std::tuple { json::Field { u"0", &PairStatusResponse::lockIds } }; }
};

} // namespace quillmar
