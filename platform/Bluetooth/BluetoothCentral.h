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

    // The identifier the local radio gives the remote central: the same rule as a peripheral's, so a
    // bonded phone keeps it across connections.
    virtual QUuid identifier() const = 0;
    // The longest value one notification to this central can carry: its ATT MTU less 3.
    virtual int maximumUpdateValueLength() const { return 20; }
};

} // namespace quillmar::platform
