#pragma once

#include <QWidget>

namespace quillmar {

// The About window's content: the application icon beside the product name and "Version " with
// the marketing version (no build number). Fixed at 360 × 140.
class AboutQuillmarView : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize FixedSize { 360, 140 };

    explicit AboutQuillmarView(QWidget* parent = nullptr);

    // "Version " followed by the marketing version, "Unknown" when the build has none.
    static QString versionText();
};

} // namespace quillmar
