#pragma once

#include "platform/Clipboard/Clipboard.h"

namespace quillmar::platform {

// A clipboard of this process alone: for tests, and where no GUI application runs.
class MemoryClipboard : public Clipboard {
    Q_OBJECT

public:
    using Clipboard::Clipboard;

    void setText(const QString& text, bool isSecret) override
    {
        m_text = text;
        m_isSecret = isSecret;
    }
    std::optional<QString> text() const override { return m_text; }
    void clear() override
    {
        m_text.reset();
        m_isSecret = false;
    }

    // Whether the current text was marked secret.
    bool isSecret() const { return m_isSecret; }
    // Another program replaces the clipboard's content; none puts something other than text there.
    void simulateExternalCopy(std::optional<QString> text)
    {
        m_text = std::move(text);
        m_isSecret = false;
    }

private:
    std::optional<QString> m_text;
    bool m_isSecret = false;
};

} // namespace quillmar::platform
