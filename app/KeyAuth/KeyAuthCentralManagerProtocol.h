#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

namespace quillmar {

class QuillmarGo;

// Connects to the users' phone keys; made only when some user has one (or a pairing adds one).
class KeyAuthCentralManagerProtocol {
public:
    virtual ~KeyAuthCentralManagerProtocol() = default;
    virtual QCoro::Task<> addKey(std::shared_ptr<QuillmarGo> key) = 0;
    virtual void deleteKey(const std::shared_ptr<QuillmarGo>& key) = 0;
};

} // namespace quillmar
