#pragma once

#include <memory>

namespace quillmar {

class Fob;

// Listens to the fobs of every signed-in user; made (and so started) only when some user has one.
class FobCentralManagerProtocol {
public:
    virtual ~FobCentralManagerProtocol() = default;
    // Stops following a fob that is being removed.
    virtual void didRemoveFob(const std::shared_ptr<Fob>& fob) = 0;
};

} // namespace quillmar
