#pragma once

#include <memory>

#include <QWidget>

#include <qcoro/qcorotask.h>

class QLabel;

namespace quillmar {

class ActivityIndicator;
class ConfirmTwoFactorPinViewModel;
class PINViewContainer;
class PasswordField;

// The two-factor PIN screen: "Enter Quillmar PIN" over four PIN boxes. The fourth digit sends the PIN
// to the web service (through the model) with progress shown and the boxes locked; a rejected PIN
// shows "Invalid PIN" and empties the boxes for the next try; any other failure is an error banner.
// A confirmed PIN tells the model's callback true and closes the window the screen is shown in;
// closing it without one tells false. Either is told once.
class ConfirmTwoFactorPINView : public QWidget {
    Q_OBJECT

public:
    static constexpr int PinLength = 4;

    // Takes the model, which holds the user and the result callback.
    explicit ConfirmTwoFactorPINView(ConfirmTwoFactorPinViewModel* model, QWidget* parent = nullptr);
    ~ConfirmTwoFactorPINView() override;

    bool isChecking() const { return m_checking; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void pinEntered();
    QCoro::Task<> check(QString pin);
    void setChecking(bool checking);
    void setInvalidPinShown(bool shown);
    void retry();

    ConfirmTwoFactorPinViewModel* m_model;
    ActivityIndicator* m_progress;
    PasswordField* m_pinField;
    PINViewContainer* m_pin;
    QLabel* m_invalidPin;
    bool m_checking = false;
};

} // namespace quillmar
