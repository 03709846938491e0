#pragma once

#include <QLabel>

#include "core/DesignKit/ColorName.h"

namespace quillmar {

// The letter icon: the title's first two characters on a square of the title's colour.
class WebsiteNameIcon : public QLabel {
    Q_OBJECT

public:
    explicit WebsiteNameIcon(const QString& label, QWidget* parent = nullptr);

    ColorName background() const { return m_background; }

private:
    ColorName m_background;
};

} // namespace quillmar
