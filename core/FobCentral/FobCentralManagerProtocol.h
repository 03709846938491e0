#pragma once

#include <memory>

namespace quillmar {

class Fob;

// Listens to the fobs of every signed-in user; made (and so started) only when some user has a key.
class FobCentralManagerProtocol {
public:
    virtual ~FobCentralManagerProtocol() = default;
    // Scans unless it already does or the radio is not powered on.
    virtual void startScanningIfNecessary() = 0;
    // A fob was paired: it is heard from the next scan on.
    virtual void didAddFob(const std::shared_ptr<Fob>& fob) = 0;
    // Stops following a fob that is being removed, and stops scanning when no key is left.
    virtual void didRemoveFob(const std::shared_ptr<Fob>& fob) = 0;
};

} // namespace quillmar
