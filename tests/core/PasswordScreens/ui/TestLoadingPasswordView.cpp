#include <QTest>

#include <QAccessible>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/Account/User.h"
#include "core/DesignKit/ui/AddItemButton.h"
#include "core/DesignKit/ui/LoadingButton.h"
#include "core/Foundation/URLError.h"
#include "core/Networking/NetworkingClient.h"
#include "core/PasswordScreens/PasswordListSource.h"
#include "core/PasswordScreens/PasswordListViewModel.h"
#include "core/PasswordScreens/ui/LoadingPasswordView.h"
#include "core/Vault/VaultObject.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/FakeWebService.h"

using namespace quillmar;
using test::FakeWebService;
using Content = LoadingPasswordView::Content;
using Objects = QList<std::shared_ptr<VaultObject>>;

Q_DECLARE_METATYPE(PasswordListViewModel::State)
Q_DECLARE_METATYPE(Content)

namespace {

const QString WrapperUserText = QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");

class CountingSource : public PasswordListSource {
public:
    int fetches = 0;
    int reloads = 0;
    std::shared_ptr<VaultObjectStore> vaultObjectStore() override { return nullptr; }
    QCoro::Task<Objects> getAllVaultObjects() override
    {
        ++fetches;
        co_return Objects {};
    }
    QCoro::Task<Objects> reloadAllVaultObject() override
    {
        ++reloads;
        co_return Objects {};
    }
};

// What a screen reader says for the widget.
QString wrapperSpokenName(QWidget* widget)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
}

QStringList labelTexts(QWidget* root)
{
    QStringList texts;
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root) && !label->text().isEmpty()) {
            texts.append(label->text());
        }
    }
    return texts;
}

} // namespace

class TestLoadingPasswordView : public QObject {
    Q_OBJECT

    std::shared_ptr<CountingSource> m_source;
    std::unique_ptr<FakeWebService> m_service;
    QList<QUrl> m_opened;
    QStringList m_confirmed;
    int m_adds = 0;

    std::unique_ptr<PasswordListViewModel> makeModel(AppContext::State context)
    {
        PasswordListViewModel::Services services;
        services.source = m_source;
        services.settings = std::make_shared<platform::MemorySettingsStore>(u"list"_qs);
        return std::make_unique<PasswordListViewModel>(
            User::make(u"ann@example.com"_qs, u"Ann"_qs, *UserId::fromString(WrapperUserText), {}),
            AppContext(std::move(context)), services);
    }

    std::unique_ptr<LoadingPasswordView> makeView(PasswordListViewModel* model)
    {
        return std::make_unique<LoadingPasswordView>(
            model, [this] { ++m_adds; },
            [this](LoginResponse response) -> QCoro::Task<> {
                m_confirmed.append(response.email);
                co_return;
            },
            m_service->makeClient(), [this](const QUrl& url) { m_opened.append(url); });
    }

private Q_SLOTS:
    void init()
    {
        m_source = std::make_shared<CountingSource>();
        m_service = std::make_unique<FakeWebService>();
        m_opened.clear();
        m_confirmed.clear();
        m_adds = 0;
    }

    void contentByState_data()
    {
        QTest::addColumn<PasswordListViewModel::State>("state");
        QTest::addColumn<bool>("main");
        QTest::addColumn<Content>("content");
        QTest::addColumn<QString>("title");
        using S = PasswordListViewModel;
        QTest::newRow("loading") << S::State(S::Loading {}) << true << Content::loading << u"Loading passwords..."_qs;
        QTest::newRow("loaded, whatever it holds")
            << S::State(S::Loaded { { VaultObject::make(*UserId::fromString(WrapperUserText), u"a"_qs, u"b"_qs) } })
            << true << Content::empty << u"You don't have any passwords."_qs;
        QTest::newRow("error") << S::State(
            S::Failed { std::make_exception_ptr(URLError(QNetworkReply::TimeoutError, u"timed out"_qs)) })
                               << true << Content::error << u"Error occured while loading password"_qs;
        QTest::newRow("needLogin in main") << S::State(S::NeedLogin {}) << true << Content::confirmPassword
                                           << u"Quillmar needs to confirm your password"_qs;
        QTest::newRow("needLogin in autofill")
            << S::State(S::NeedLogin {}) << false << Content::finishSetup << u"Please finish setup in Quillmar app."_qs;
    }
    void contentByState()
    {
        QFETCH(PasswordListViewModel::State, state);
        QFETCH(bool, main);
        QFETCH(Content, content);
        QFETCH(QString, title);
        auto model = makeModel(main ? AppContext::State(AppContext::Main {})
                                    : AppContext::State(AppContext::Autofill { { u"example.com"_qs } }));
        auto view = makeView(model.get());
        view->resize(480, 420);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        model->setState(state);
        QCOMPARE(view->content(), content);
        QVERIFY2(labelTexts(view->contentWidget()).contains(title), qPrintable(labelTexts(view.get()).join(u'|')));

        // Every focusable control can be named by a screen reader.
        for (QWidget* widget : view->findChildren<QWidget*>()) {
            if (widget->isVisibleTo(view.get()) && (widget->focusPolicy() & Qt::TabFocus)) {
                QVERIFY2(!wrapperSpokenName(widget).isEmpty(), widget->metaObject()->className());
            }
        }
    }

