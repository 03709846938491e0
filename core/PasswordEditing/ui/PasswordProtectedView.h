#pragma once

#include <memory>

#include <QWidget>

#include <qcoro/qcorotask.h>

#include "core/Foundation/NotificationCenter.h"

class QLabel;
class QToolButton;

namespace quillmar {

class ContinuousInputFieldContainer;
class Footnote;
class Headline;
class PasswordField;
class PasswordProtectedViewModel;
class User;

// The password gate's screen: why the password is asked for, the field with its continue button and,
// where offered, the biometric button; "Invalid Password" under the field keeps its room when
// hidden. An authenticated key of the user coming into range starts an attempt.
class PasswordProtectedView : public QWidget {
    Q_OBJECT

public:
    PasswordProtectedView(std::shared_ptr<User> user, PasswordProtectedViewModel* viewModel,
        NotificationCenter& notifications = NotificationCenter::defaultCenter(), QWidget* parent = nullptr);
    ~PasswordProtectedView() override;

    // The return key and the continue button: confirms whatever the field holds.
    void submit();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> runSubmit();
    void refresh();

    std::shared_ptr<User> m_user;
    PasswordProtectedViewModel* m_viewModel;
    Headline* m_headline;
    QLabel* m_passwordFor;
    PasswordField* m_field;
    QToolButton* m_biometricButton;
    ContinuousInputFieldContainer* m_container;
    QLabel* m_invalidPassword;
    Footnote* m_reason;
    ObservationToken m_keyRangeObservation;
};

} // namespace quillmar
