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
    if (isFavorited && isWindow()) {
        // Not placed in a row yet: showing it now would open it as a window of its own (taking the
        // activation from the app's window). It shows with the row it is put in.
        setAttribute(Qt::WA_WState_ExplicitShowHide, false);
        return;
    }
    // Hidden without keeping its size: a plain item's row closes the gap.
    setVisible(isFavorited);
}

} // namespace quillmar
