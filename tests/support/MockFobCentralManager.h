#pragma once

#include <QList>

#include "core/FobCentral/FobCentralManagerProtocol.h"

namespace quillmar {

// A fob central without a radio: records what it was told.
class MockFobCentralManager : public FobCentralManagerProtocol {
public:
    void startScanningIfNecessary() override { ++scanRequests; }
    void didAddFob(const std::shared_ptr<Fob>& fob) override { addedFobs.append(fob); }
    void didRemoveFob(const std::shared_ptr<Fob>& fob) override { removedFobs.append(fob); }

    int scanRequests = 0;
    QList<std::shared_ptr<Fob>> addedFobs;
    QList<std::shared_ptr<Fob>> removedFobs;
};

} // namespace quillmar
