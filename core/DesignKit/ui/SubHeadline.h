#pragma once

#include "core/DesignKit/ui/Headline.h"

namespace quillmar {

// A headline's layout (centred, full width, the large gap below) in the surrounding font.
class SubHeadline : public Headline {
    Q_OBJECT

public:
    explicit SubHeadline(const QString& title, QWidget* parent = nullptr);
};

} // namespace quillmar
