#include "core/PasswordScreens/ui/AddPasswordView.h"

#include <QPointer>
#include <QVBoxLayout>

#include "base/QMLogger.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ui/BackgroundView.h"
#include "core/DesignKit/ui/ToolbarLoadingButton.h"
#include "core/Foundation/DetachedTask.h"
#include "core/PasswordScreens/AddPasswordViewModel.h"
#include "core/PasswordScreens/EditingPasswordError.h"
#include "core/PasswordScreens/ui/ConfirmDiscardChangesButton.h"
#include "core/PasswordScreens/ui/ItemFormHeader.h"
#include "core/PasswordScreens/ui/PasswordEditingComponentView.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

namespace {

QCoro::Task<> addPassword(QPointer<AddPasswordView> view, QPointer<AddPasswordViewModel> model, AppContext context,
    std::function<void(std::shared_ptr<VaultObject>)> passwordAdded)
{
    try {
        auto saving = model->save(context);
        const AddPasswordViewModel::Objects created = co_await saving;
        if (!created.isEmpty() && passwordAdded) {
            passwordAdded(created.first());
        }
        if (view && context.isMain()) {
            Q_EMIT view->dismissRequested();
        }
    } catch (const EditingPasswordError& error) {
        // Save is off while the form does not validate: only a race gets here.
        if (error.code() != EditingPasswordError::Code::validationError) {
            BannerView::showError(std::nullopt, error);
        }
    } catch (const std::exception& error) {
        BannerView::showError(std::nullopt, error);
    }
}

} // namespace

AddPasswordView::AddPasswordView(std::shared_ptr<User> user, const std::optional<QStringList>& domains,
    AppContext context, PasswordFormServices services, std::function<void(std::shared_ptr<VaultObject>)> passwordAdded,
    QWidget* parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_passwordAdded(std::move(passwordAdded))
    , m_model(new AddPasswordViewModel(user, domains, services.eventClient, this))
{
    setObjectName(QStringLiteral("addPassword"));
    setAccessibleName(QStringLiteral("Add Password"));
    setWindowTitle(QStringLiteral("Add Password"));
    m_cancel = new ConfirmDiscardChangesButton(*m_model, [this] { Q_EMIT dismissRequested(); });
    m_save = new ToolbarLoadingButton(
        m_context.isMain() ? QStringLiteral("Save") : QStringLiteral("Save & Autofill"), [this] { save(); });
    m_save->setObjectName(QStringLiteral("saveButton"));
    // The sheet's action: Return in a one-line field of the form saves, as the button is drawn to say.
    m_save->setDefault(true);
    m_form = new PasswordEditingComponentView(std::move(user), *m_model, std::move(services));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ItemFormHeader(m_cancel, QStringLiteral("Add Password"), m_save, this));
    // The form sits on the app background, under the sheet's own bar.
    layout->addWidget(new BackgroundView(m_form, false, this), 1);
    connect(m_model, &AddPasswordViewModel::componentChanged, this, &AddPasswordView::refresh);
    connect(m_model, &AddPasswordViewModel::stateChanged, this, &AddPasswordView::refresh);
    refresh();
}

void AddPasswordView::save()
{
    if (m_model->state().isLoading() || !m_model->component().validate()) {
        return;
    }
    runDetached(addPassword(QPointer(this), QPointer(m_model), m_context, m_passwordAdded), QMLogger::vault(),
        QStringLiteral("adding an item"));
}

void AddPasswordView::refresh()
{
    const bool loading = m_model->state().isLoading();
    m_save->setLoading(loading);
    m_save->setEnabled(!loading && m_model->component().validate());
    m_cancel->setEnabled(!loading);
    m_form->setEnabled(!loading);
}

} // namespace quillmar
