#include "safari-extension/popover/ui/QMKeyCustomLayout.h"

#include "safari-extension/popover/KeyPages.h"

namespace quillmar::safari {

QMKeyCustomLayout::QMKeyCustomLayout(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("customLayout"));
}

void QMKeyCustomLayout::clear()
{
    for (const QPointer<QWidget>& view : std::as_const(m_childViews)) {
        delete view;
    }
    m_childViews.clear();
}

void QMKeyCustomLayout::add(QWidget* tile)
{
    tile->setParent(this);
    m_childViews.append(tile);
}

qsizetype QMKeyCustomLayout::pageCount() const
{
    return KeyPages::pageCount(m_childViews.size());
}

void QMKeyCustomLayout::layoutChildren()
{
    for (qsizetype i = 0; i < m_childViews.size(); ++i) {
        QWidget* tile = m_childViews[i];
        const double x = KeyPages::tileX(i, tile->width(), m_horizontalPadding, m_currentPage);
        tile->move(int(x), int(height() / 2.0 - tile->height() / 2.0));
        tile->show();
    }
}

void QMKeyCustomLayout::nextPage()
{
    if (m_currentPage + 1 < pageCount()) {
        ++m_currentPage;
        layoutChildren();
    }
}

void QMKeyCustomLayout::previousPage()
{
    if (m_currentPage > 0) {
        --m_currentPage;
        layoutChildren();
    }
}

} // namespace quillmar::safari
