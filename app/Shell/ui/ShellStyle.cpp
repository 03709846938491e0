#include "app/Shell/ui/ShellStyle.h"

#include <functional>

#include <QIconEngine>
#include <QPainter>
#include <QStyleFactory>

namespace quillmar {

namespace shellstyle_detail {

// An icon whose images are made by `load` the first time anything asks for them.
class LazyIconEngine final : public QIconEngine {
public:
    explicit LazyIconEngine(std::function<QIcon()> load)
        : m_load(std::move(load))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // Not loaded to answer: Qt ships the arrow's images, so the icon is never empty.
    bool isNull() override { return m_load ? false : m_icon.isNull(); }
    QIconEngine* clone() const override { return new LazyIconEngine(*this); }

private:
    QIcon& icon()
    {
        if (m_load) {
            m_icon = std::exchange(m_load, nullptr)();
        }
        return m_icon;
    }

    std::function<QIcon()> m_load;
    QIcon m_icon;
};

} // namespace shellstyle_detail

ShellStyle::ShellStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

QIcon ShellStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    if (standardIcon != SP_ToolBarHorizontalExtensionButton && standardIcon != SP_ToolBarVerticalExtensionButton) {
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
    // The style outlives every icon it hands out (the application owns it); the option and widget
    // may not, and the arrow does not depend on them.
    return QIcon(new shellstyle_detail::LazyIconEngine(
        [this, standardIcon] { return QProxyStyle::standardIcon(standardIcon, nullptr, nullptr); }));
}

void ShellStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (element != PE_FrameTabWidget) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->fillRect(option->rect, option->palette.color(QPalette::Window));
    painter->setPen(option->palette.color(QPalette::Mid));
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

} // namespace quillmar
