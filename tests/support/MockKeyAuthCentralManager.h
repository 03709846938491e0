#pragma once

#include <QList>

#include "app/KeyAuth/KeyAuthCentralManagerProtocol.h"

namespace quillmar {

// The key-authentication central without a radio: adding completes at once; records deleted keys.
class MockKeyAuthCentralManager : public KeyAuthCentralManagerProtocol {
public:
    QCoro::Task<> addKey(std::shared_ptr<QuillmarGo>) override { co_return; }
    void deleteKey(const std::shared_ptr<QuillmarGo>& key) override { deletedKeys.append(key); }

    QList<std::shared_ptr<QuillmarGo>> deletedKeys;
};

} // namespace quillmar
