#pragma once

#include <memory>

#include <QWidget>

#include "app/KeysScreens/KeysScreensServices.h"

class QLabel;

namespace quillmar {

class ConditionalToggle;
class Fob;
class FobDetailViewModel;
class User;

// A fob's own rows in its detail: the account's low-battery e-mail switch (which changes only once
// the web service took the change), the firmware version and the battery. Follows the fob and the
// user as they change.
class FobDetailView : public QWidget {
    Q_OBJECT

public:
    FobDetailView(std::shared_ptr<Fob> fob, std::shared_ptr<User> user, const KeysScreensServices& services,
        QWidget* parent = nullptr);

    FobDetailViewModel* viewModel() const { return m_viewModel; }
    ConditionalToggle* lowBatteryEmail() const { return m_lowBatteryEmail; }

private:
    void refresh();

    std::shared_ptr<Fob> m_fob;
    std::shared_ptr<User> m_user;
    FobDetailViewModel* m_viewModel;
    ConditionalToggle* m_lowBatteryEmail;
    QLabel* m_firmware;
    QLabel* m_battery;
};

} // namespace quillmar
