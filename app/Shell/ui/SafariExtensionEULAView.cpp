#include "app/Shell/ui/SafariExtensionEULAView.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/DesignKit/ui/Headline.h"
#include "core/DesignKit/ui/SubHeadline.h"

namespace quillmar {

SafariExtensionEULAView::SafariExtensionEULAView(const QString& safariExtensionEULA, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(FixedSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(new Headline(tr("Quillmar for Safari"), this));
    layout->addWidget(new SubHeadline(tr("End User License Agreement"), this));
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("agreementScroll"));
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* text = new QLabel(safariExtensionEULA, scroll);
    text->setObjectName(QStringLiteral("agreement"));
    // Shown verbatim: neither translated nor read as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(text);
    layout->addWidget(scroll, 1);
}

} // namespace quillmar
