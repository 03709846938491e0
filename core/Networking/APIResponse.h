#pragma once

#include <tuple>

#include <QJsonObject>

#include "core/Foundation/JsonCoding.h"

namespace quillmar {

// The status envelope of every answer of the main service: "status" 0 on success, a negative code
// otherwise. Some endpoints answer with nothing else.
struct APIResponse {
    int status = 0;

    static constexpr auto fields() { return std::tuple { json::Field { u"status", &APIResponse::status } }; }
};

} // namespace quillmar
