#pragma once

#include <memory>

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quillmar {

class GroupShareRequestViewModel;
class LoadingButton;

// The administrator's answer to members newly added to groups: "Share" or "Don't Share" per member,
// then "Share Passwords" (or "Continue" when all are declined). Stays open with a banner on failure.
class GroupShareRequestView : public QWidget {
    Q_OBJECT

public:
    GroupShareRequestView(
        std::shared_ptr<GroupShareRequestViewModel> viewModel, bool doItLater, QWidget* parent = nullptr);

    GroupShareRequestViewModel& viewModel() const { return *m_viewModel; }
    QString buttonTitle() const;

Q_SIGNALS:
    void dismissRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void submit();

    std::shared_ptr<GroupShareRequestViewModel> m_viewModel;
    QLabel* m_title = nullptr;
    QVBoxLayout* m_rows;
    LoadingButton* m_button;
    bool m_isLoading = false;
};

} // namespace quillmar
