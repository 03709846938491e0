#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include "app/Onboarding/ChooseKeyTypeModel.h"

class QPushButton;

namespace quillmar {

class AppManager;
class LoadingButton;

// "Choose Your Quillmar": a phone key, a fob, or no key at all for the account just signed in. The
// page is disabled while the keyless set-up runs.
class ChooseFobOrQuillmarGoView : public QWidget {
    Q_OBJECT

public:
    ChooseFobOrQuillmarGoView(LoginResponse login, OnboardingNavigationViewModel& navigation,
        ChooseKeyTypeModel::KeylessSetUp continueWithoutKey, std::shared_ptr<UserStore> userStore,
        AppManager* appManager, QWidget* parent = nullptr);
    ~ChooseFobOrQuillmarGoView() override;

    ChooseKeyTypeModel* viewModel() const { return m_viewModel; }
    QPushButton* quillmarGoButton() const { return m_quillmarGo; }
    QPushButton* fobButton() const { return m_fob; }
    LoadingButton* keylessButton() const { return m_keyless; }

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void refresh();
    void refreshFobChevron();

    QPointer<AppManager> m_appManager;
    ChooseKeyTypeModel* m_viewModel;
    QWidget* m_page;
    QPushButton* m_quillmarGo;
    QPushButton* m_fob;
    LoadingButton* m_keyless;
    // The keyless choice had the keyboard when its set-up started.
    bool m_keylessHadKeyboard = false;
};

} // namespace quillmar
