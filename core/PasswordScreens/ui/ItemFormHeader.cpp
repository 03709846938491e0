#include "core/PasswordScreens/ui/ItemFormHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/ui/ToolbarLoadingButton.h"

namespace quillmar {

ItemFormHeader::ItemFormHeader(QPushButton* cancel, const QString& title, ToolbarLoadingButton* save, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("itemFormHeader"));
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("navigationTitle"));
    heading->setFont(fontFor(FontStyle::headline, font()));
    heading->setAlignment(Qt::AlignCenter);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(cancel);
    layout->addWidget(heading, 1);
    layout->addWidget(save);
}

} // namespace quillmar
