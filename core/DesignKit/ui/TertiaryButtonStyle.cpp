#include "core/DesignKit/ui/TertiaryButtonStyle.h"

#include <array>

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>

namespace quillmar {

namespace tertiarybuttonstyle_detail {

QColor labelColour(ButtonRole role, ButtonState state)
{
    return colorOf(tertiaryButtonLabel(role, state));
}

ButtonState buttonStateOf(QStyle::State state)
{
    const bool enabled = state & QStyle::State_Enabled;
    return { enabled, enabled && (state & QStyle::State_Sunken), bool(state & QStyle::State_Active) };
}

// The label alone, in the role's colour for the state, and the button as large as its label: no
// fill, frame or padding. One style per role, shared by every such button.
class TertiaryLook final : public QProxyStyle {
public:
    explicit TertiaryLook(ButtonRole role)
        // The application's own style family draws the label (its proxy, if any, is owned by the
        // application and cannot be shared as a base).
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
        , m_role(role)
    {
        setParent(qApp);
    }

    void drawControl(
        ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const override
    {
        const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
        if (element != CE_PushButton || !button) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionButton label(*button);
        label.palette.setColor(QPalette::ButtonText, labelColour(m_role, buttonStateOf(button->state)));
        QProxyStyle::drawControl(CE_PushButtonLabel, &label, painter, widget);
    }

    QSize sizeFromContents(
        ContentsType type, const QStyleOption* option, const QSize& contents, const QWidget* widget) const override
    {
        if (type == CT_PushButton) {
            return contents;
        }
        return QProxyStyle::sizeFromContents(type, option, contents, widget);
    }

private:
    ButtonRole m_role;
};

QStyle* lookFor(ButtonRole role)
{
    static std::array<QPointer<TertiaryLook>, 3> looks;
    QPointer<TertiaryLook>& look = looks.at(static_cast<std::size_t>(role));
    if (!look) {
        look = new TertiaryLook(role);
    }
    return look;
}

} // namespace tertiarybuttonstyle_detail

void TertiaryButtonStyle::apply(QPushButton* button, ButtonRole role)
{
    // The palette carries the colours too, though the style picks them by state: a window's change of
    // activation repaints only widgets whose palette differs between active and inactive.
    using namespace tertiarybuttonstyle_detail;
    QPalette palette = button->palette();
    palette.setColor(QPalette::Active, QPalette::ButtonText, labelColour(role, { true, false, true }));
    palette.setColor(QPalette::Inactive, QPalette::ButtonText, labelColour(role, { true, false, false }));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, labelColour(role, { false, false, true }));
    button->setPalette(palette);
    button->setStyle(lookFor(role));
}

} // namespace quillmar
