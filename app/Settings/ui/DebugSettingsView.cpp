#include "app/Settings/ui/DebugSettingsView.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Settings/DebugSettingsViewModel.h"
#include "app/Shell/AppManager.h"
#include "core/DesignKit/ui/ButtonStyleSheet.h"
#include "core/DesignKit/ui/Footnote.h"
#include "core/DesignKit/ui/QMForm.h"
#include "core/DesignKit/ui/QMSection.h"
#include "core/DesignKit/ui/TertiaryButtonStyle.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/KeyDevices/LocalLockId.h"
#include "core/KeyDevices/SerialNumberStore.h"

namespace quillmar {

namespace debugsettingsview_detail {

// Rows one under the other; a lone button or switch keeps to the leading edge, as in a form.
QWidget* stacked(std::initializer_list<QWidget*> widgets)
{
    auto* box = new QWidget();
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets) {
        const bool control = qobject_cast<QAbstractButton*>(widget) != nullptr;
        layout->addWidget(widget, 0, control ? Qt::AlignLeft : Qt::Alignment());
    }
    return box;
}

// A button, flexible space and a secondary text on one row.
QWidget* valueRow(QPushButton* button, QLabel* value)
{
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    layout->addStretch(1);
    value->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(value);
    return row;
}

QMSection* formSection(const QString& title, QWidget* content, const QString& footer = {})
{
    return new QMSection(content, new QLabel(title), footer.isEmpty() ? nullptr : new Footnote(footer));
}

QCheckBox* logSwitch(const QString& title, const QString& objectName, bool on, std::function<void(bool)> write)
{
    auto* toggle = new QCheckBox(title);
    toggle->setObjectName(objectName);
    toggle->setChecked(on);
    QObject::connect(toggle, &QCheckBox::toggled, toggle, std::move(write));
    return toggle;
}

} // namespace debugsettingsview_detail

using namespace debugsettingsview_detail;

DebugSettingsView::DebugSettingsView(DebugSettingsViewModel* viewModel, AppManager& appManager, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_appManager(appManager)
    , m_localLockId(new QLabel())
    , m_serialNumbers(new QLabel())
    , m_cachedKeyData(new QLabel())
{
    setObjectName(QStringLiteral("debugSettings"));
    setWindowTitle(tr("Debug Settings"));
    m_viewModel->setParent(this);
    DebugSettingsViewModel* model = m_viewModel;
    m_localLockId->setObjectName(QStringLiteral("localLockId"));
    m_serialNumbers->setObjectName(QStringLiteral("serialNumberCount"));
    m_cachedKeyData->setObjectName(QStringLiteral("cachedKeyDataCount"));

    QPushButton* resetPrompts = button(tr("Reset All User Prompt"), QStringLiteral("resetUserPrompts"), false);
    connect(resetPrompts, &QPushButton::clicked, model, &DebugSettingsViewModel::confirmResetUserPrompts);

    QWidget* logging = stacked({
        logSwitch(tr("Log Network Request"), QStringLiteral("logNetworkRequest"), model->logNetworkRequest(),
            [model](bool on) { model->setLogNetworkRequest(on); }),
        logSwitch(tr("Log Network Response"), QStringLiteral("logNetworkResponse"), model->logNetworkResponse(),
            [model](bool on) { model->setLogNetworkResponse(on); }),
        logSwitch(tr("Log Fob Packet"), QStringLiteral("logFobPacket"), model->logFobPacket(),
            [model](bool on) { model->setLogFobPacket(on); }),
        logSwitch(tr("Log WebSocket"), QStringLiteral("logWebSocket"), model->logWebSocket(),
            [model](bool on) { model->setLogWebSocket(on); }),
    });

    QPushButton* icons = button(tr("Delete website icon cache"), QStringLiteral("deleteWebsiteIconCache"), true);
    connect(icons, &QPushButton::clicked, model, &DebugSettingsViewModel::deleteWebsiteIconCache);
    QPushButton* sessions = button(tr("Invalidate Vault Session"), QStringLiteral("invalidateVaultSessions"), true);
    connect(sessions, &QPushButton::clicked, model, &DebugSettingsViewModel::invalidateVaultSessions);
    QPushButton* lockId = button(tr("Reset Local Lock Id"), QStringLiteral("resetLocalLockId"), true);
    connect(lockId, &QPushButton::clicked, model, &DebugSettingsViewModel::confirmResetLocalLockId);
    QPushButton* serials = button(tr("Delete cached serial number"), QStringLiteral("deleteSerialNumbers"), true);
    connect(serials, &QPushButton::clicked, model, &DebugSettingsViewModel::confirmDeleteSerialNumbers);
    QPushButton* cached = button(tr("Delete cached key data"), QStringLiteral("deleteCachedKeyData"), true);
    connect(cached, &QPushButton::clicked, model, &DebugSettingsViewModel::confirmDeleteCachedKeyData);
    QWidget* danger = stacked({ icons, sessions, valueRow(lockId, m_localLockId), valueRow(serials, m_serialNumbers),
        valueRow(cached, m_cachedKeyData) });

    QPushButton* redo = button(tr("Redo Migration"), QStringLiteral("redoMigration"), true);
    connect(redo, &QPushButton::clicked, model, &DebugSettingsViewModel::confirmRedoMigration);
    QPushButton* reset = button(tr("Reset"), QStringLiteral("resetAll"), true);
    connect(reset, &QPushButton::clicked, model, &DebugSettingsViewModel::confirmResetAll);

    auto* form = new QMForm(this);
    form->addSection(formSection(tr("User Prompt"), stacked({ resetPrompts })));
    form->addSection(formSection(tr("Logging"), logging));
    form->addSection(formSection(tr("Danger zone"), danger));
    form->addSection(formSection(tr("Migration"), stacked({ redo }),
        tr("Force redo migration from the old app. this action removes all users and reset local lock Id.")));
    form->addSection(formSection(
        tr("Reset"), stacked({ reset }), tr("Logout all users, reset all prompts and clear all cached data.")));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);

    connect(model, &DebugSettingsViewModel::showConfirmationDialogChanged, this, &DebugSettingsView::followDialog);
    connect(model, &DebugSettingsViewModel::isAlertShownChanged, this, &DebugSettingsView::followAlert);
    refreshRows();
}

