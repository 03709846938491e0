#pragma once

#include <functional>
#include <memory>

#include <QWidget>

class QLineEdit;

namespace quillmar {

class InputFieldContainer;
class LoadingButton;
class PermissionLevelMenu;
class SharePasswordWithEmailViewModel;

// The share sheet's "Email" page: the recipient's address, the permission, and "Share Password".
// Return in the field shares whatever the button says.
class SharePasswordWithEmailView : public QWidget {
    Q_OBJECT

public:
    SharePasswordWithEmailView(std::shared_ptr<SharePasswordWithEmailViewModel> viewModel, bool isLoading,
        std::function<void()> dismiss, QWidget* parent = nullptr);

    SharePasswordWithEmailViewModel& viewModel() const { return *m_viewModel; }

private:
    void refresh();
    void share();

    std::shared_ptr<SharePasswordWithEmailViewModel> m_viewModel;
    std::function<void()> m_dismiss;
    bool m_isLoading;
    QLineEdit* m_email;
    InputFieldContainer* m_field;
    PermissionLevelMenu* m_menu;
    LoadingButton* m_button;
};

} // namespace quillmar
