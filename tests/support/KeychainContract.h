#pragma once

#include <memory>

#include <QObject>

#include "platform/Keychain/Keychain.h"

namespace quillmar::test {

// The behaviour every keychain backend shares. A test class derives from it and says how to build
// the backend; QtTest runs the inherited cases against it.
class KeychainContract : public QObject {
    Q_OBJECT

protected:
    virtual std::unique_ptr<platform::Keychain> makeKeychain(const QString& service) = 0;

private Q_SLOTS:
    void storesUpdatesAndDeletesItems();
    void keepsBinaryAndEmptyData();
    void listsAndClearsOnlyItsOwnService();
};

} // namespace quillmar::test
