#pragma once

#include "core/DesignKit/ui/IconLabel.h"

namespace quillmar {

// An item's favourite marker: a yellow star titled "Favorite", or nothing at all (no space taken).
class FavoriteIcon : public IconLabel {
    Q_OBJECT

public:
    explicit FavoriteIcon(bool isFavorited, QWidget* parent = nullptr);

    void setFavorited(bool isFavorited);
    bool isFavorited() const { return m_isFavorited; }

private:
    bool m_isFavorited;
};

} // namespace quillmar
