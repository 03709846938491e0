#include "app/KeysScreens/ui/SetKeyNameView.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/KeysScreens/SetKeyNameViewModel.h"
#include "core/Account/User.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/BackgroundView.h"
#include "core/DesignKit/ui/InputFieldContainer.h"
#include "core/DesignKit/ui/LoadingButton.h"
#include "core/DesignKit/ui/PasswordField.h"

namespace quillmar {

SetKeyNameView::SetKeyNameView(SetKeyNameViewModel* viewModel, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    m_viewModel->setParent(this);
    setObjectName(QStringLiteral("setKeyNameView"));
    setWindowTitle(QStringLiteral("Rename Key"));

    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    connect(m_cancel, &QPushButton::clicked, this, &SetKeyNameView::dismissRequested);
    // The sheet's own bar: its title in the middle, "Cancel" at the leading end.
    auto* toolbar = new QGridLayout;
    auto* title = new QLabel(windowTitle());
    title->setObjectName(QStringLiteral("navigationTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(fontFor(FontStyle::bold, font()));
    toolbar->addWidget(title, 0, 0, Qt::AlignCenter);
    toolbar->addWidget(m_cancel, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);

    m_name = new QLineEdit(m_viewModel->name());
    m_name->setObjectName(QStringLiteral("keyNameField"));
    m_name->setPlaceholderText(QStringLiteral("My Quillmar"));
    m_name->setAccessibleName(QStringLiteral("Key name"));
    connect(m_name, &QLineEdit::textEdited, m_viewModel, &SetKeyNameViewModel::setName);
    auto* nameContainer = new InputFieldContainer(QStringLiteral("Key name"), std::nullopt, m_name);

    m_password = new PasswordField(QStringLiteral("Password"));
    m_password->setObjectName(QStringLiteral("keyPasswordField"));
    const QString passwordLabel = QStringLiteral("Password for ") + m_viewModel->user()->email();
    m_password->setAccessibleName(passwordLabel);
    connect(m_password, &QLineEdit::textEdited, m_viewModel, &SetKeyNameViewModel::setPassword);
    connect(m_password, &QLineEdit::returnPressed, this, &SetKeyNameView::rename);
    m_passwordContainer = new InputFieldContainer(passwordLabel, QStringLiteral("Invalid password"), m_password);
    connect(m_viewModel, &SetKeyNameViewModel::invalidPasswordChanged, this,
        [this] { m_passwordContainer->setShowError(m_viewModel->invalidPassword()); });

    m_rename = LoadingButton::primary(QStringLiteral("Rename"), ButtonRole::cancel, [this] { rename(); });
    m_rename->setObjectName(QStringLiteral("renameButton"));
    m_rename->setAccessibleName(QStringLiteral("Rename"));
    connect(m_viewModel, &SetKeyNameViewModel::isLoadingChanged, this,
        [this] { m_rename->setLoading(m_viewModel->isLoading()); });

    auto* stack = new QVBoxLayout;
    stack->setSpacing(int(Spacing::small));
    stack->addStretch(1);
    stack->addWidget(nameContainer);
    stack->addWidget(m_passwordContainer);
    stack->addWidget(m_rename);
    stack->addStretch(1);
    // The sheet's bar and form lie on the application's background.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 12, 20, 20);
    layout->addLayout(toolbar);
    layout->addLayout(stack, 1);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new BackgroundView(content, false, this));
    setTabOrder(m_name, m_password);
    setTabOrder(m_password, m_rename);
    setTabOrder(m_rename, m_cancel);
    setFocusProxy(m_name);
}

void SetKeyNameView::rename()
{
    runRename();
}

QCoro::Task<> SetKeyNameView::runRename()
{
    const QPointer<SetKeyNameView> self(this);
    // The model belongs to this sheet; the running rename keeps going if the sheet closes meanwhile.
    const QPointer<SetKeyNameViewModel> model(m_viewModel);
    try {
        auto renaming = model->setKeyName();
        const bool renamed = co_await renaming;
        if (renamed && self) {
            Q_EMIT self->dismissRequested();
        }
    } catch (...) {
        BannerView::showError(std::nullopt, std::current_exception());
    }
}

} // namespace quillmar
