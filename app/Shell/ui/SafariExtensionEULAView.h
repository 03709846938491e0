#pragma once

#include <QWidget>

namespace quillmar {

// The browser extension's licence agreement: heading, subheading and the text as given, scrolling,
// in a fixed 640 × 480 frame whatever its length.
class SafariExtensionEULAView : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize FixedSize { 640, 480 };

    explicit SafariExtensionEULAView(const QString& safariExtensionEULA, QWidget* parent = nullptr);
};

} // namespace quillmar
