#include "app/Shell/ui/AboutQuillmarView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/Shell/ui/AppAssets.h"
#include "core/DesignKit/FontStyle.h"
#include "core/Foundation/BuildInfo.h"

namespace quillmar {

QString AboutQuillmarView::versionText()
{
    return tr("Version ") + BuildInfo::bundleVersion().value_or(QStringLiteral("Unknown"));
}

AboutQuillmarView::AboutQuillmarView(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(FixedSize);
    auto* layout = new QHBoxLayout(this);
    // The window's padding on the bottom and the sides only.
    layout->setContentsMargins(20, 0, 20, 20);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("appIcon"));
    icon->setFixedSize(64, 64);
    icon->setPixmap(AppAssets::image(u"MacAppIcon", QSize(64, 64), devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignCenter);

    auto* texts = new QVBoxLayout();
    auto* name = new QLabel(tr("Quillmar"), this);
    name->setObjectName(QStringLiteral("productName"));
    QFont nameFont = fontFor(FontStyle::title, font());
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    name->setContentsMargins(0, 0, 0, 4);
    auto* version = new QLabel(versionText(), this);
    version->setObjectName(QStringLiteral("version"));
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    texts->addStretch();
    texts->addWidget(name);
    texts->addWidget(version);
    texts->addStretch();
    layout->addLayout(texts, 1);
}

} // namespace quillmar