QPushButton* DebugSettingsView::button(const QString& title, const QString& objectName, bool destructive)
{
    auto* pushButton = new QPushButton(title);
    pushButton->setObjectName(objectName);
    TertiaryButtonStyle::apply(pushButton, destructive ? ButtonRole::destructive : ButtonRole::none);
    return pushButton;
}

QMessageBox* DebugSettingsView::confirmationDialog() const
{
    return m_dialog;
}

QMessageBox* DebugSettingsView::alert() const
{
    return m_alert;
}

void DebugSettingsView::refreshRows()
{
    const DebugSettingsViewModel::Services& services = m_viewModel->services();
    const std::optional<LockId> lockId = services.localLockId->value();
    m_localLockId->setText(lockId ? lockId->uuidString().toLower() : QString());
    m_serialNumbers->setText(DebugSettingsViewModel::countText(services.serialNumberStore->count()));
    m_cachedKeyData->setText(DebugSettingsViewModel::countText(services.cachedKeyStore->count()));
}

void DebugSettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshRows();
}

void DebugSettingsView::followDialog(bool show)
{
    if (!show) {
        if (m_dialog) {
            m_dialog->close();
        }
        return;
    }
    delete m_dialog;
    m_dialog = new QMessageBox(this);
    m_dialog->setObjectName(QStringLiteral("confirmationDialog"));
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setText(m_viewModel->dialogMessage());
    QAbstractButton* confirm = m_dialog->addButton(m_viewModel->dialogButtonLabel(), QMessageBox::DestructiveRole);
    confirm->setObjectName(QStringLiteral("confirm"));
    // Every one of these resets throws data away: the confirming button reads as the dangerous choice.
    confirm->setStyleSheet(ButtonStyleSheet::primary(ButtonRole::destructive));
    QAbstractButton* cancel = m_dialog->addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(m_dialog, &QMessageBox::buttonClicked, this, [this, confirm](QAbstractButton* clicked) {
        m_viewModel->setShowConfirmationDialog(false);
        if (clicked == confirm) {
            m_viewModel->dialogAction()();
            m_appManager.startUserSessions();
            refreshRows();
        }
    });
    connect(m_dialog, &QDialog::finished, this, [this] { m_viewModel->setShowConfirmationDialog(false); });
    m_dialog->open();
}

void DebugSettingsView::followAlert(bool shown)
{
    if (!shown) {
        return;
    }
    delete m_alert;
    m_alert = new QMessageBox(this);
    m_alert->setObjectName(QStringLiteral("debugAlert"));
    m_alert->setWindowModality(Qt::WindowModal);
    m_alert->setText(m_viewModel->alertTitle());
    m_alert->setStandardButtons(QMessageBox::Ok);
    connect(m_alert, &QDialog::finished, this, [this] { m_viewModel->setIsAlertShown(false); });
    refreshRows();
    m_alert->open();
}

} // namespace quillmar
