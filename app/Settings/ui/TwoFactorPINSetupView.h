#pragma once

#include <memory>

#include <QWidget>

#include "base/EnumTable.h"

class QLabel;

namespace quillmar {

class Clock;
class LoadingButton;
class PINViewContainer;
class TwoFactorPINSetupViewModel;
class VaultPasswordView;

// Sets a first two-factor PIN (new PIN twice) or changes one (the current PIN first), with the
// account password. Success shows "New PIN is Set" and closes a second later.
class TwoFactorPINSetupView : public QWidget {
    Q_OBJECT

public:
    // The focusable inputs, in the order the focus walks them; a raw value outside 0…3 is no field.
    enum class Field { currentPin = 0, newPin = 1, confirmPin = 2, password = 3 };

    // The second before closing runs on `clock`. A running submit keeps the model alive: the page
    // may be closed while the requests are still out.
    TwoFactorPINSetupView(
        std::shared_ptr<TwoFactorPINSetupViewModel> viewModel, Clock& clock, QWidget* parent = nullptr);

    TwoFactorPINSetupViewModel& viewModel() const { return *m_viewModel; }
    void submit();

Q_SIGNALS:
    void dismissRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    PINViewContainer* pinRow(const QString& objectName, QString TwoFactorPINSetupViewModel::*text, Field next);
    void focus(Field field);
    void refresh();

    std::shared_ptr<TwoFactorPINSetupViewModel> m_viewModel;
    Clock& m_clock;
    PINViewContainer* m_current = nullptr;
    PINViewContainer* m_new;
    PINViewContainer* m_confirm;
    QLabel* m_error;
    VaultPasswordView* m_password;
    LoadingButton* m_button;
};

template <>
inline constexpr auto enumTable<TwoFactorPINSetupView::Field> = makeEnumTable<TwoFactorPINSetupView::Field, int>(
    u"TwoFactorPINSetupView.Field",
    { { TwoFactorPINSetupView::Field::currentPin, 0 }, { TwoFactorPINSetupView::Field::newPin, 1 },
        { TwoFactorPINSetupView::Field::confirmPin, 2 }, { TwoFactorPINSetupView::Field::password, 3 } });

} // namespace quillmar
