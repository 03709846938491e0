#pragma once

#include <optional>

#include <QLineEdit>

#include "core/DesignKit/TextContentType.h"

namespace quillmar {

// A borderless one-line field whose title is its placeholder, shown as given. The content type
// becomes input-method hints; autocorrection off asks input methods for no predictions. There is
// no automatic capitalisation on the desktop, so the capitalisation is only kept.
class QMTextField : public QLineEdit {
    Q_OBJECT

public:
    enum class Autocapitalization { never, words, sentences };

    QMTextField(const QString& title, std::optional<TextContentType> contentType = std::nullopt,
        Autocapitalization autoCapitalization = Autocapitalization::never, bool autoCorrection = true,
        QWidget* parent = nullptr);

    std::optional<TextContentType> contentType() const { return m_contentType; }
    Autocapitalization autoCapitalization() const { return m_autoCapitalization; }
    bool autoCorrection() const { return m_autoCorrection; }

private:
    std::optional<TextContentType> m_contentType;
    Autocapitalization m_autoCapitalization;
    bool m_autoCorrection;
};

} // namespace quillmar
