#include "app/Settings/ui/TwoFactorPINSetupView.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "app/Onboarding/TwoFactorPINSetupViewModel.h"
#include "core/Account/User.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/LoadingButton.h"
#include "core/DesignKit/ui/SubHeadline.h"
#include "core/Foundation/Clock.h"
#include "core/PasswordEditing/ui/PINViewContainer.h"
#include "core/PasswordEditing/ui/VaultPasswordView.h"

namespace quillmar {

namespace {

QCoro::Task<> runSubmit(
    QPointer<TwoFactorPINSetupView> view, std::shared_ptr<TwoFactorPINSetupViewModel> model, Clock& clock)
{
    bool stored = false;
    try {
        auto setting = model->setPIN();
        stored = co_await setting;
    } catch (const std::exception& error) {
        BannerView::showError(std::nullopt, error);
        co_return;
    }
    // The model's work is done: a page already closed frees it now, not after the pause below.
    model.reset();
    if (!stored) {
        co_return;
    }
    BannerView::showSuccess(QObject::tr("New PIN is Set"), QString());
    // A page already closed has nothing left to dismiss.
    if (!view) {
        co_return;
    }
    auto waiting = clock.sleep(std::chrono::seconds(1));
    co_await waiting;
    if (view) {
        Q_EMIT view->dismissRequested();
    }
}

} // namespace

TwoFactorPINSetupView::TwoFactorPINSetupView(
    std::shared_ptr<TwoFactorPINSetupViewModel> viewModel, Clock& clock, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(std::move(viewModel))
    , m_clock(clock)
{
    setObjectName(QStringLiteral("twoFactorPINSetup"));
    setWindowTitle(tr("Two Factor PIN Setup"));
    const bool isEnabled = m_viewModel->isEnabled();
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(int(Spacing::small));
    layout->addStretch();
    auto* instruction = new SubHeadline(isEnabled ? tr("Enter 4 digit below to change two factor PIN")
                                                  : tr("Enter 4 digit below to set up two factor PIN"));
    instruction->setObjectName(QStringLiteral("instruction"));
    instruction->setAlignment(Qt::AlignCenter);
    layout->addWidget(instruction);
    auto* grid = new QGridLayout();
    int row = 0;
    const auto addRow = [&](const QString& title, PINViewContainer* box) {
        grid->addWidget(new QLabel(title + u':'), row, 0, Qt::AlignRight);
        grid->addWidget(box, row, 1);
        ++row;
    };
    if (isEnabled) {
        m_current = pinRow(QStringLiteral("currentPin"), &TwoFactorPINSetupViewModel::currentPin, Field::newPin);
        addRow(tr("Current PIN"), m_current);
    }
    m_new = pinRow(QStringLiteral("newPin"), &TwoFactorPINSetupViewModel::newPin, Field::confirmPin);
    addRow(tr("New PIN"), m_new);
    m_confirm = pinRow(QStringLiteral("confirmPin"), &TwoFactorPINSetupViewModel::confirmPin, Field::password);
    addRow(tr("Confirm PIN"), m_confirm);
    // The grid is as wide as its titles and boxes, centred like the rest of the stack.
    layout->addLayout(grid);
    layout->setAlignment(grid, Qt::AlignHCenter);
    m_error = new QLabel();
    m_error->setObjectName(QStringLiteral("pinError"));
    // The design's red, which reads on the window; the pure one does not.
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, colorOf(ColorName::red));
    m_error->setPalette(red);
    layout->addWidget(m_error, 0, Qt::AlignHCenter);
    m_password = VaultPasswordView::forEmail(m_viewModel->user()->email(), [this] { submit(); });
    connect(m_password, &VaultPasswordView::passwordChanged, this,
        [this](const QString& text) { m_viewModel->password = text; });
    layout->addWidget(m_password);
    m_button = LoadingButton::primary(
        isEnabled ? tr("Update PIN") : tr("Set PIN"), ButtonRole::cancel, [this] { submit(); });
    m_button->setObjectName(QStringLiteral("setPin"));
    // Return in the sheet submits, rather than reaching the sheet's first button (back).
    m_button->setDefault(true);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(m_viewModel.get(), &TwoFactorPINSetupViewModel::changed, this, &TwoFactorPINSetupView::refresh);
    refresh();
}

PINViewContainer* TwoFactorPINSetupView::pinRow(
    const QString& objectName, QString TwoFactorPINSetupViewModel::*text, Field next)
{
    auto* field = new QLineEdit();
    field->setEchoMode(QLineEdit::Password);
    auto* box = new PINViewContainer(
        4, [this, next] { focus(next); }, field);
    box->setObjectName(objectName);
    connect(field, &QLineEdit::textChanged, this, [this, box, text] { (*m_viewModel).*text = box->pin(); });
    return box;
}

void TwoFactorPINSetupView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    focus(m_viewModel->isEnabled() ? Field::currentPin : Field::newPin);
}

void TwoFactorPINSetupView::focus(Field field)
{
    switch (field) {
    case Field::currentPin:
        if (m_current) {
            m_current->content()->setFocus();
        }
        break;
    case Field::newPin:
        m_new->content()->setFocus();
        break;
    case Field::confirmPin:
        m_confirm->content()->setFocus();
        break;
    case Field::password:
        m_password->setFocus();
        break;
    }
}

void TwoFactorPINSetupView::submit()
{
    if (m_viewModel->isLoading()) {
        return;
    }
    runSubmit(this, m_viewModel, m_clock);
}

void TwoFactorPINSetupView::refresh()
{
    // The message keeps its place while hidden.
    m_error->setText(m_viewModel->invalidPIN() ? m_viewModel->invalidPINMessage() : QStringLiteral(" "));
    m_password->setShowError(m_viewModel->invalidPassword());
    m_button->setLoading(m_viewModel->isLoading());
    for (QWidget* input : findChildren<PINViewContainer*>()) {
        input->setEnabled(!m_viewModel->isLoading());
    }
    m_password->setEnabled(!m_viewModel->isLoading());
}

} // namespace quillmar
