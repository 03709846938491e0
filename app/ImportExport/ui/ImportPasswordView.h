#pragma once

#include <memory>

#include <QWidget>

#include "app/ImportExport/ImportPasswordViewModel.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace quillmar {

class User;

// The import sheet: pick a file type and a file, watch the entries being sent, then read what was
// skipped, found twice, imported and updated, and choose whether to delete the plaintext file. Closing
// it while the import runs does not stop the import.
class ImportPasswordView : public QWidget {
    Q_OBJECT

public:
    ImportPasswordView(
        std::shared_ptr<User> user, ImportPasswordViewModel::Services services, QWidget* parent = nullptr);

    const std::shared_ptr<ImportPasswordViewModel>& viewModel() const { return m_viewModel; }
    bool deletePasswordFile() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeSelectFilePage();
    QWidget* makeImportingPage();
    QWidget* makeErrorPage();
    void render();
    void renderProgress();
    void renderSummary(const ImportPasswordViewModel::Imported& imported);
    void renderToolbar();
    void confirm();

    std::shared_ptr<ImportPasswordViewModel> m_viewModel;
    QStackedWidget* m_pages;
    QComboBox* m_fileType;
    QLabel* m_progress;
    QLabel* m_errorText;
    QWidget* m_summaryPage;
    QVBoxLayout* m_summary;
    QCheckBox* m_deleteFile = nullptr;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

} // namespace quillmar
