#pragma once

#include <memory>

#include <QWidget>

#include "app/KeysScreens/KeysScreensServices.h"

class QCheckBox;
class QLabel;

namespace quillmar {

class LockControlToggleViewModel;
class User;

// "Enable All Keys": one switch over every phone key that opens this computer, with the radio-waves
// key symbol, slashed while the keys are off.
class LockControlToggle : public QWidget {
    Q_OBJECT

public:
    LockControlToggle(std::shared_ptr<User> user, KeysScreensServices services, QWidget* parent = nullptr);

    LockControlToggleViewModel* viewModel() const { return m_viewModel; }
    QCheckBox* toggle() const { return m_toggle; }
    const QString& symbolName() const { return m_symbolName; }

private:
    void refresh();

    std::shared_ptr<User> m_user;
    LockControlToggleViewModel* m_viewModel;
    QLabel* m_symbol;
    QCheckBox* m_toggle;
    QString m_symbolName;
};

} // namespace quillmar
