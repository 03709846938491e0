#pragma once

#include <functional>
#include <memory>

#include <QWidget>

class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;

namespace quillmar {

class LoadingButton;
class SharePasswordWithGroupViewModel;

// The share sheet's "Group" page: a spinner, then the groups (or, while searching, the matching
// members of all groups) and "Share Password"; a failed load shows its error.
class SharePasswordWithGroupView : public QWidget {
    Q_OBJECT

public:
    SharePasswordWithGroupView(std::shared_ptr<SharePasswordWithGroupViewModel> viewModel,
        std::function<void()> dismiss, QWidget* parent = nullptr);

    SharePasswordWithGroupViewModel& viewModel() const { return *m_viewModel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshState();
    void rebuildList();
    void share();

    std::shared_ptr<SharePasswordWithGroupViewModel> m_viewModel;
    std::function<void()> m_dismiss;
    QStackedLayout* m_pages;
    QWidget* m_loading;
    QLabel* m_error;
    QWidget* m_loaded;
    QLineEdit* m_search;
    QWidget* m_rows;
    LoadingButton* m_button;
    bool m_fetched = false;
};

} // namespace quillmar
