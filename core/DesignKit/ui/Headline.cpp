#include "core/DesignKit/ui/Headline.h"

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
    setContentsMargins(0, 0, 0, static_cast<int>(Spacing::large));
    if (headlineFont) {
        setFont(fontFor(FontStyle::headline, font()));
    }
}

} // namespace quillmar
