#include "core/DesignKit/ui/Headline.h"

#include <QEvent>

#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"

namespace quillmar {

Headline::Headline(const QString& title, QWidget* parent)
    : Headline(title, true, parent)
{
}

Headline::Headline(const QString& title, bool headlineFont, QWidget* parent)
    : QLabel(title, parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    keepGapBelow();
    if (headlineFont) {
        setFont(fontFor(FontStyle::headline, font()));
    }
}

bool Headline::event(QEvent* event)
{
    const bool handled = QLabel::event(event);
    // QFrame works its margins out again from its frame rectangle when it changes parent, is polished
    // or changes style. A child is made 100 by 30 pixels, too low for the gap below, so its contents
    // rectangle is empty until it is laid out; QFrame then takes the whole widget as the contents and
    // drops the gap. A headline made with its parent is polished at that size when first shown.
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Polish:
    case QEvent::StyleChange:
        keepGapBelow();
        break;
    default:
        break;
    }
    return handled;
}

void Headline::keepGapBelow()
{
    setContentsMargins(0, 0, 0, static_cast<int>(Spacing::large));
}

} // namespace quillmar
