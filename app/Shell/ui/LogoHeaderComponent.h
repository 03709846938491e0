#pragma once

#include <QWidget>

namespace quillmar {

// The product logo, 50 × 50, beside the product name in the large title style.
class LogoHeaderComponent : public QWidget {
    Q_OBJECT

public:
    explicit LogoHeaderComponent(QWidget* parent = nullptr);
};

} // namespace quillmar
