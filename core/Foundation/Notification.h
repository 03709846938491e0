#pragma once

#include <QPointer>
#include <QString>
#include <QVariantMap>

class QObject;

namespace quillmar {

// One application-wide notification: its name, the object it concerns (cleared when that object
// has gone by the time an observer runs) and optional details.
struct Notification {
    QString name;
    QPointer<QObject> object;
    QVariantMap userInfo;
};

} // namespace quillmar
