#include <QSignalSpy>
#include <QTest>

#include "app/Onboarding/CreateRecoveryCodeViewModel.h"
#include "app/Onboarding/RecoveryCodeError.h"
#include "core/Account/RecoveryWebClient.h"
#include "core/Account/LoginResponse.h"
#include "core/Account/User.h"
#include "core/Crypto/AesCipherError.h"
#include "core/KeyDevices/CachedKeyStore.h"
#include "core/Networking/NetworkingClient.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/JsonKeys.h"
#include "tests/support/ThrownCode.h"

using namespace quillmar;
using quillmar::test::await;
using quillmar::test::FakeWebService;
using quillmar::test::sortedKeys;
using Response = FakeWebService::Response;

namespace {

const QString IdText = QStringLiteral("0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const QString CreatePath = QStringLiteral("/api/recovery/create-recovery-key");

LoginResponse login()
{
    return { QStringLiteral("ann@example.com"), QStringLiteral("Ann"), *LoginId::fromString(IdText),
        *UserId::fromString(IdText) };
}

} // namespace

class TestCreateRecoveryCode : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeWebService> m_service;
    std::shared_ptr<CachedKeyStore> m_cachedKeys;
    std::unique_ptr<CreateRecoveryCodeViewModel> m_model;
    const KeyEncryptionKey m_kek { QByteArray(32, 'K') };

    void cacheKek()
    {
        m_cachedKeys->saveCachedKeyData(
            { m_kek, *SerialNumber::fromString(QStringLiteral("A1:B2:C3:D4:E5:F6")), *UserId::fromString(IdText) });
    }

private Q_SLOTS:
    void init()
    {
        m_service = std::make_unique<FakeWebService>();
        m_cachedKeys = std::make_shared<CachedKeyStore>(std::make_shared<platform::MemoryKeychain>());
        const auto user
            = User::make(QStringLiteral("ann@example.com"), QStringLiteral("Ann"), *UserId::fromString(IdText), {});
        m_model = std::make_unique<CreateRecoveryCodeViewModel>(
            user, m_cachedKeys, std::make_shared<RecoveryWebClient>(m_service->makeClient()));
        m_service->on("POST", CreatePath, Response::envelope(0));
    }

    void cleanup()
    {
        m_model.reset();
        m_cachedKeys.reset();
        m_service.reset();
    }

    void theUploadedRecordOpensOnlyWithThePublishedKey()
    {
        cacheKek();
        QSignalSpy published(m_model.get(), &CreateRecoveryCodeViewModel::recoveryKeyChanged);
        await(m_model->createRecoveryCode(login()));
        QCOMPARE(published.count(), 1);
        QVERIFY(m_model->recoveryKey());
        QCOMPARE(m_model->recoveryKey()->rawValue().size(), 16);

        QCOMPARE(m_service->requests().size(), 1);
        const QJsonObject body = m_service->requests().constFirst().json();
        QCOMPARE(body.value("loginId").toString(), IdText);
        const QJsonObject record = body.value("kek").toObject();
        QVERIFY(record.contains("extraAuthenticatedData"));
        QCOMPARE(record.value("extraAuthenticatedData").toString(), QString());
        const auto sealed = GCMObject<KeyEncryptionKey>::fromJson(record);
        QCOMPARE(sealed.nonce().rawValue().size(), 16);
        QCOMPARE(decrypt(*m_model->recoveryKey(), sealed), m_kek);
        QVERIFY_THROWS_EXCEPTION(AesCipherError, decrypt(RecoveryKey(QByteArray(16, 'x')), sealed));
    }

    void withoutCachedKeyDataNothingIsSent()
    {
        QSignalSpy published(m_model.get(), &CreateRecoveryCodeViewModel::recoveryKeyChanged);
        QCOMPARE(test::thrownCode<RecoveryCodeError>([&] { await(m_model->createRecoveryCode(login())); }),
            std::optional(RecoveryCodeErrorCode::noCachedKeyData));
        QVERIFY(m_service->requests().isEmpty());
        QVERIFY(!m_model->recoveryKey());
        QCOMPARE(published.count(), 0);
    }

    void withoutLoginOnlyTheWarningShows()
    {
        cacheKek();
        QSignalSpy banners(m_model.get(), &CreateRecoveryCodeViewModel::bannerRequested);
        await(m_model->createRecoveryCode(std::nullopt));
        QCOMPARE(banners.count(), 1);
        const auto banner = banners.constFirst().constFirst().value<BannerData>();
        QCOMPARE(banner.title, QStringLiteral("Invalid Email address"));
        QCOMPARE(banner.detail, QStringLiteral("This account might be deleted"));
        QCOMPARE(banner.kind, BannerKind::warning);
        QVERIFY(m_service->requests().isEmpty());
        QVERIFY(!m_model->recoveryKey());
    }

    void aRefusedUploadPublishesNoKey()
    {
        cacheKek();
        m_service->on("POST", CreatePath, Response::envelope(-24));
        QCOMPARE(test::thrownCode<SetupError>([&] { await(m_model->createRecoveryCode(login())); }),
            std::optional(SetupErrorCode::userNotLoggedIn));
        QVERIFY(!m_model->recoveryKey());
    }
};

QTEST_GUILESS_MAIN(TestCreateRecoveryCode)
#include "TestCreateRecoveryCode.moc"
