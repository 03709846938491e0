#include <QSignalSpy>
#include <QTest>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/InputFieldContainer.h"
#include "core/DesignKit/ui/LoadingButton.h"
#include "core/DesignKit/ui/PasswordField.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Networking/NetworkingClient.h"
#include "core/DesignKit/ui/BackgroundView.h"
#include "core/DesignKit/ui/Headline.h"
#include "core/PasswordEditing/ConfirmPasswordViewModel.h"
#include "core/PasswordEditing/ui/ConfirmPasswordView.h"
#include "core/PasswordEditing/ui/EditSecureVaultObjectFieldEditingView.h"
#include "core/PasswordEditing/ui/PasskeyRowView.h"
#include "core/PasswordEditing/ui/VaultPasswordView.h"
#include "core/PasswordGenerator/ui/PasswordGeneratorView.h"
#include "platform/Settings/SettingsSuites.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/FakeWebService.h"

using namespace quillmar;
using test::FakeWebService;
using Response = FakeWebService::Response;

namespace {

const QString LoginPath = QStringLiteral("/api/login");
const QString UserText = QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");

Response accepted()
{
    return Response::json(QJsonObject { { "status", 0 }, { "email", "ann@example.com" }, { "name", "Ann" },
        { "userId", UserText }, { "loginId", UserText } });
}

// Lets a test hold the presenter's action open until it says so.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

struct BannerLog {
    BannerLog()
        : token(NotificationCenter::defaultCenter().observe(
            BannerKeys::ShowBanner.toString(), &context, [this](const Notification& note) {
                banners.append(note.userInfo.value(BannerKeys::DataKey.toString()).value<BannerData>().detail);
            }))
    {
    }
    QObject context;
    QStringList banners;
    ObservationToken token;
};

} // namespace

