#include "core/DesignKit/ui/QMTextField.h"

namespace quillmar {

QMTextField::QMTextField(const QString& title, std::optional<TextContentType> contentType,
    Autocapitalization autoCapitalization, bool autoCorrection, QWidget* parent)
    : QLineEdit(parent)
    , m_contentType(contentType)
    , m_autoCapitalization(autoCapitalization)
    , m_autoCorrection(autoCorrection)
{
    setObjectName(QStringLiteral("qmTextField"));
    setPlaceholderText(title);
    setFrame(false);
    setInputMethodHints(inputMethodHintsFor(contentType, autoCorrection));
}

} // namespace quillmar
