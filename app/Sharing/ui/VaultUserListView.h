#pragma once

#include <memory>

#include <QWidget>

namespace quillmar {

class SharePasswordWithVaultUserViewModel;

// The people of the "Previously Shared" page that match the search: a row each with its tick (a click
// toggles it) and its own permission menu.
class VaultUserListView : public QWidget {
    Q_OBJECT

public:
    explicit VaultUserListView(
        std::shared_ptr<SharePasswordWithVaultUserViewModel> viewModel, QWidget* parent = nullptr);

    // Rebuilds the rows from the model.
    void refresh();

private:
    std::shared_ptr<SharePasswordWithVaultUserViewModel> m_viewModel;
};

} // namespace quillmar
