#pragma once

#include <QJsonObject>
#include <QString>

#include "core/KeyDevices/SerialNumber.h"

namespace quillmar {

// One of the account's keys as the web service sees it; it only ever arrives. Read by hand: a serial
// number has no empty state to start reading from.
struct KeyStatus {
    SerialNumber keyId;
    QString keyName;
    bool active = false;
    double txPower = 0;
    QString firmwareVersion;

    static KeyStatus fromJson(const QJsonObject& object);
};

} // namespace quillmar
