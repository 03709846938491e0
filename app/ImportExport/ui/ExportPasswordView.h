#pragma once

#include <memory>

#include <QWidget>

#include "app/ImportExport/ExportPasswordViewModel.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace quillmar {

class PasswordField;
class User;

// The export sheet: the account password again, the file format (CSV), and the save dialog. A saved
// file closes the sheet; a failure shows its text in red under the password, in a line whose room is
// kept when it is empty so that the form does not move.
class ExportPasswordView : public QWidget {
    Q_OBJECT

public:
    ExportPasswordView(
        std::shared_ptr<User> user, ExportPasswordViewModel::Services services, QWidget* parent = nullptr);

    const std::shared_ptr<ExportPasswordViewModel>& viewModel() const { return m_viewModel; }

private:
    QWidget* makeForm();
    void render();
    void startExport();

    std::shared_ptr<ExportPasswordViewModel> m_viewModel;
    QStackedWidget* m_pages;
    PasswordField* m_password;
    QLabel* m_errorLine;
    QLabel* m_exported;
    QPushButton* m_export;
};

} // namespace quillmar
