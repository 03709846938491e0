#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QMessageBox;
class QPushButton;

namespace quillmar {

class AppManager;
class DebugSettingsViewModel;

// The developer form "Debug Settings": the logging switches and the resets, in the sections "User
// Prompt", "Logging", "Danger zone", "Migration" and "Reset". A destructive reset asks first, in a
// confirmation dialog with the model's question and button; confirming runs the model's pending action
// and then starts the users' sessions again. The model's alert shows as an alert with one button.
class DebugSettingsView : public QWidget {
    Q_OBJECT

public:
    // Takes the model.
    DebugSettingsView(DebugSettingsViewModel* viewModel, AppManager& appManager, QWidget* parent = nullptr);

    DebugSettingsViewModel* viewModel() const { return m_viewModel; }
    QMessageBox* confirmationDialog() const;
    QMessageBox* alert() const;

    // The rows' texts again (the lock id and the two counts), as when the form is drawn.
    void refreshRows();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* button(const QString& title, const QString& objectName, bool destructive);
    void followDialog(bool show);
    void followAlert(bool shown);

    DebugSettingsViewModel* m_viewModel;
    AppManager& m_appManager;
    QLabel* m_localLockId;
    QLabel* m_serialNumbers;
    QLabel* m_cachedKeyData;
    QPointer<QMessageBox> m_dialog;
    QPointer<QMessageBox> m_alert;
};

} // namespace quillmar