    void eachShowingLoadsPlainlyAndRetryForces()
    {
        auto model = makeModel(AppContext::Main {});
        auto view = makeView(model.get());
        view->show();
        QCOMPARE(m_source->fetches, 1);
        view->hide();
        view->show();
        QCOMPARE(m_source->fetches, 2);
        QCOMPARE(m_source->reloads, 0);

        model->setState(PasswordListViewModel::Failed {
            std::make_exception_ptr(URLError(QNetworkReply::TimeoutError, u"timed out"_qs)) });
        auto* retry = view->findChild<QPushButton*>(u"retryButton"_qs);
        QVERIFY(retry);
        QTest::mouseClick(retry, Qt::LeftButton);
        QCOMPARE(m_source->reloads, 1);
        QCOMPARE(m_source->fetches, 2);
    }

    void openQuillmarOpensTheMainApplication()
    {
        auto model = makeModel(AppContext::PasskeyRegister {});
        auto view = makeView(model.get());
        view->show();
        model->setState(PasswordListViewModel::NeedLogin {});
        auto* open = view->findChild<QPushButton*>(u"openMainAppButton"_qs);
        QVERIFY(open);
        QCOMPARE(open->text(), u"Open Quillmar"_qs);
        QTest::mouseClick(open, Qt::LeftButton);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().toString(QUrl::FullyEncoded).toLower(), u"quillmargo://"_qs);
    }

    void emptyVaultOffersToAddAPassword()
    {
        auto model = makeModel(AppContext::Main {});
        auto view = makeView(model.get());
        view->resize(480, 420);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        model->setState(PasswordListViewModel::Loaded {});
        QCOMPARE(view->content(), Content::empty);
        auto* add = view->contentWidget()->findChild<AddItemButton*>();
        QVERIFY(add);
        QTRY_VERIFY(add->isVisible());
        QCOMPARE(add->button()->text(), u"Password"_qs);
        QTest::mouseClick(add->button(), Qt::LeftButton);
        QCOMPARE(m_adds, 1);
    }

    // The prompt checks the password for the model's user and hands the login on; an address the
    // service does not know hands nothing, which ends quietly.
    void confirmingThePassword_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QStringList>("confirmed");
        QTest::newRow("accepted") << QJsonObject { { "status", 0 }, { "email", "ann@example.com" }, { "name", "Ann" },
            { "userId", WrapperUserText }, { "loginId", WrapperUserText } }
                                  << QStringList { u"ann@example.com"_qs };
        QTest::newRow("unknown address") << QJsonObject { { "status", -21 } } << QStringList {};
    }
    void confirmingThePassword()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QStringList, confirmed);
        m_service->on("POST", u"/api/login"_qs, FakeWebService::Response::json(answer));
        auto model = makeModel(AppContext::Main {});
        auto view = makeView(model.get());
        view->resize(480, 520);
        view->show();
        model->setState(PasswordListViewModel::NeedLogin {});
        QCOMPARE(view->content(), Content::confirmPassword);
        auto* field = view->findChild<QLineEdit*>(u"vaultPasswordField"_qs);
        QVERIFY(field);
        QTest::keyClicks(field, u"s3cret"_qs);
        auto* button = view->findChild<LoadingButton*>(u"confirmButton"_qs);
        QCOMPARE(button->text(), u"Continue"_qs);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(m_service->requestsTo(u"/api/login"_qs).size(), 1);
        QCOMPARE(
            m_service->requestsTo(u"/api/login"_qs).first().json().value("email").toString(), u"ann@example.com"_qs);
        QTRY_VERIFY(!button->isLoading());
        QCOMPARE(m_confirmed, confirmed);
    }
};

QTEST_MAIN(TestLoadingPasswordView)
#include "TestLoadingPasswordView.moc"
