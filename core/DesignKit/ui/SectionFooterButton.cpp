#include "core/DesignKit/ui/SectionFooterButton.h"

#include <QVBoxLayout>

#include "core/DesignKit/ui/FooterButton.h"

namespace quillmar {

SectionFooterButton::SectionFooterButton(QPushButton* button, QWidget* parent)
    : SectionFooterButton(button, ButtonRole::none, parent)
{
}

SectionFooterButton::SectionFooterButton(QPushButton* button, ButtonRole role, QWidget* parent)
    : QWidget(parent)
    , m_footer(new FooterButton(button, role, this))
{
    setObjectName(QStringLiteral("sectionFooterButton"));
    // Clear: the form's background shows through, and nothing draws a separator around it.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_footer);
}

} // namespace quillmar
