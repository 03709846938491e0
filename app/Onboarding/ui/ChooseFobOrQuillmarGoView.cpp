#include "app/Onboarding/ui/ChooseFobOrQuillmarGoView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Onboarding/Flow/ui/OnboardingViewModifier.h"
#include "app/Shell/AppManager.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/CornerRadius.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/Headline.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/DesignKit/ui/LoadingButton.h"
#include "core/DesignKit/ui/TertiaryButtonStyle.h"
#include "core/Foundation/DetachedTask.h"

namespace quillmar {

namespace choosekeytypeview {

QLabel* symbolLabel(const QString& name, int side, QWidget* parent, ColorName tint = ColorName::primary)
{
    auto* label = new QLabel(parent);
    label->setPixmap(IconRegistry::symbol(name, QSize(side, side), colorOf(tint), parent->devicePixelRatioF()));
    label->setFixedSize(side, side);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The phone-key choice's label: its name, a phone reaching a computer, and what it does, with a
// chevron at the trailing edge, on the dark container.
QPushButton* quillmarGoButton(QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QStringLiteral("chooseQuillmarGo"));
    button->setAccessibleName(QObject::tr("Quillmar Go"));
    button->setAccessibleDescription(QObject::tr("Setup your phone as a key for your computer"));
    auto* row = new QHBoxLayout(button);
    const int inset = int(Spacing::standard);
    row->setContentsMargins(inset, inset, inset, inset);
    auto* column = new QVBoxLayout;
    column->setSpacing(int(Spacing::standard));
    // The button's style sheet reaches its labels too, so their colours are set the same way.
    auto* name = new QLabel(QObject::tr("Quillmar Go"), button);
    name->setStyleSheet(QStringLiteral("color: %1;").arg(colorOf(ColorName::accentColor).name()));
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    auto* symbols = new QHBoxLayout;
    symbols->addStretch();
    symbols->addWidget(symbolLabel(QStringLiteral("iphone.radiowaves.left.and.right"), 64, button));
    symbols->addSpacing(20);
    auto* arrow = symbolLabel(QStringLiteral("arrowshape.right"), 32, button);
    arrow->setObjectName(QStringLiteral("arrow"));
    symbols->addWidget(arrow);
    symbols->addSpacing(20);
    symbols->addWidget(symbolLabel(QStringLiteral("lock.open.desktopcomputer"), 64, button));
    symbols->addStretch();
    column->addLayout(symbols);
    auto* what = new QLabel(QObject::tr("Setup your phone as a key for your computer"), button);
    what->setFont(fontFor(FontStyle::footnote, what->font()));
    what->setStyleSheet(QStringLiteral("color: %1;").arg(colorOf(ColorName::primary).name()));
    what->setAlignment(Qt::AlignCenter);
    column->addWidget(what);
    row->addLayout(column, 1);
    auto* chevron = symbolLabel(QStringLiteral("chevron.right"), 14, button, ColorName::secondary);
    chevron->setObjectName(QStringLiteral("chevron"));
    row->addWidget(chevron);
    for (QLabel* label : button->findChildren<QLabel*>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    button->setStyleSheet(
        QStringLiteral("QPushButton#chooseQuillmarGo { background: %1; border: none; border-radius: %2px; }")
            .arg(colorOf(ColorName::mattBlackContainerColor).name(QColor::HexArgb))
            .arg(int(CornerRadius::standard)));
    button->setMinimumHeight(column->sizeHint().height() + 2 * inset);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace choosekeytypeview

ChooseFobOrQuillmarGoView::ChooseFobOrQuillmarGoView(LoginResponse login, OnboardingNavigationViewModel& navigation,
    ChooseKeyTypeModel::KeylessSetUp continueWithoutKey, std::shared_ptr<UserStore> userStore, AppManager* appManager,
    QWidget* parent)
    : QWidget(parent)
    , m_appManager(appManager)
    , m_viewModel(new ChooseKeyTypeModel(login, navigation, std::move(continueWithoutKey), std::move(userStore), this))
{
    setObjectName(QStringLiteral("chooseKeyTypeView"));
    setWindowTitle(tr("Choose Your Quillmar"));
    m_page = new QWidget;
    auto* column = new QVBoxLayout(m_page);
    column->setSpacing(int(Spacing::standard));
    column->addStretch();
    column->addWidget(new Headline(tr("Select the key you want to set up"), m_page));
    m_quillmarGo = choosekeytypeview::quillmarGoButton(m_page);
    column->addWidget(m_quillmarGo);
    column->addStretch();
    m_fob = new QPushButton(tr("Setup with an Quillmar fob "), m_page);
    m_fob->setObjectName(QStringLiteral("chooseFob"));
    m_fob->setAccessibleName(tr("Setup with an Quillmar fob"));
    m_fob->setLayoutDirection(Qt::RightToLeft); // the chevron after the text
    TertiaryButtonStyle::apply(m_fob);
    refreshFobChevron();
    column->addWidget(m_fob, 0, Qt::AlignHCenter);
    m_keyless = LoadingButton::tertiary(
        tr("Use App without Quillmar Go or Fob"),
        [this] { runDetached(m_viewModel->useWithoutKey(), QMLogger::generic(), QStringLiteral("Keyless set-up")); },
        m_page);
    m_keyless->setObjectName(QStringLiteral("chooseKeyless"));
    // Each choice answers Return once the keyboard is on it, as Space does, also where the onboarding
    // is no dialog (the main window at first start).
    for (QPushButton* choice : { m_quillmarGo, m_fob, static_cast<QPushButton*>(m_keyless) }) {
        choice->setAutoDefault(true);
    }
    m_keyless->setAccessibleName(tr("Use App without Quillmar Go or Fob"));
    QSizePolicy keepRoom = m_keyless->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_keyless->setSizePolicy(keepRoom);
    column->addWidget(m_keyless, 0, Qt::AlignHCenter);
    column->addSpacing(int(Spacing::standard));
    auto* account = new QLabel(tr("Logged in as ") + login.email, m_page);
    account->setObjectName(QStringLiteral("loggedInAs"));
    account->setTextFormat(Qt::PlainText);
    account->setAlignment(Qt::AlignCenter);
    column->addWidget(account);
    column->addSpacing(int(Spacing::standard));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OnboardingViewModifier(windowTitle(), m_page, this));

    connect(m_quillmarGo, &QPushButton::clicked, m_viewModel, &ChooseKeyTypeModel::chooseQuillmarGo);
    connect(m_fob, &QPushButton::clicked, m_viewModel, &ChooseKeyTypeModel::chooseFob);
    connect(m_viewModel, &ChooseKeyTypeModel::isPairingWithoutLockChanged, this, &ChooseFobOrQuillmarGoView::refresh);
    connect(m_viewModel, &ChooseKeyTypeModel::signInCompleted, this, [this](const std::shared_ptr<User>& user) {
        if (m_appManager)
            m_appManager->completeSignIn(user);
    });
    connect(m_viewModel, &ChooseKeyTypeModel::alreadySignedIn, this, [this] {
        if (!m_appManager)
            return;
        m_appManager->startBluetoothManagers();
        m_appManager->setShowOnboarding(false);
    });
    refresh();
}

ChooseFobOrQuillmarGoView::~ChooseFobOrQuillmarGoView() = default;

void ChooseFobOrQuillmarGoView::refresh()
{
    const bool pairing = m_viewModel->isPairingWithoutLock();
    // The disabled page hands the keyboard on to the bar's back button; a set-up that ends with the
    // page still here gives it back to the choice, so Space does not then leave the page.
    if (pairing && m_keyless->hasFocus())
        m_keylessHadKeyboard = true;
    m_page->setEnabled(!pairing);
    refreshFobChevron();
    m_keyless->setLoading(pairing);
    if (!pairing && m_keylessHadKeyboard) {
        m_keylessHadKeyboard = false;
        if (m_keyless->isVisible())
            m_keyless->setFocus(Qt::OtherFocusReason);
    }
    // Read from the store each time: an account already on this computer has no keyless choice.
    m_keyless->setVisible(!m_viewModel->isAccountOnThisComputer());
}

// The fob choice's chevron is part of its label: drawn in the label's colour, which greys out with
// the window's activation and with the page's disabling.
void ChooseFobOrQuillmarGoView::refreshFobChevron()
{
    const QPalette::ColorGroup group = !m_fob->isEnabled() ? QPalette::Disabled
        : isActiveWindow()                                 ? QPalette::Active
                                                           : QPalette::Inactive;
    m_fob->setIcon(QIcon(IconRegistry::symbol(QStringLiteral("chevron.right"), QSize(12, 12),
        m_fob->palette().color(group, QPalette::ButtonText), devicePixelRatioF())));
}

bool ChooseFobOrQuillmarGoView::event(QEvent* event)
{
    // The window's (de)activation reaches every widget in it.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
        refreshFobChevron();
    }
    return QWidget::event(event);
}

void ChooseFobOrQuillmarGoView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}

} // namespace quillmar
