#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace quillmar {

class ActivityIndicator;
class UserViewModel;

// The account pane's "Recovery Code" section: a spinner while the state loads, "Create Recovery Code"
// without a code, "Recovery Code Created" with a delete button with one, "Unknown" when the question
// failed. Both buttons ask the pane for its recovery-code sheet. Showing it asks again.
class RecoveryCodeRowView : public QWidget {
    Q_OBJECT

public:
    explicit RecoveryCodeRowView(UserViewModel& viewModel, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    UserViewModel& m_viewModel;
    ActivityIndicator* m_spinner;
    QPushButton* m_create;
    QWidget* m_created;
    QLabel* m_unknown;
};

} // namespace quillmar
