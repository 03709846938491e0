#pragma once

#include <QString>

namespace quillmar {

// What the web service reports of one key and a key applies to itself (`Key::updateKey`).
struct KeyStatusUpdate {
    QString keyName;
    bool active = true;
    double txPower = 0;
    // Decimal text, possibly empty.
    QString firmwareVersion;
};

} // namespace quillmar
