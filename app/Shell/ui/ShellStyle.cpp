#include "app/Shell/ui/ShellStyle.h"

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/IconRegistry.h"

#include <functional>

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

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
    // The application's own chevron in the text colour: Fusion's dark arrow vanishes on the dark bars.
    // Drawn when first shown, as the bars ask for it early; it depends on neither option nor widget.
    const QString symbol
        = standardIcon == SP_ToolBarHorizontalExtensionButton ? u"chevron.right"_qs : u"chevron.down"_qs;
    return QIcon(new shellstyle_detail::LazyIconEngine([symbol] {
        const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
        return QIcon(IconRegistry::symbol(symbol, QSize(16, 16), colorOf(ColorName::primary), ratio));
    }));
}

int ShellStyle::styleHint(
    StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const
{
    // Alt pressed and let go alone puts the keyboard on the menu bar, as the desktop's other
    // applications do; Fusion leaves it off.
    if (hint == SH_MenuBar_AltKeyNavigation) {
        return 1;
    }
    // Fusion etches disabled text with a light copy one pixel down and right: on the dark palette
    // that copy is brighter than the text and reads as a struck-through or doubled word.
    if (hint == SH_EtchDisabledText) {
        return 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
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

void ShellStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const auto* bar = control == CC_ScrollBar ? qstyleoption_cast<const QStyleOptionSlider*>(option) : nullptr;
    if (!bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QPalette& palette = bar->palette;
    const QColor track = palette.color(QPalette::Button).lighter(115);
    const bool vertical = bar->orientation == Qt::Vertical;
    const auto pressed
        = [bar](SubControl part) { return (bar->activeSubControls & part) && (bar->state & State_Sunken); };
    painter->fillRect(bar->rect, track);
    if (bar->subControls & SC_ScrollBarSlider) {
        const QRect handle = proxy()->subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
        const QColor mid = palette.color(QPalette::Mid);
        QColor fill = mid.lighter(125);
        if (pressed(SC_ScrollBarSlider)) {
            fill = mid.lighter(165);
        } else if ((bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & State_MouseOver)) {
            fill = mid.lighter(145);
        }
        painter->fillRect(vertical ? handle.adjusted(2, 1, -2, -1) : handle.adjusted(1, 2, -1, -2), fill);
    }
    const bool mirrored = bar->direction == Qt::RightToLeft;
    const std::pair<SubControl, PrimitiveElement> steps[] = {
        { SC_ScrollBarSubLine,
            vertical       ? PE_IndicatorArrowUp
                : mirrored ? PE_IndicatorArrowRight
                           : PE_IndicatorArrowLeft },
        { SC_ScrollBarAddLine,
            vertical       ? PE_IndicatorArrowDown
                : mirrored ? PE_IndicatorArrowLeft
                           : PE_IndicatorArrowRight },
    };
    for (const auto& [part, arrow] : steps) {
        if (!(bar->subControls & part)) {
            continue;
        }
        const QRect button = proxy()->subControlRect(CC_ScrollBar, bar, part, widget);
        if (pressed(part)) {
            painter->fillRect(button, track.darker(125));
        }
        QStyleOption arrowOption = *bar;
        arrowOption.rect = button;
        arrowOption.palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
        arrowOption.palette.setColor(QPalette::ButtonText, palette.color(QPalette::PlaceholderText));
        proxy()->drawPrimitive(arrow, &arrowOption, painter, widget);
    }
}

} // namespace quillmar
