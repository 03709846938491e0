#pragma once

#include <QLabel>

#include "core/DesignKit/IconSize.h"

namespace quillmar {

// A square icon of one of the two sizes: a platform symbol (tinted) or one of the product's images,
// fitted into the square without distortion.
class Icon : public QLabel {
    Q_OBJECT

public:
    enum class Source { system, custom };

    Icon(Source source, const QString& name, IconSize size, QWidget* parent = nullptr);

    void setTint(const QColor& tint);
    Source source() const { return m_source; }
    const QString& name() const { return m_name; }
    IconSize iconSize() const { return m_size; }

private:
    void render();

    Source m_source;
    QString m_name;
    IconSize m_size;
    QColor m_tint;
};

} // namespace quillmar
