#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/ImportExport/ui/ImportPasswordView.h"
#include "app/Onboarding/CreateRecoveryCodeViewModel.h"
#include "app/Onboarding/Flow/OnboardingNavigationViewModel.h"
#include "core/Account/RecoveryWebClient.h"
#include "app/Onboarding/ui/CreateRecoveryCodeView.h"
#include "app/Onboarding/ui/ManageAccountsView.h"
#include "app/Sharing/SharePasswordWithGroupViewModel.h"
#include "app/Sharing/ui/EditShareVaultView.h"
#include "app/Sharing/ui/PermissionLevelMenu.h"
#include "app/Sharing/ui/SharePasswordWithGroupView.h"
#include "core/Account/LoginResponse.h"
#include "core/Account/UserStore.h"
#include "core/Analytics/AppTracking.h"
#include "core/Foundation/Pasteboard.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/app/Sharing/ui/SharingFixture.h"
#include "tests/support/ScriptedFileChooser.h"

using namespace quillmar;
using namespace quillmar::test;

namespace {

const CollectiveId Group = *CollectiveId::fromString(u"4f0c5e8c-6071-4c93-8def-4a5b6c7d8e9f");
const UserId Eve = *UserId::fromString(u"4fac5e8c-6071-4c93-8def-4a5b6c7d8e90");

class NoTracking : public AppTracking {
public:
    void logFailedEvent(AppEvents, const TrackingParameters&) override { }
    void logGeneralEvent(AppEvents, const TrackingParameters&) override { }
    void logPageView(PageEvent, const TrackingParameters&) override { }
    void logFailedRequest(RequestEvent, const TrackingParameters&) override { }
    void logSuccessfulRequest(RequestEvent, const TrackingParameters&) override { }
    void logAction(ActionEvent, const TrackingParameters&) override { }
    void setUserProperty(const QString&, const QString&) override { }
};

// Whether a text shown in `format` shows `markup` as the characters it is: as plain text, or escaped
// in rich text.
bool showsLiterally(const QString& text, Qt::TextFormat format, const QString& markup)
{
    if (format == Qt::PlainText) {
        return text.contains(markup);
    }
    return text.contains(markup.toHtmlEscaped()) && !text.contains(markup);
}

QString describe(const QString& text, Qt::TextFormat format)
{
    return QStringLiteral("format %1: %2").arg(int(format)).arg(text);
}

} // namespace

// Text that comes from elsewhere (the web service, another user, a file's name) shows as the
// characters it is: markup in it neither formats the widget nor makes it load anything.
class TestOutsideTextIsPlain : public QObject {
    Q_OBJECT

    std::unique_ptr<SharingFixture> m_fixture;
    QTemporaryDir m_dir;

