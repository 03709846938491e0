#pragma once

#include <functional>
#include <memory>

#include <QWidget>

class QLineEdit;
class QStackedLayout;

namespace quillmar {

class LoadingButton;
class PermissionLevelMenu;
class SharePasswordWithVaultUserViewModel;
class VaultUserListView;

// The share sheet's "Previously Shared" page: a spinner while the people load, then either "No
// previously shared user" or the search, the list, the permission for all and "Share Password".
class SharePasswordWithVaultUserView : public QWidget {
    Q_OBJECT

public:
    SharePasswordWithVaultUserView(std::shared_ptr<SharePasswordWithVaultUserViewModel> viewModel,
        std::function<void()> dismiss, QWidget* parent = nullptr);

    SharePasswordWithVaultUserViewModel& viewModel() const { return *m_viewModel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void share();

    std::shared_ptr<SharePasswordWithVaultUserViewModel> m_viewModel;
    std::function<void()> m_dismiss;
    QStackedLayout* m_pages;
    QWidget* m_loading;
    QWidget* m_empty;
    QWidget* m_list;
    QLineEdit* m_search;
    VaultUserListView* m_users;
    PermissionLevelMenu* m_allMenu;
    LoadingButton* m_button;
    bool m_fetched = false;
};

} // namespace quillmar
