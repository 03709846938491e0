#pragma once

#include <QList>

#include "app/Shell/FobCentralManagerProtocol.h"

namespace quillmar {

// A fob central without a radio: records the fobs it was told to forget.
class MockFobCentralManager : public FobCentralManagerProtocol {
public:
    void didRemoveFob(const std::shared_ptr<Fob>& fob) override { removedFobs.append(fob); }

    QList<std::shared_ptr<Fob>> removedFobs;
};

} // namespace quillmar
