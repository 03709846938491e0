#include <QTest>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Account/ConfirmTwoFactorPinViewModel.h"
#include "core/Account/User.h"
#include "core/Foundation/Pasteboard.h"
#include "core/Networking/NetworkingClient.h"
#include "core/PasswordEditing/ui/ConfirmPasswordView.h"
#include "core/PasswordEditing/ui/ConfirmTwoFactorPINView.h"
#include "core/PasswordEditing/ui/EditSecureVaultObjectFieldEditingView.h"
#include "core/PasswordEditing/ui/PasskeyRowView.h"
#include "core/PasswordScreens/ui/VaultObjectItemView.h"
#include "core/PasswordScreens/ui/VaultObjectRowView.h"
#include "core/PasswordScreens/ui/VaultObjectSecureFieldView.h"
#include "core/PasswordScreens/ui/VaultObjectURLView.h"
#include "core/PasswordScreens/ui/VaultObjectUsernameView.h"
#include "core/Vault/VaultObject.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"
#include "tests/support/AccessibleControls.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/ManualClock.h"

using namespace quillmar;

// Keyboard and screen-reader reach of the password prompts and the item views: every control that
// takes the keyboard focus has a spoken name (icon-only ones too), and Tab reaches each of them.
class TestAccessibleScreens : public QObject {
    Q_OBJECT

    platform::MemoryClipboard m_clipboard;
    test::ManualClock m_clock;

    static QStringList problems(QWidget& window) { return test::accessibilityProblems(window); }

private Q_SLOTS:
    // The check itself: an icon-only button without a name, and a control Tab skips, are reported.
    void checkFindsNamelessAndUnreachableControls()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* named = new QToolButton;
        named->setAccessibleName(QStringLiteral("Open website"));
        auto* nameless = new QToolButton;
        nameless->setObjectName(QStringLiteral("iconOnly"));
        nameless->setIcon(QIcon(QPixmap(16, 16)));
        layout->addWidget(named);
        layout->addWidget(nameless);
        QCOMPARE(problems(window), QStringList { QStringLiteral("QToolButton \"iconOnly\" has no name") });

        nameless->setAccessibleName(QStringLiteral("Show password"));
        // A text box that keeps Tab for itself strands the controls after it.
        auto* trap = new QPlainTextEdit;
        trap->setAccessibleName(QStringLiteral("Note"));
        auto* after = new QPushButton(QStringLiteral("Save"));
        after->setObjectName(QStringLiteral("after"));
        layout->addWidget(trap);
        layout->addWidget(after);
        QCOMPARE(problems(window), QStringList { QStringLiteral("QPushButton \"after\" is not reached by Tab") });
    }

    void confirmPasswordScreen()
    {
        test::FakeWebService service;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new ConfirmPasswordView(
            { QStringLiteral("Confirm Password"), QStringLiteral("Confirm"), std::nullopt, QStringLiteral("Continue"),
                ButtonRole::none },
            QStringLiteral("ann@example.com"), true, [](std::optional<LoginResponse>) -> QCoro::Task<> { co_return; },
            service.makeClient()));
        // The button is enabled once a password is typed.
        window.findChild<QLineEdit*>(QStringLiteral("vaultPasswordField"))->setText(QStringLiteral("x"));
        QCOMPARE(problems(window), QStringList());
    }

    void pinScreen()
    {
        const auto user
            = User::make(QStringLiteral("ann@example.com"), QStringLiteral("Ann"), UserId { QUuid::createUuid() }, {});
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new ConfirmTwoFactorPINView(new ConfirmTwoFactorPinViewModel(user, [](bool) {})));
        QCOMPARE(problems(window), QStringList());
    }

    void secretEditorsAndPasskeyRow()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new EditSecureVaultObjectFieldEditingView(
            EditSecureVaultObjectFieldEditingView::Password {}, QString(), QStringLiteral("pw"), false, {}));
        layout->addWidget(new EditSecureVaultObjectFieldEditingView(
            EditSecureVaultObjectFieldEditingView::Custom { QStringLiteral("PIN") }, QStringLiteral("PIN"),
            QStringLiteral("1"), true, {}));
        layout->addWidget(new PasskeyRowView(CredPasskey()));
        QCOMPARE(problems(window), QStringList());
    }

    void itemViewsAndRow()
    {
        Pasteboard pasteboard(m_clipboard, m_clock);
        const auto object
            = VaultObject::make(UserId { QUuid::createUuid() }, QStringLiteral("ann"), QStringLiteral("pw"));
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new VaultObjectRowView(object, WebsiteIconSources {}));
        layout->addWidget(new VaultObjectUsernameView(object, pasteboard));
        layout->addWidget(new VaultObjectItemView(QStringLiteral("title"), QStringLiteral("Bank"), pasteboard));
        layout->addWidget(new VaultObjectURLView(
            QStringLiteral("website"), QStringLiteral("https://example.com"), true, pasteboard, [](const QUrl&) {}));
        layout->addWidget(new VaultObjectSecureFieldView(
            VaultObjectSecureFieldView::Password {}, QStringLiteral("pw"), true,
            [](VaultObjectSecureFieldView::Action, std::function<void()>) {}, pasteboard));
        QCOMPARE(problems(window), QStringList());
    }
};

QTEST_MAIN(TestAccessibleScreens)
#include "TestAccessibleScreens.moc"
