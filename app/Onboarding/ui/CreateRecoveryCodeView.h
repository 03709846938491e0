#pragma once

#include <functional>
#include <memory>

#include <QWidget>

class QStackedWidget;
class QLabel;

namespace quillmar {

class CreateRecoveryCodeViewModel;
class NetworkingClient;
class Pasteboard;

// The creation sheet: the password first, then the new code to write down and copy. It ends only
// through "Close" and the question whether the code was saved; then `action` runs.
class CreateRecoveryCodeView : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of `viewModel`.
    CreateRecoveryCodeView(CreateRecoveryCodeViewModel* viewModel, const QString& email,
        std::shared_ptr<NetworkingClient> client, Pasteboard& pasteboard, std::function<void()> action,
        QWidget* parent = nullptr);

    CreateRecoveryCodeViewModel& viewModel() const { return *m_viewModel; }
    // "Close" on the code: asks whether it was saved.
    void close();

Q_SIGNALS:
    void dismissRequested();

private:
    void showCode();

    CreateRecoveryCodeViewModel* m_viewModel;
    QString m_email;
    Pasteboard& m_pasteboard;
    std::function<void()> m_action;
    QStackedWidget* m_pages;
    QLabel* m_code = nullptr;
};

} // namespace quillmar
