#pragma once

#include "platform/Clipboard/Clipboard.h"

namespace quillmar::platform {

// The clipboard of the running GUI application (QClipboard), shared with every other program on
// the desktop. Needs a QGuiApplication.
class SystemClipboard : public Clipboard {
    Q_OBJECT

public:
    using Clipboard::Clipboard;

    void setText(const QString& text, bool isSecret) override;
    std::optional<QString> text() const override;
    void clear() override;
};

} // namespace quillmar::platform
