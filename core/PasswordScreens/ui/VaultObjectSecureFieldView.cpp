#include "core/PasswordScreens/ui/VaultObjectSecureFieldView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Crypto/Password.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/DesignKit/ui/PasswordField.h"
#include "core/Foundation/Pasteboard.h"
#include "core/PasswordGenerator/ui/PasswordStrengthLabel.h"
#include "core/PasswordScreens/FieldViewText.h"
#include "core/PasswordScreens/ui/VaultObjectItemViewContainer.h"

namespace quillmar {

VaultObjectSecureFieldView::VaultObjectSecureFieldView(
    FieldType type, const QString& text, bool canViewPassword, Gate action, Pasteboard& pasteboard, QWidget* parent)
    : QAbstractButton(parent)
    , m_title(std::holds_alternative<Custom>(type) ? std::get<Custom>(type).name : QStringLiteral("password"))
    , m_isPasswordType(std::holds_alternative<Password>(type))
    , m_text(text)
    , m_canViewPassword(canViewPassword)
    , m_action(std::move(action))
    , m_pasteboard(pasteboard)
{
    setObjectName(QStringLiteral("secureField"));
    QVBoxLayout* value = VaultObjectItemViewContainer::captionColumn(*this, m_title);
    m_valueColumn = value;
    setMouseTracking(true);
    m_plain = new QLabel(this);
    m_plain->setObjectName(QStringLiteral("revealedSecret"));
    m_plain->setTextFormat(Qt::PlainText);
    // A label is named by its text: this one never, the secret is not read out.
    m_plain->setAccessibleName(m_title);
    // Masked: a field that only draws dots and takes neither focus nor clicks.
    m_masked = new PasswordField(QString(), this);
    m_masked->setObjectName(QStringLiteral("maskedSecret"));
    m_masked->setEnabled(false);
    m_masked->setFocusPolicy(Qt::NoFocus);
    m_masked->setAttribute(Qt::WA_TransparentForMouseEvents);
    value->addWidget(m_plain);
    value->addWidget(m_masked);

    auto* row = new QHBoxLayout(this);
    row->addLayout(value, 1);
    m_strength = new PasswordStrengthLabel(::quillmar::Password::Strength::terrible, this);
    m_strength->setObjectName(QStringLiteral("strengthLabel"));
    row->addWidget(m_strength);
    if (m_canViewPassword) {
        m_divider = new QFrame(this);
        m_divider->setObjectName(QStringLiteral("divider"));
        m_divider->setFrameShape(QFrame::VLine);
        row->addWidget(m_divider);
        m_show = new QToolButton(this);
        m_show->setObjectName(QStringLiteral("showButton"));
        m_show->setAutoRaise(true);
        connect(m_show, &QToolButton::clicked, this, &VaultObjectSecureFieldView::toggleReveal);
        row->addWidget(m_show);
    }
    // The whole field, its buttons included, is out of use when the user may not see the secret.
    setEnabled(m_canViewPassword);
    connect(this, &QAbstractButton::clicked, this, &VaultObjectSecureFieldView::clickedField);
    refresh();
}

void VaultObjectSecureFieldView::setText(const QString& text)
{
    m_text = text;
    refresh();
}

QSize VaultObjectSecureFieldView::sizeHint() const
{
    return VaultObjectItemViewContainer::fieldSizeHint(*this);
}

void VaultObjectSecureFieldView::paintEvent(QPaintEvent*)
{
    VaultObjectItemViewContainer::paintFocusFrame(*this);
}

void VaultObjectSecureFieldView::enterEvent(QEnterEvent* event)
{
    QAbstractButton::enterEvent(event);
    setHovered(m_valueColumn->geometry().contains(event->position().toPoint()));
}

void VaultObjectSecureFieldView::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractButton::mouseMoveEvent(event);
    setHovered(m_valueColumn->geometry().contains(event->position().toPoint()));
}

void VaultObjectSecureFieldView::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    setHovered(false);
}

void VaultObjectSecureFieldView::setHovered(bool hovered)
{
    if (m_isHovered != hovered) {
        m_isHovered = hovered;
        refresh();
    }
}

void VaultObjectSecureFieldView::clickedField()
{
    if (!m_canViewPassword) {
        return;
    }
    if (m_showPassword) {
        copy();
        return;
    }
    QPointer<VaultObjectSecureFieldView> self(this);
    if (m_action) {
        m_action(Action::copyPassword, [self] {
            if (self) {
                self->copy();
            }
        });
    }
}

void VaultObjectSecureFieldView::toggleReveal()
{
    if (m_showPassword) {
        m_showPassword = false;
        refresh();
        return;
    }
    QPointer<VaultObjectSecureFieldView> self(this);
    if (m_action) {
        m_action(Action::showPassword, [self] {
            if (self) {
                self->m_showPassword = !self->m_showPassword;
                self->refresh();
            }
        });
    }
}

void VaultObjectSecureFieldView::copy()
{
    // Marked secret, and cleared after 30 s if nothing else was copied meanwhile.
    m_pasteboard.copyStringToPasteboard(m_text, true);
    BannerView::showSuccess(QString(), FieldViewText::passwordCopied());
}

void VaultObjectSecureFieldView::refresh()
{
    m_plain->setText(m_showPassword ? m_text : QString());
    m_plain->setVisible(m_showPassword);
    m_masked->setText(m_showPassword ? QString() : m_text);
    m_masked->setVisible(!m_showPassword);
    // Whether the secret is on the screen, never the secret itself.
    setAccessibleName(m_title + (m_showPassword ? QStringLiteral(", shown") : QStringLiteral(", hidden")));
    // The value, revealed or masked, takes the accent under the pointer. The masked field is out of
    // use (it only draws the dots), so its text colour is set for that state too.
    const QColor valueColor = m_isHovered ? colorOf(ColorName::accentColor) : colorOf(ColorName::primary);
    QPalette palette = m_plain->palette();
    palette.setColor(QPalette::WindowText, valueColor);
    m_plain->setPalette(palette);
    QPalette dots = m_masked->palette();
    for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        dots.setColor(group, QPalette::Text, valueColor);
    }
    m_masked->setPalette(dots);

    const bool rated = m_isPasswordType && !m_text.isEmpty();
    m_strength->setVisible(rated);
    if (rated) {
        m_strength->setStrength(::quillmar::Password(m_text).strength());
    }
    if (m_divider) {
        m_divider->setVisible(rated);
    }
    if (m_show) {
        // Named, as its symbol shows, by what a press does now.
        const QString action = (m_showPassword ? QStringLiteral("Hide ") : QStringLiteral("Show ")) + m_title;
        m_show->setAccessibleName(action);
        m_show->setToolTip(action);
        const QString symbol = m_showPassword ? QStringLiteral("eye.slash") : QStringLiteral("eye");
        // Without the symbol in the design kit's set, the button says what it does in words.
        if (IconRegistry::hasSymbol(symbol)) {
            m_show->setIcon(
                IconRegistry::symbol(symbol, QSize(16, 16), colorOf(ColorName::accentColor), devicePixelRatioF()));
            m_show->setToolButtonStyle(Qt::ToolButtonIconOnly);
        } else {
            m_show->setText(m_showPassword ? QStringLiteral("Hide") : QStringLiteral("Show"));
            m_show->setToolButtonStyle(Qt::ToolButtonTextOnly);
        }
    }
}

} // namespace quillmar
