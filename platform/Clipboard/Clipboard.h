#pragma once

#include <optional>

#include <QObject>
#include <QString>

namespace quillmar::platform {

// The desktop's clipboard as the product uses it: plain text in, plain text out.
class Clipboard : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Replaces the clipboard's content with `text`. Secret text is marked so that clipboard
    // managers and history tools leave it out of their records.
    virtual void setText(const QString& text, bool isSecret) = 0;

    // The plain text on the clipboard now, or none when it holds no text.
    virtual std::optional<QString> text() const = 0;

    virtual void clear() = 0;
};

} // namespace quillmar::platform
