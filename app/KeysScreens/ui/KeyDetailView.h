#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QPointer>
#include <QWidget>

#include "app/KeysScreens/KeysScreensServices.h"

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quillmar {

class AppManager;
class ConditionalToggle;
class Key;
class KeyDetailViewModel;
class QuillmarGo;
class SheetHost;
class User;

// One key's detail: its name (opens the rename sheet), status, the freeze switch (which changes only
// through the password sheet and the web service), a fob's own rows, serial number, this computer's
// lock id, a phone key's calibration and range, its statistics window, and "Delete This Key". Titled
// with the key's name. While it shows, a phone key with a range of its own keeps scanning; leaving
// stops the scanning and saves the users, so a reference or range chosen here is kept.
class KeyDetailView : public QWidget {
    Q_OBJECT

public:
    KeyDetailView(std::shared_ptr<User> user, std::shared_ptr<Key> key, std::function<void()> keyDeleted,
        AppManager& appManager, KeysScreensServices services, QWidget* parent = nullptr);
    ~KeyDetailView() override;

    KeyDetailViewModel* viewModel() const { return m_viewModel; }
    ConditionalToggle* freezeToggle() const { return m_freeze; }
    QComboBox* keyRangePicker() const { return m_rangePicker; }
    QWidget* rangeSlider() const { return m_slider; }
    SheetHost* calibrateSheet() const { return m_calibrateSheet; }
    SheetHost* renameSheet() const { return m_renameSheet; }
    SheetHost* freezeSheet() const { return m_freezeSheet; }
    SheetHost* deleteSheet() const { return m_deleteSheet; }

    void presentCalibration();
    void presentRename();
    void presentFreeze();
    void presentDelete();
    void openStats();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* makeRangeBlock();
    void rebuildRangeBlock();
    void refresh();
    // The new sheet, or none (and `content` deleted) while `flag`'s sheet is up.
    SheetHost* present(QWidget* content, QPointer<SheetHost>& flag);
    void keyWasDeleted();
    void stopScanning();

    std::shared_ptr<User> m_user;
    std::shared_ptr<Key> m_key;
    std::shared_ptr<QuillmarGo> m_phone;
    std::function<void()> m_keyDeleted;
    AppManager& m_appManager;
    KeysScreensServices m_services;
    KeyDetailViewModel* m_viewModel;
    ConditionalToggle* m_freeze = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_status = nullptr;
    QVBoxLayout* m_rangeLayout = nullptr;
    QWidget* m_rangeBlock = nullptr;
    QComboBox* m_rangePicker = nullptr;
    QWidget* m_slider = nullptr;
    std::pair<std::optional<double>, bool> m_shownRange;
    QPointer<SheetHost> m_calibrateSheet;
    QPointer<SheetHost> m_renameSheet;
    QPointer<SheetHost> m_freezeSheet;
    QPointer<SheetHost> m_deleteSheet;
};

} // namespace quillmar
