#pragma once

#include <QObject>
#include <QUuid>

namespace quillmar::platform {

// A remote device connected to this computer while it acts as a peripheral: a phone key opening
// this computer as a lock.
class BluetoothCentral : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The identifier the local radio gives the remote central.
    virtual QUuid identifier() const = 0;
};

} // namespace quillmar::platform
