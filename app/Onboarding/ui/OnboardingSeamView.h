#pragma once

#include <QWidget>

namespace quillmar {

// Holds the place of an onboarding page that another part of the application brings (pairing, the
// lock-app download, the account list): it names the page so a flow that reaches it is visible.
class OnboardingSeamView : public QWidget {
    Q_OBJECT

public:
    OnboardingSeamView(const QString& objectName, const QString& title, const QString& text, QWidget* parent = nullptr);
};

} // namespace quillmar
