#include "core/PasswordScreens/ui/PasswordDetailBorderedSection.h"

#include <QFrame>
#include <QVBoxLayout>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/CornerRadius.h"
#include "core/DesignKit/Padding.h"
#include "core/DesignKit/Spacing.h"

namespace quillmar {

PasswordDetailBorderedSection::PasswordDetailBorderedSection(
    QWidget* content, QWidget* header, QWidget* footer, QWidget* parent)
    : QWidget(parent)
    , m_card(new QFrame(this))
{
    m_card->setObjectName(QStringLiteral("detailCard"));
    m_card->setStyleSheet(
        QStringLiteral("QFrame#detailCard { background: %1; border: 1px solid %2; border-radius: %3px; }")
            .arg(colorOf(ColorName::containerColor).name(QColor::HexArgb),
                colorOf(ColorName::listSeparator).name(QColor::HexArgb))
            .arg(static_cast<int>(CornerRadius::standard)));
    auto* cardLayout = new QVBoxLayout(m_card);
    const int padding = static_cast<int>(Padding::input);
    cardLayout->setContentsMargins(padding, padding, padding, padding);
    content->setParent(m_card);
    cardLayout->addWidget(content);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(static_cast<int>(Spacing::small));
    if (header) {
        header->setParent(this);
        layout->addWidget(header);
    }
    layout->addWidget(m_card);
    if (footer) {
        footer->setParent(this);
        layout->addWidget(footer);
    }
}

} // namespace quillmar
