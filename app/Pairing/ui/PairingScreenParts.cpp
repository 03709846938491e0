#include "app/Pairing/ui/PairingScreenParts.h"

#include <QLabel>

#include "app/Onboarding/Flow/OnboardingServices.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/DesignKit/ui/WindowOpener.h"
#include "core/Foundation/Clock.h"

namespace quillmar::pairingscreen {

namespace {

class NoWindows : public WindowOpener {
public:
    void openWindow(const QString&) override { }
};

} // namespace

QLabel* symbol(const QString& name, int side, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(
        IconRegistry::symbol(name, QSize(side, side), colorOf(ColorName::primary), parent->devicePixelRatioF()));
    label->setFixedSize(side, side);
    return label;
}

WindowOpener& windowOpener(const OnboardingServices& services)
{
    static NoWindows none;
    return services.windowOpener ? *services.windowOpener : none;
}

Clock& clock(const OnboardingServices& services)
{
    return services.clock ? *services.clock : Clock::system();
}

} // namespace quillmar::pairingscreen
