#include "core/DesignKit/ui/ContinuousInputFieldContainer.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>

#include "core/DesignKit/ButtonRole.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/CornerRadius.h"
#include "core/DesignKit/Padding.h"
#include "core/DesignKit/ui/ActivityIndicator.h"
#include "core/DesignKit/ui/IconRegistry.h"

namespace quillmar {

namespace continuousinput_detail {

// The symbol drawn in bold: its strokes widened by laying it over itself one point to the side.
QPixmap emboldened(const QPixmap& symbol)
{
    QPixmap bold(symbol.size());
    bold.setDevicePixelRatio(symbol.devicePixelRatio());
    bold.fill(Qt::transparent);
    QPainter painter(&bold);
    painter.drawPixmap(QPointF(0, 0), symbol);
    painter.drawPixmap(QPointF(1, 0), symbol);
    return bold;
}

} // namespace continuousinput_detail

ContinuousInputFieldContainer::ContinuousInputFieldContainer(
    ContinuousInputButtonState state, std::function<void()> action, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_action(std::move(action))
    , m_content(content)
    , m_box(new QFrame(this))
    , m_button(new QPushButton(this))
    , m_chevron(new QLabel(m_button))
    , m_spinner(new ActivityIndicator(m_button))
{
    const int inset = static_cast<int>(Padding::input);
    const int radius = static_cast<int>(CornerRadius::standard);
    m_box->setObjectName(QStringLiteral("inputBox"));
    m_box->setStyleSheet(
        QStringLiteral("QFrame#inputBox { background-color: %1; border-top-left-radius: %2px;"
                       " border-bottom-left-radius: %2px; } QFrame#inputBox QLineEdit { background: transparent; }")
            .arg(colorOf(ColorName::inputContainerColor).name())
            .arg(radius));
    auto* boxLayout = new QHBoxLayout(m_box);
    boxLayout->setContentsMargins(inset, inset, inset, inset);
    content->setParent(m_box);
    boxLayout->addWidget(content);
    m_box->installEventFilter(this);

    m_button->setObjectName(QStringLiteral("continueButton"));
    m_button->setAutoDefault(false);
    const auto fill = [](bool enabled, bool pressed) {
        return colorOf(continuousButtonFill({ enabled, pressed })).name();
    };
    m_button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-top-right-radius: %1px;"
                                           " border-bottom-right-radius: %1px; padding: %2px; background-color: %3; }"
                                           "QPushButton:pressed { background-color: %4; }"
                                           "QPushButton:disabled { background-color: %5; }")
                                .arg(radius)
                                .arg(inset)
                                .arg(fill(true, false), fill(true, true), fill(false, false)));
    // Both layers always take part in the layout, so the spinner never changes the button's width.
    auto* layers = new QStackedLayout(m_button);
    layers->setStackingMode(QStackedLayout::StackAll);
    layers->setContentsMargins(inset, inset, inset, inset);
    m_chevron->setObjectName(QStringLiteral("continueChevron"));
    m_chevron->setAlignment(Qt::AlignCenter);
    m_spinner->setObjectName(QStringLiteral("continueSpinner"));
    m_spinner->setFixedSize(m_spinner->sizeHint());
    layers->addWidget(m_chevron);
    // The spinner keeps its own small size, centred over the chevron's place.
    auto* spinnerLayer = new QWidget(m_button);
    spinnerLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* centred = new QHBoxLayout(spinnerLayer);
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addWidget(m_spinner, 0, Qt::AlignCenter);
    layers->addWidget(spinnerLayer);
    // The button is as tall as the field it continues.
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_button->setMinimumWidth(16 + 2 * inset);
    for (QWidget* layer : { static_cast<QWidget*>(m_chevron), static_cast<QWidget*>(m_spinner), spinnerLayer }) {
        QSizePolicy policy = layer->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        layer->setSizePolicy(policy);
    }
    connect(m_button, &QPushButton::pressed, this, &ContinuousInputFieldContainer::paintChevron);
    connect(m_button, &QPushButton::released, this, &ContinuousInputFieldContainer::paintChevron);
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (m_state == ContinuousInputButtonState::enabled && m_action) {
            m_action();
        }
    });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_box, 1);
    row->addWidget(m_button);
    setState(state);
}

void ContinuousInputFieldContainer::setState(ContinuousInputButtonState state)
{
    m_state = state;
    const bool loading = state == ContinuousInputButtonState::loading;
    const bool enabled = state == ContinuousInputButtonState::enabled;
    m_button->setEnabled(enabled);
    paintChevron();
    m_chevron->setVisible(!loading);
    m_spinner->setVisible(loading);
}

void ContinuousInputFieldContainer::paintChevron()
{
    const ButtonState state { m_button->isEnabled(), m_button->isEnabled() && m_button->isDown() };
    m_chevron->setPixmap(continuousinput_detail::emboldened(IconRegistry::symbol(
        QStringLiteral("chevron.right"), QSize(16, 16), colorOf(continuousButtonLabel(state)), devicePixelRatioF())));
}

ContinuousInputFieldContainer::~ContinuousInputFieldContainer()
{
    // The button outlives this part of the object: a press it lets go of while it is taken down must
    // not repaint through a half-destroyed owner.
    m_button->disconnect(this);
}

bool ContinuousInputFieldContainer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_box && event->type() == QEvent::MouseButtonPress) {
        m_content->setFocus(Qt::MouseFocusReason);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quillmar
