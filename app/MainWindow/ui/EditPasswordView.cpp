#include "app/MainWindow/ui/EditPasswordView.h"

#include <QPointer>
#include <QVBoxLayout>

#include "app/MainWindow/EditPasswordViewModel.h"
#include "core/DesignKit/ui/BackgroundView.h"
#include "core/DesignKit/ui/ToolbarLoadingButton.h"
#include "core/PasswordScreens/ui/ConfirmDiscardChangesButton.h"
#include "core/PasswordScreens/ui/ItemFormHeader.h"
#include "core/PasswordScreens/ui/PasswordEditingComponentView.h"

namespace quillmar {

EditPasswordView::EditPasswordView(std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject,
    PasswordFormServices services, QWidget* parent)
    : QWidget(parent)
    , m_model(new EditPasswordViewModel(user, std::move(vaultObject), services.eventClient, this))
{
    setObjectName(QStringLiteral("editPassword"));
    setAccessibleName(QStringLiteral("Edit Password"));
    setWindowTitle(QStringLiteral("Edit Password"));
    m_cancel = new ConfirmDiscardChangesButton(*m_model, [this] { Q_EMIT dismissRequested(); });
    const QPointer<EditPasswordView> self(this);
    m_save = new ToolbarLoadingButton(QStringLiteral("Save"), [this, self] {
        if (m_model->isLoading()) {
            return;
        }
        m_model->save([self] {
            if (self) {
                Q_EMIT self->dismissRequested();
            }
        });
    });
    m_save->setObjectName(QStringLiteral("saveButton"));
    // The sheet's action: Return in a one-line field of the form saves, as the button is drawn to say.
    m_save->setDefault(true);
    m_form = new PasswordEditingComponentView(std::move(user), *m_model, std::move(services));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ItemFormHeader(m_cancel, QStringLiteral("Edit Password"), m_save, this));
    // The form sits on the app background, under the sheet's own bar.
    layout->addWidget(new BackgroundView(m_form, false, this), 1);
    connect(m_model, &EditPasswordViewModel::componentChanged, this, &EditPasswordView::refresh);
    connect(m_model, &EditPasswordViewModel::isLoadingChanged, this, &EditPasswordView::refresh);
    refresh();
}

void EditPasswordView::refresh()
{
    const bool loading = m_model->isLoading();
    m_save->setLoading(loading);
    m_save->setEnabled(!loading && !m_model->isSaveDisabled());
    m_cancel->setEnabled(!loading);
    m_form->setEnabled(!loading);
}

} // namespace quillmar
