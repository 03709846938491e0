#include "core/DesignKit/ui/QMSection.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/RowSeparators.h"

namespace quillmar {

namespace qmsection_detail {

QLabel* titleHeader(const QString& title)
{
    auto* label = new QLabel(title);
    label->setObjectName(QStringLiteral("sectionHeader"));
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace qmsection_detail

QMSection::QMSection(QWidget* content, QWidget* header, QWidget* footer, QMSectionStyle style, QWidget* parent)
    : QWidget(parent)
    , m_style(style)
    , m_header(header)
    , m_content(content)
    , m_footer(footer)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(static_cast<int>(Spacing::tiny));
    for (QWidget* part : { header, content, footer }) {
        if (part) {
            layout->addWidget(part);
        }
    }
    // A section's rows are told apart by lines between them, as a list's are.
    if (content) {
        RowSeparators::drawBetweenRows(content);
    }
}

QMSection::QMSection(const QString& title, QWidget* content, QMSectionStyle style, QWidget* parent)
    : QMSection(content, qmsection_detail::titleHeader(title), nullptr, style, parent)
{
}

} // namespace quillmar
