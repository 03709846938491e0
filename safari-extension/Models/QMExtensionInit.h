#pragma once

namespace quillmar::safari {

class QMExtensionManager;

// The extension's one-time start-up, on the first page message or toolbar validation: the manager
// becomes ready, the link starts connecting, and the tab manager starts tracking tabs.
class QMExtensionInit {
public:
    explicit QMExtensionInit(QMExtensionManager& manager);
};

} // namespace quillmar::safari
