#include "core/DesignKit/ui/FavoriteIcon.h"

#include "core/DesignKit/ColorName.h"

namespace quillmar {

FavoriteIcon::FavoriteIcon(bool isFavorited, QWidget* parent)
    : IconLabel(QStringLiteral("Favorite"), QStringLiteral("star.fill"), parent, colorOf(ColorName::yellow))
    , m_isFavorited(isFavorited)
{
    setFavorited(isFavorited);
}

void FavoriteIcon::setFavorited(bool isFavorited)
{
    m_isFavorited = isFavorited;
    // Hidden without keeping its size: a plain item's row closes the gap.
    setVisible(isFavorited);
}

} // namespace quillmar
