#include "app/Onboarding/ui/ErrorLabel.h"

#include <QHBoxLayout>
#include <QLabel>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/ui/IconRegistry.h"

namespace quillmar {

ErrorLabel::ErrorLabel(QWidget* parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this))
{
    const QColor red = colorOf(ColorName::red);
    m_icon->setPixmap(
        IconRegistry::symbol(QStringLiteral("exclamationmark.triangle"), QSize(12, 12), red, devicePixelRatioF()));
    m_text->setObjectName(QStringLiteral("errorText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setFont(fontFor(FontStyle::footnote, font()));
    // A style sheet, so that a form's own label colour cannot turn the error white.
    m_text->setStyleSheet(QStringLiteral("color: %1;").arg(red.name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_icon);
    layout->addWidget(m_text, 1);
    for (QLabel* label : { m_icon, m_text }) {
        QSizePolicy policy = label->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        label->setSizePolicy(policy);
    }
    setText(QString());
}

void ErrorLabel::setText(const QString& text)
{
    m_text->setText(text.isEmpty() ? QStringLiteral(" ") : text);
    m_icon->setVisible(!text.isEmpty());
    m_text->setVisible(!text.isEmpty());
}

QString ErrorLabel::text() const
{
    return m_text->isHidden() ? QString() : m_text->text();
}

bool ErrorLabel::showsText() const
{
    return !m_text->isHidden();
}

} // namespace quillmar
