#include "core/DesignKit/ui/Footnote.h"

#include <QApplication>
#include <QEvent>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"

namespace quillmar {

Footnote::Footnote(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setStyleSheet(QStringLiteral("color: %1;").arg(colorOf(ColorName::secondary).name()));
    applyStyle();
}

void Footnote::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // A container's font reaches its children by propagation: put the footnote size back.
    if (event->type() == QEvent::FontChange && !m_applying) {
        applyStyle();
    }
}

void Footnote::applyStyle()
{
    m_applying = true;
    setFont(fontFor(FontStyle::footnote, QApplication::font()));
    m_applying = false;
}

} // namespace quillmar