// The account-password screen against the fake web service's login, the secure field editor and the
// passkey row.
class TestPasswordEntryScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_service;
    // What the presenter's action was handed, one entry per call: the login's e-mail, or "none".
    QStringList m_actions;
    Gate m_gate;
    bool m_holdAction = false;
    bool m_failAction = false;

    ConfirmPasswordView::Action recordingAction()
    {
        return [this](std::optional<LoginResponse> login) -> QCoro::Task<> {
            m_actions.append(login ? login->email : QStringLiteral("none"));
            if (m_holdAction) {
                co_await qCoro(&m_gate, &Gate::opened);
            }
            if (m_failAction) {
                throw std::runtime_error("the vault could not be opened");
            }
        };
    }

    // The screen inside a dialog, as a sheet shows it.
    struct Sheet {
        QDialog dialog;
        ConfirmPasswordView* view;
        Sheet(ConfirmPasswordView::Action action, std::shared_ptr<NetworkingClient> client, bool showToolbar = true)
        {
            view = new ConfirmPasswordView({ QStringLiteral("Confirm Password"), QStringLiteral("Confirm"),
                                               QStringLiteral("Quillmar needs to confirm your password"),
                                               QStringLiteral("Continue"), ButtonRole::none },
                QStringLiteral("ann@example.com"), showToolbar, std::move(action), std::move(client));
            auto* layout = new QVBoxLayout(&dialog);
            layout->addWidget(view);
            dialog.show();
        }
        QLineEdit* field() const { return view->findChild<QLineEdit*>(QStringLiteral("vaultPasswordField")); }
        LoadingButton* button() const { return view->findChild<LoadingButton*>(QStringLiteral("confirmButton")); }
        QPushButton* cancel() const { return view->findChild<QPushButton*>(QStringLiteral("cancelButton")); }
        bool errorShown() const { return view->findChild<InputFieldContainer*>()->showsError(); }
    };

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<FakeWebService>();
        m_actions.clear();
        m_holdAction = false;
        m_failAction = false;
    }

    void answersOfTheCheck_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("errorLine");
        QTest::addColumn<QStringList>("banners");
        QTest::newRow("right password") << accepted().body << QStringList { "ann@example.com" } << false
                                        << QStringList();
        QTest::newRow("wrong password") << QByteArray(R"({"status":-22})") << QStringList() << true << QStringList();
        QTest::newRow("unknown address: action without answer")
            << QByteArray(R"({"status":-21})") << QStringList { "none" } << false << QStringList();
        QTest::newRow("other failure: banner only")
            << QByteArray(R"({"status":-25})") << QStringList() << false << QStringList { "Unconfirmed Email" };
    }
    void answersOfTheCheck()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, actions);
        QFETCH(bool, errorLine);
        QFETCH(QStringList, banners);
        m_service->on("POST", LoginPath, Response::raw(200, answer));
        BannerLog log;
        Sheet sheet(recordingAction(), m_service->makeClient());

        QVERIFY(!sheet.button()->isEnabled());
        QTest::keyClicks(sheet.field(), QStringLiteral("s3cret"));
        QVERIFY(sheet.button()->isEnabled());
        QTest::keyClick(sheet.field(), Qt::Key_Return);
        QVERIFY(sheet.view->isLoading());
        QTRY_VERIFY(!sheet.view->isLoading());

        QCOMPARE(m_actions, actions);
        QCOMPARE(sheet.errorShown(), errorLine);
        QTRY_COMPARE(log.banners, banners);
        // The screen never closes itself, and a wrong password stays for correcting.
        QVERIFY(sheet.dialog.isVisible());
        QCOMPARE(sheet.field()->text(), QStringLiteral("s3cret"));
        QCOMPARE(
            m_service->requestsTo(LoginPath).first().json().value("password").toString(), QStringLiteral("s3cret"));
    }

    void whileTheActionRunsNothingElseStarts()
    {
        m_service->on("POST", LoginPath, accepted());
        m_holdAction = true;
        Sheet sheet(recordingAction(), m_service->makeClient());
        QTest::keyClicks(sheet.field(), QStringLiteral("s3cret"));
        QTest::mouseClick(sheet.button(), Qt::LeftButton);
        QTRY_COMPARE(m_actions.size(), 1);

        QVERIFY(sheet.view->isLoading());
        QVERIFY(sheet.button()->isLoading());
        QVERIFY(!sheet.cancel()->isEnabled());
        // A second submission, Esc and closing are all refused while it runs.
        QTest::keyClick(sheet.field(), Qt::Key_Return);
        sheet.view->submit();
        QTest::keyClick(&sheet.dialog, Qt::Key_Escape);
        sheet.dialog.close();
        QVERIFY(sheet.dialog.isVisible());
        QCOMPARE(m_service->requestsTo(LoginPath).size(), 1);

        Q_EMIT m_gate.opened();
        QTRY_VERIFY(!sheet.view->isLoading());
        QCOMPARE(m_actions.size(), 1);
        QVERIFY(sheet.cancel()->isEnabled());
        QTest::keyClick(&sheet.dialog, Qt::Key_Escape);
        QVERIFY(!sheet.dialog.isVisible());
    }

    void failingActionIsABanner()
    {
        m_service->on("POST", LoginPath, accepted());
        m_failAction = true;
        BannerLog log;
        Sheet sheet(recordingAction(), m_service->makeClient());
        QTest::keyClicks(sheet.field(), QStringLiteral("s3cret"));
        QTest::keyClick(sheet.field(), Qt::Key_Return);
        QTRY_VERIFY(!sheet.view->isLoading());
        QTRY_COMPARE(log.banners, QStringList { "the vault could not be opened" });
    }

    void closingDropsThePasswordAndTheToolbarIsOptional()
    {
        Sheet sheet(recordingAction(), m_service->makeClient());
        QTest::keyClicks(sheet.field(), QStringLiteral("s3cret"));
        QTest::mouseClick(sheet.cancel(), Qt::LeftButton);
        QVERIFY(!sheet.dialog.isVisible());
        QCOMPARE(sheet.field()->text(), QString());
        QCOMPARE(sheet.view->model().password(), QString());

        Sheet bare(recordingAction(), m_service->makeClient(), false);
        QVERIFY(!bare.cancel());
    }

    void theScreenLiesOnTheBackgroundWhoseClickTakesTheFocusFromTheField()
    {
        Sheet sheet(recordingAction(), m_service->makeClient());
        QVERIFY(QTest::qWaitForWindowActive(&sheet.dialog));
        QTRY_VERIFY(sheet.field()->hasFocus());
        // On the headline, a label that takes no click of its own.
        auto* headline = sheet.view->findChild<Headline*>();
        QTest::mouseClick(headline, Qt::LeftButton);
        QTRY_VERIFY(!sheet.field()->hasFocus());
        // The screen lies on the app background.
        auto* background = sheet.view->findChild<BackgroundView*>();
        QVERIFY(background && background->isAncestorOf(sheet.field()));
    }

    void vaultPasswordViewLabelsAndErrorLine()
    {
        int submits = 0;
        std::unique_ptr<VaultPasswordView> view(
            VaultPasswordView::forEmail(QStringLiteral("ann@example.com"), [&submits] { ++submits; }));
        QCOMPARE(view->field()->accessibleName(), QStringLiteral("Password for ann@example.com"));
        QVERIFY(!view->showsError());
        view->setShowError(true);
        QVERIFY(view->showsError());
        QTest::keyClick(view->field(), Qt::Key_Return);
        QCOMPARE(submits, 1);
    }

    void secureFieldIsPlainOnlyWhileFocused()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        int generatorRequests = 0;
        auto* field = new EditSecureVaultObjectFieldEditingView(EditSecureVaultObjectFieldEditingView::Password {},
            QString(), QString(), false, [&generatorRequests](QWidget*, std::function<void(const QString&)> done) {
                ++generatorRequests;
                done(QStringLiteral("Gen-3r4ted-Pass!"));
            });
        auto* other = new QLineEdit;
        layout->addWidget(field);
        layout->addWidget(other);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QCOMPARE(field->title(), QStringLiteral("password"));
        QCOMPARE(field->findChild<QLabel*>(QStringLiteral("captionLabel"))->text(), QStringLiteral("password"));
        // The caption and its "Generate" action are both drawn in the accent colour.
        for (const char* name : { "captionLabel", "generateButton" }) {
            const auto* shown = field->findChild<QWidget*>(QString::fromLatin1(name));
            const QRect area(shown->mapTo(&window, QPoint(0, 0)), shown->size());
            QVERIFY2(test::nearColour(
                         test::drawnTextColour(window.grab().toImage(), area), colorOf(ColorName::accentColor), 40),
                name);
        }
        auto* strength = field->findChild<QLabel*>(QStringLiteral("strengthLabel"));
        QVERIFY(strength->isHidden());
        QVERIFY(!field->isShowingPassword());

        field->valueField()->setFocus();
        QVERIFY(field->isShowingPassword());
        QTest::keyClicks(field->valueField(), QStringLiteral("a"));
        QVERIFY(!strength->isHidden());
        other->setFocus();
        QVERIFY(!field->isShowingPassword());

        QSignalSpy changes(field, &EditSecureVaultObjectFieldEditingView::textChanged);
        QTest::mouseClick(field->findChild<QPushButton*>(QStringLiteral("generateButton")), Qt::LeftButton);
        QCOMPARE(generatorRequests, 1);
        QCOMPARE(field->text(), QStringLiteral("Gen-3r4ted-Pass!"));
        QCOMPARE(changes.size(), 1);
    }

    // The real generator, opened from the field's "Generate": "Cancel" closes it and leaves the field
    // as it was; "Use" closes it and puts the proposal it showed into the field.
    void theGeneratorOpensOnTheFieldAndUseFillsIt()
    {
        platform::MemorySettingsStore standardDefaults(platform::SettingsSuites::Standard.toString());
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new EditSecureVaultObjectFieldEditingView(EditSecureVaultObjectFieldEditingView::Password {},
            QString(), QString(), false,
            EditSecureVaultObjectFieldEditingView::generatorPresenter(
                standardDefaults, true, NotificationCenter::defaultCenter(), Clock::system(), nullptr));
        layout->addWidget(field);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        const auto openGenerator = [&]() -> QPointer<PasswordGeneratorView> {
            QTest::mouseClick(field->findChild<QPushButton*>(QStringLiteral("generateButton")), Qt::LeftButton);
            for (QWidget* shown : QApplication::topLevelWidgets()) {
                if (auto* generator = shown->findChild<PasswordGeneratorView*>(); generator && shown->isVisible()) {
                    return generator;
                }
            }
            return nullptr;
        };
        const auto proposal = [](const PasswordGeneratorView* generator) {
            QTextDocument document;
            document.setHtml(generator->findChild<QLabel*>(QStringLiteral("passwordLabel"))->text());
            return document.toPlainText();
        };

        QPointer<PasswordGeneratorView> generator = openGenerator();
        QVERIFY(generator);
        QCOMPARE(proposal(generator).size(), 15);
        QTest::mouseClick(generator->findChild<QPushButton*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QTRY_VERIFY(!generator || !generator->isVisible());
        QCOMPARE(field->text(), QString());

        generator = openGenerator();
        QVERIFY(generator);
        const QString shown = proposal(generator);
        QSignalSpy changes(field, &EditSecureVaultObjectFieldEditingView::textChanged);
        QTest::mouseClick(generator->findChild<QPushButton*>(QStringLiteral("useButton")), Qt::LeftButton);
        QTRY_VERIFY(!generator || !generator->isVisible());
        QCOMPARE(field->text(), shown);
        QCOMPARE(changes.size(), 1);

        // Return on a focused Cancel cancels; Return on a choice uses the proposal, as the default "Use".
        generator = openGenerator();
        QVERIFY(generator);
        auto* cancel = generator->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        cancel->setFocus(Qt::BacktabFocusReason);
        QTest::keyClick(cancel, Qt::Key_Return);
        QTRY_VERIFY(!generator || !generator->isVisible());
        QCOMPARE(field->text(), shown);
        generator = openGenerator();
        QVERIFY(generator);
        const QString proposed = proposal(generator);
        auto* random = generator->findChild<QPushButton*>(QStringLiteral("randomTypeButton"));
        random->setFocus(Qt::TabFocusReason);
        QTest::keyClick(random, Qt::Key_Return);
        QTRY_VERIFY(!generator || !generator->isVisible());
        QCOMPARE(field->text(), proposed);
    }

    void editableCaptionIsEditedWithoutRevealing()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new EditSecureVaultObjectFieldEditingView(
            EditSecureVaultObjectFieldEditingView::Custom { QStringLiteral("PIN code") }, QStringLiteral("PIN code"),
            QStringLiteral("9876"), true, {});
        layout->addWidget(field);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* caption = field->findChild<QLineEdit*>(QStringLiteral("labelField"));
        QTest::mouseClick(caption, Qt::LeftButton);
        QTest::keyClicks(caption, QStringLiteral("!"));
        QCOMPARE(field->label(), QStringLiteral("PIN code!"));
        QVERIFY(!field->isShowingPassword());
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(1, 1));
        QVERIFY(!field->isShowingPassword());
    }

    void passkeyRowTellsItsCreation_data()
    {
        QTest::addColumn<QDateTime>("createdAt");
        QTest::addColumn<QString>("shown");
        QTest::newRow("with a date") << QDateTime(QDate(2024, 1, 5), QTime(12, 0), Qt::UTC) << "Created Jan 5, 2024";
        QTest::newRow("without") << QDateTime() << "Passkey is Created";
    }
    void passkeyRowTellsItsCreation()
    {
        QFETCH(QDateTime, createdAt);
        QFETCH(QString, shown);
        CredPasskey passkey;
        passkey.setCreatedAt(createdAt.isValid() ? std::optional(createdAt) : std::nullopt);
        PasskeyRowView row(passkey);
        QCOMPARE(row.findChild<QLabel*>(QStringLiteral("passkeyCreated"))->text(), shown);
    }
};

QTEST_MAIN(TestPasswordEntryScreens)
#include "TestPasswordEntryScreens.moc"
