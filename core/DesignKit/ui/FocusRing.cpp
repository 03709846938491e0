#include "core/DesignKit/ui/FocusRing.h"

#include <QApplication>
#include <QFocusFrame>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleFactory>

#include "core/DesignKit/ColorName.h"

namespace quillmar {

namespace focusring_detail {

constexpr const char* HiddenProperty = "quillmarHidesFocusRing";
constexpr const char* AroundProperty = "quillmarFocusRingAround";
// The ring's width, and the gap between it and the widget it surrounds.
constexpr int RingWidth = 2;
constexpr int Gap = 1;
constexpr int Margin = RingWidth + Gap;
constexpr qreal Radius = 4.0;

// Only what the frame asks its style: how far it reaches out, and that it lies over its neighbours (so
// a field's ring is not hidden under the label or button beside it).
class RingMetrics final : public QProxyStyle {
public:
    RingMetrics()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_FocusFrameHMargin || metric == PM_FocusFrameVMargin) {
            return Margin;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

    int styleHint(
        StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returnData) const override
    {
        if (hint == SH_FocusFrame_AboveWidget) {
            return 1;
        }
        if (hint == SH_FocusFrame_Mask) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Qt's focus frame follows its widget's moves, resizes and visibility and sits in the nearest scroll
// area's viewport or window; this one draws the ring itself.
class RingFrame final : public QFocusFrame {
public:
    explicit RingFrame(QStyle* metrics)
    {
        setObjectName(QStringLiteral("focusRing"));
        setStyle(metrics);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(FocusRing::colour(), RingWidth));
        painter.setBrush(Qt::NoBrush);
        const qreal half = RingWidth / 2.0;
        painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), Radius, Radius);
    }
};

bool wantsRing(const QWidget* widget)
{
    if (!widget || widget->isWindow() || !(widget->focusPolicy() & Qt::TabFocus)) {
        return false;
    }
    // Menus and other pop-ups show their own current entry.
    if (widget->window()->inherits("QMenu")) {
        return false;
    }
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->property(HiddenProperty).toBool()) {
            return false;
        }
    }
    return true;
}

// Follows the application's focus and moves the one ring after it.
class RingController final : public QObject {
public:
    explicit RingController(QApplication& application)
        : QObject(&application)
    {
        m_metrics = new RingMetrics;
        m_metrics->setParent(this);
        connect(&application, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
        follow(QApplication::focusWidget());
    }

    QWidget* ringed() const { return m_frame && m_frame->isVisible() ? m_frame->widget() : nullptr; }

private:
    void follow(QWidget* now)
    {
        if (!wantsRing(now)) {
            if (m_frame) {
                m_frame->setWidget(nullptr);
                m_frame->hide();
            }
            return;
        }
        // The frame lives in the widget's window and goes with it; a new one is made for the next.
        if (!m_frame) {
            m_frame = new RingFrame(m_metrics);
        }
        QWidget* ringed = now;
        if (auto* around = qobject_cast<QWidget*>(now->property(AroundProperty).value<QObject*>());
            around && around->isAncestorOf(now)) {
            ringed = around;
        }
        // Set afresh: the frame keeps a widget it was hidden with, and would not show again for it.
        m_frame->setWidget(nullptr);
        m_frame->setWidget(ringed);
        if (ringed->isVisible()) {
            m_frame->show();
        }
    }

    QStyle* m_metrics = nullptr;
    QPointer<RingFrame> m_frame;
};

QPointer<RingController>& controller()
{
    static QPointer<RingController> s_controller;
    return s_controller;
}

} // namespace focusring_detail

void FocusRing::install(QApplication& application)
{
    using namespace focusring_detail;
    if (!controller()) {
        controller() = new RingController(application);
    }
}

void FocusRing::hideFor(QWidget* widget)
{
    widget->setProperty(focusring_detail::HiddenProperty, true);
}

void FocusRing::drawAround(QWidget* widget, QWidget* around)
{
    widget->setProperty(focusring_detail::AroundProperty, QVariant::fromValue<QObject*>(around));
}

QColor FocusRing::colour()
{
    return colorOf(ColorName::accentColor);
}

QWidget* FocusRing::ringedWidget()
{
    const auto& installed = focusring_detail::controller();
    return installed ? installed->ringed() : nullptr;
}

} // namespace quillmar
