#pragma once

#include <memory>

#include <QWidget>

class QCheckBox;
class QLabel;

namespace quillmar {

class AppTracking;
class CaseIterableMenu;
class ConditionalToggle;
class SettingsViewModel;

// The "General" tab: the shared settings, device control, the login item and the version. Every
// control reads the model again whenever it reports a change.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of `viewModel`.
    SettingsView(SettingsViewModel* viewModel, std::shared_ptr<AppTracking> tracker, QWidget* parent = nullptr);

    SettingsViewModel* viewModel() const { return m_model; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* row(const QString& title, QWidget* control, const QString& objectName);
    void refresh();

    SettingsViewModel* m_model;
    QCheckBox* m_startAtLogin;
    ConditionalToggle* m_biometrics;
    ConditionalToggle* m_mfa;
    QWidget* m_requirePasswordMenuRow;
    CaseIterableMenu* m_requirePassword;
    QLabel* m_always;
    CaseIterableMenu* m_autolock;
    CaseIterableMenu* m_keyRange;
    ConditionalToggle* m_deviceUnlock;
    QWidget* m_intentRow;
    CaseIterableMenu* m_intent;
    ConditionalToggle* m_walkAway;
    QWidget* m_walkAwayTimeoutRow;
    CaseIterableMenu* m_walkAwayTimeout;
    QCheckBox* m_websiteIcons;
    QCheckBox* m_postalAddress;
};

} // namespace quillmar
