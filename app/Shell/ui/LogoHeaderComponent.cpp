#include "app/Shell/ui/LogoHeaderComponent.h"

#include <QHBoxLayout>
#include <QLabel>

#include "app/Shell/ui/AppAssets.h"
#include "core/DesignKit/FontStyle.h"

namespace quillmar {

LogoHeaderComponent::LogoHeaderComponent(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("logoView"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logoImage"));
    logo->setFixedSize(50, 50);
    logo->setPixmap(AppAssets::image(u"qm.logo", QSize(50, 50), devicePixelRatioF()));
    auto* name = new QLabel(tr("Quillmar"), this);
    name->setObjectName(QStringLiteral("logoTitle"));
    name->setFont(fontFor(FontStyle::largeTitle, font()));
    layout->addWidget(logo, 0, Qt::AlignVCenter);
    layout->addWidget(name, 0, Qt::AlignVCenter);
    // The row is only as wide as its logo and name: the screen that holds it decides where it sits
    // (centred on the splash, at the leading edge above the e-mail form).
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

} // namespace quillmar
