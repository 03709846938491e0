#include "core/PasswordScreens/ui/ConfirmDiscardChangesButton.h"

#include <QMessageBox>

#include "core/DesignKit/ui/ButtonStyleSheet.h"
#include "core/PasswordScreens/EditingPasswordViewModelProtocol.h"

namespace quillmar {

ConfirmDiscardChangesButton::ConfirmDiscardChangesButton(
    EditingPasswordViewModelProtocol& viewModel, std::function<void()> dismiss, QWidget* parent)
    : QPushButton(QStringLiteral("Cancel"), parent)
    , m_viewModel(viewModel)
    , m_dismiss(std::move(dismiss))
{
    setObjectName(QStringLiteral("cancelButton"));
    // In a sheet, Return in a field must move on, not press Cancel.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &ConfirmDiscardChangesButton::cancel);
}

void ConfirmDiscardChangesButton::cancel()
{
    if (!m_viewModel.isChanged()) {
        if (m_dismiss) {
            m_dismiss();
        }
        return;
    }
    if (m_confirmation) {
        return;
    }
    m_confirmation = new QMessageBox(QMessageBox::Warning, QString(),
        QStringLiteral("You'll lose your changes to this item."), QMessageBox::NoButton, window());
    m_confirmation->setObjectName(QStringLiteral("discardChangesConfirmation"));
    m_confirmation->setAttribute(Qt::WA_DeleteOnClose);
    m_confirmation->setWindowModality(Qt::WindowModal);
    QPushButton* discard = m_confirmation->addButton(QStringLiteral("Discard Changes"), QMessageBox::DestructiveRole);
    discard->setObjectName(QStringLiteral("discardChangesButton"));
    // Discarding is the dangerous choice, and looks it.
    discard->setStyleSheet(ButtonStyleSheet::primary(ButtonRole::destructive));
    QPushButton* keep = m_confirmation->addButton(QStringLiteral("Keep Editing"), QMessageBox::RejectRole);
    keep->setObjectName(QStringLiteral("keepEditingButton"));
    m_confirmation->setDefaultButton(keep);
    m_confirmation->setEscapeButton(keep);
    const QPointer<ConfirmDiscardChangesButton> self(this);
    connect(discard, &QPushButton::clicked, this, [self] {
        // Closing the form may delete this button: leave nothing to run after it.
        if (self && self->m_dismiss) {
            QMetaObject::invokeMethod(
                self,
                [self] {
                    if (self) {
                        self->m_dismiss();
                    }
                },
                Qt::QueuedConnection);
        }
    });
    m_confirmation->open();
}

} // namespace quillmar
