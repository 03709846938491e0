#pragma once

#include <QJsonObject>

namespace quillmar {

// The status envelope of every answer of the main service: "status" 0 on success, a negative code
// otherwise. Some endpoints answer with nothing else.
struct APIResponse {
    int status = 0;

    static APIResponse fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

} // namespace quillmar
