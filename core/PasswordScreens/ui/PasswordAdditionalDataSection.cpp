#include "core/PasswordScreens/ui/PasswordAdditionalDataSection.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/DesignKit/Padding.h"

namespace quillmar {

namespace {

QLabel* additionalSectionTitle(const QString& title)
{
    auto* label = new QLabel(title);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

PasswordAdditionalDataSection::PasswordAdditionalDataSection(
    QWidget* content, QWidget* header, QWidget* footer, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    const int padding = static_cast<int>(Padding::input);
    layout->setContentsMargins(padding, padding, padding, padding);
    for (QWidget* part : { header, content, footer }) {
        if (part) {
            part->setParent(this);
            layout->addWidget(part);
        }
    }
}

PasswordAdditionalDataSection::PasswordAdditionalDataSection(const QString& title, QWidget* content, QWidget* parent)
    : PasswordAdditionalDataSection(content, additionalSectionTitle(title), nullptr, parent)
{
}

} // namespace quillmar
