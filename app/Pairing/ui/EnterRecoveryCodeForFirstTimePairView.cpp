#include "app/Pairing/ui/EnterRecoveryCodeForFirstTimePairView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Pairing/EnterRecoveryCodeForFirstTimePairViewModel.h"
#include "app/Onboarding/Flow/ui/OnboardingViewModifier.h"
#include "app/Onboarding/Flow/ui/RecoveryCodeField.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/DesignKit/ui/SubHeadline.h"
#include "core/DesignKit/ui/TertiaryButtonStyle.h"
#include "core/Foundation/WebLinks.h"
#include "platform/UrlOpener/UrlOpener.h"

namespace quillmar {

EnterRecoveryCodeForFirstTimePairView::EnterRecoveryCodeForFirstTimePairView(LoginResponse login,
    std::shared_ptr<RecoveryWebClient> recoveryWeb, std::shared_ptr<platform::UrlOpener> urlOpener, Callback callback,
    QWidget* parent)
    : QWidget(parent)
    , m_viewModel(new EnterRecoveryCodeForFirstTimePairViewModel(std::move(login), std::move(recoveryWeb), this))
    , m_urlOpener(std::move(urlOpener))
    , m_callback(std::move(callback))
{
    setObjectName(QStringLiteral("enterRecoveryCodeForFirstTimePairView"));
    setWindowTitle(tr("Enter Recovery Code"));

    // A sheet has no navigation header: its title and "Close" stand in its own bar.
    auto* toolbar = new QHBoxLayout;
    const int inset = int(Spacing::small);
    toolbar->setContentsMargins(inset, inset, inset, 0);
    auto* title = new QLabel(windowTitle(), this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    title->setFont(fontFor(FontStyle::headline, title->font()));
    toolbar->addWidget(title);
    toolbar->addStretch();
    m_close = new QPushButton(tr("Close"), this);
    m_close->setObjectName(QStringLiteral("close"));
    TertiaryButtonStyle::apply(m_close);
    toolbar->addWidget(m_close);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setSpacing(int(Spacing::standard));
    column->addStretch();
    auto* prompt = new SubHeadline(tr("Go back and pair your primary key first, or enter recovery code for \"%1\" to "
                                      "continue.")
                                       .arg(m_viewModel->login().email),
        body);
    prompt->setObjectName(QStringLiteral("recoveryPrompt"));
    prompt->setTextFormat(Qt::PlainText);
    column->addWidget(prompt);
    m_field = new RecoveryCodeField([this] { confirm(); }, body);
    column->addWidget(m_field);
    column->addStretch();
    m_why = new QPushButton(tr("Why am I getting this message?"), body);
    m_why->setObjectName(QStringLiteral("whyThisMessage"));
    TertiaryButtonStyle::apply(m_why);
    column->addWidget(m_why, 0, Qt::AlignHCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(toolbar);
    layout->addWidget(new OnboardingViewModifier(windowTitle(), body, this), 1);

    connect(m_field, &RecoveryCodeField::recoveryCodeEdited, m_viewModel,
        &EnterRecoveryCodeForFirstTimePairViewModel::setRecoveryCodeString);
    connect(m_viewModel, &EnterRecoveryCodeForFirstTimePairViewModel::stateChanged, this,
        &EnterRecoveryCodeForFirstTimePairView::followState);
    connect(m_close, &QPushButton::clicked, this, &EnterRecoveryCodeForFirstTimePairView::dismiss);
    connect(m_why, &QPushButton::clicked, this, [this] {
        if (m_urlOpener) {
            BannerView::openAddress(*m_urlOpener, WebLinks::primaryKeyRequired());
        }
    });
}

void EnterRecoveryCodeForFirstTimePairView::confirm()
{
    // The callback may close the sheet and so delete this view before the model is done with it.
    QPointer<EnterRecoveryCodeForFirstTimePairView> self(this);
    m_viewModel->confirm([self](const DecryptedVaultKey& vaultKey) {
        if (self && self->m_callback) {
            self->m_callback(vaultKey);
        }
    });
}

void EnterRecoveryCodeForFirstTimePairView::followState()
{
    using State = EnterRecoveryCodeForFirstTimePairViewModel::State;
    m_field->setLoading(m_viewModel->state() == State::loading);
    m_field->setShowError(m_viewModel->state() == State::invalidCode);
}

void EnterRecoveryCodeForFirstTimePairView::dismiss()
{
    if (auto* sheet = qobject_cast<SheetHost*>(window())) {
        sheet->dismiss();
    } else {
        close();
    }
}

} // namespace quillmar
