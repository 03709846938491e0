#pragma once

#include "core/KeyDevices/QuillmarGo.h"

namespace quillmar {

// A phone key that always counts as connected, for sample data on screens.
class ConnectedQuillmarGo : public QuillmarGo {
    Q_OBJECT

public:
    using QuillmarGo::QuillmarGo;

    bool isConnected() const override { return true; }
};

} // namespace quillmar
