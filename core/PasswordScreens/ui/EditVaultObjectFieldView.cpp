#include "core/PasswordScreens/ui/EditVaultObjectFieldView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/QMTextField.h"

namespace quillmar {

EditVaultObjectFieldView::EditVaultObjectFieldView(const QString& label, const QString& value,
    std::optional<TextContentType> contentType, std::optional<QString> placeholder, bool isLabelEditable,
    QWidget* parent)
    : QWidget(parent)
    , m_isLabelEditable(isLabelEditable)
    , m_placeholder(std::move(placeholder))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(static_cast<int>(Spacing::tiny));

    QWidget* caption = nullptr;
    if (m_isLabelEditable) {
        m_labelField = new QMTextField(
            QStringLiteral("label"), std::nullopt, QMTextField::Autocapitalization::never, false, this);
        m_labelField->setText(label);
        m_labelField->setAccessibleName(QStringLiteral("label"));
        connect(m_labelField, &QLineEdit::textEdited, this, [this](const QString& text) {
            refreshPlaceholder();
            Q_EMIT labelEdited(text);
        });
        caption = m_labelField;
    } else {
        m_fixedLabel = new QLabel(label, this);
        m_fixedLabel->setTextFormat(Qt::PlainText);
        caption = m_fixedLabel;
    }
    caption->setFont(fontFor(FontStyle::footnote, font()));
    QPalette accent = caption->palette();
    accent.setColor(QPalette::WindowText, colorOf(ColorName::accentColor));
    accent.setColor(QPalette::Text, colorOf(ColorName::accentColor));
    caption->setPalette(accent);

    // Autocorrection helps prose only; it would mangle addresses, names and identifiers.
    const bool autoCorrection = contentType == TextContentType::text;
    m_valueField
        = new QMTextField(QString(), contentType, QMTextField::Autocapitalization::never, autoCorrection, this);
    m_valueField->setText(value);
    connect(m_valueField, &QLineEdit::textEdited, this, &EditVaultObjectFieldView::valueEdited);

    layout->addWidget(caption);
    layout->addWidget(m_valueField);
    refreshPlaceholder();
}

QString EditVaultObjectFieldView::label() const
{
    return m_labelField ? m_labelField->text() : m_fixedLabel->text();
}

void EditVaultObjectFieldView::setLabel(const QString& label)
{
    if (m_labelField) {
        m_labelField->setText(label);
    } else {
        m_fixedLabel->setText(label);
    }
    refreshPlaceholder();
}

QString EditVaultObjectFieldView::value() const
{
    return m_valueField->text();
}

void EditVaultObjectFieldView::setValue(const QString& value)
{
    m_valueField->setText(value);
}

void EditVaultObjectFieldView::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (!m_isLabelEditable) {
        m_valueField->setFocus(Qt::MouseFocusReason);
    }
}

void EditVaultObjectFieldView::refreshPlaceholder()
{
    const QString text = m_placeholder.value_or(label());
    m_valueField->setPlaceholderText(text);
    m_valueField->setAccessibleName(label());
}

} // namespace quillmar
