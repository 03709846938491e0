#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace quillmar {

class Clock;
class WindowOpener;
struct OnboardingServices;

// Small pieces the pairing screens share.
namespace pairingscreen {

// A platform symbol in the primary colour, `side` points square.
QLabel* symbol(const QString& name, int side, QWidget* parent);
// The host's window opener, or one that opens nothing when the host has no windows to open.
WindowOpener& windowOpener(const OnboardingServices& services);
// The onboarding's clock, or the system's.
Clock& clock(const OnboardingServices& services);

} // namespace pairingscreen

} // namespace quillmar