    // The view showing `markup` where the row's outside text goes, and what it shows it with.
    std::pair<QString, Qt::TextFormat> shown(
        const QString& where, const QString& markup, std::vector<std::shared_ptr<QWidget>>& keep)
    {
        const auto label = [](QWidget* view, const QString& name) -> std::pair<QString, Qt::TextFormat> {
            auto* found = view->findChild<QLabel*>(name);
            return found ? std::pair { found->text(), found->textFormat() } : std::pair { QString(), Qt::AutoText };
        };
        FakeVault& vault = m_fixture->vault();
        if (where == u"group name") {
            vault.addGroup(Group, markup, ShareAnn, { ShareAnn, ShareBob });
            const auto object = m_fixture->loaded(vault.addItem(ShareAnn, m_fixture->login(u"ann"_qs)));
            auto model = std::make_shared<SharePasswordWithGroupViewModel>(m_fixture->ann, object, m_fixture->services);
            auto view = std::make_shared<SharePasswordWithGroupView>(model, [] {});
            keep.push_back(view);
            view->show();
            if (!QTest::qWaitFor([&] { return model->state() == SharePasswordWithGroupViewModel::State::loaded; })) {
                return {};
            }
            return label(view.get(), u"groupName"_qs);
        }
        if (where == u"account name") {
            auto store = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
            store->addUser(User::make(u"eve@example.com"_qs, markup, Eve, {}));
            auto view = std::make_shared<ManageAccountsView>(store, m_navigation);
            keep.push_back(view);
            return label(view.get(), u"accountName"_qs);
        }
        if (where == u"stop-sharing recipient") {
            vault.addAccount(Eve, u"eve@example.com"_qs, markup, 2);
            const VaultObjectId credId = vault.addItem(ShareAnn, m_fixture->login(u"ann"_qs));
            vault.shareItem(credId, Eve, 7);
            std::shared_ptr<QWidget> pane = m_fixture->paneOf(m_fixture->loaded(credId));
            keep.push_back(pane);
            pane->show();
            EditShareVaultView* row = nullptr;
            if (!QTest::qWaitFor([&] { return (row = pane->findChild<EditShareVaultView*>(u"sharedWithRow"_qs)); })) {
                return {};
            }
            for (QAction* action : row->menu()->entries()->actions()) {
                if (action->text() == u"Remove") {
                    action->trigger();
                }
            }
            if (!QTest::qWaitFor([&] { return row->removalConfirmation(); })) {
                return {};
            }
            return { row->removalConfirmation()->text(), row->removalConfirmation()->textFormat() };
        }
        if (where == u"imported file name" || where == u"import failure") {
            auto chooser = std::make_shared<ScriptedFileChooser>();
            if (where == u"imported file name") {
                const QString path = m_dir.filePath(markup + u".csv"_qs);
                QFile file(path);
                file.open(QIODevice::WriteOnly);
                file.write("url,username,password\nhttps://a.example,ann,pw\n");
                file.close();
                chooser->answer(path);
            } else {
                chooser->fail(std::make_exception_ptr(quillmar::Error(markup)));
            }
            auto view = std::make_shared<ImportPasswordView>(
                m_fixture->ann, ImportPasswordViewModel::Services { chooser, nullptr });
            keep.push_back(view);
            view->show();
            QTest::mouseClick(view->findChild<QPushButton*>(u"selectFileButton"_qs), Qt::LeftButton);
            const QString name = where == u"imported file name" ? u"deleteFileText"_qs : u"errorText"_qs;
            if (!QTest::qWaitFor([&] { return label(view.get(), name).first.contains(u"Team"); })) {
                return {};
            }
            return label(view.get(), name);
        }
        if (where == u"recovery-code e-mail") {
            FakeWebService& service = m_fixture->signedIn().service();
            service.on("POST", u"/api/recovery/create-recovery-key"_qs, FakeWebService::Response::envelope(0));
            auto cachedKeys = std::make_shared<CachedKeyStore>(std::make_shared<platform::MemoryKeychain>());
            cachedKeys->saveCachedKeyData(
                { KeyEncryptionKey(QByteArray(32, 'K')), *SerialNumber::fromString(u"A1:B2:C3:D4:E5:F6"_qs), Eve });
            auto* model = new CreateRecoveryCodeViewModel(User::make(markup, u"Eve"_qs, Eve, {}), cachedKeys,
                std::make_shared<RecoveryWebClient>(m_fixture->signedIn().client()));
            auto view = std::make_shared<CreateRecoveryCodeView>(
                model, markup, m_fixture->signedIn().client(), m_pasteboard, [] {});
            keep.push_back(view);
            await(model->createRecoveryCode(
                LoginResponse { markup, u"Eve"_qs, *LoginId::fromString(Eve.uuidString()), Eve }));
            return label(view.get(), u"recoveryCodeOwner"_qs);
        }
        return {};
    }

    platform::MemoryClipboard m_clipboard;
    Pasteboard m_pasteboard { m_clipboard };
    OnboardingNavigationViewModel m_navigation { OnboardingType::login(), std::make_shared<NoTracking>() };

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<SharingFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void markupShowsAsItsCharacters_data()
    {
        QTest::addColumn<QString>("markup");
        const QString bold = u"<b>Team</b>"_qs;
        QTest::newRow("group name") << bold;
        QTest::newRow("account name") << bold;
        QTest::newRow("stop-sharing recipient") << bold;
        // A file's name holds no slash.
        QTest::newRow("imported file name") << u"<b>Team"_qs;
        QTest::newRow("import failure") << u"<img src=file:///etc/Team.png>"_qs;
        QTest::newRow("recovery-code e-mail") << u"<b>Team</b>@example.com"_qs;
    }

    void markupShowsAsItsCharacters()
    {
        QFETCH(QString, markup);
        std::vector<std::shared_ptr<QWidget>> keep;
        const auto [text, format] = shown(QString::fromLatin1(QTest::currentDataTag()), markup, keep);
        QVERIFY2(!text.isEmpty(), "the view did not show the text");
        QVERIFY2(showsLiterally(text, format, markup), qPrintable(describe(text, format)));
    }
};

QTEST_MAIN(TestOutsideTextIsPlain)
#include "TestOutsideTextIsPlain.moc"
