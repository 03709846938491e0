#include <QTest>

#include "core/Foundation/CustomErrorTitleConvertible.h"
#include "core/Foundation/LoadingState.h"
#include "core/Foundation/URLError.h"

using namespace quillmar;

class TestLoadingState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyLoadingIsLoading()
    {
        using State = LoadingState<QStringList>;
        QVERIFY(State::loading().isLoading());
        QVERIFY(!State::initial().isLoading());
        QVERIFY(!State::loaded({ QStringLiteral("a") }).isLoading());
        QVERIFY(!State::error().isLoading());
        QCOMPARE(State().kind(), State::Kind::Initial);
    }

    void carriesItsPayloads()
    {
        using State = LoadingState<int>;
        const State loaded = State::loaded(7);
        QCOMPARE(loaded.kind(), State::Kind::Loaded);
        QCOMPARE(*loaded.value(), 7);
        QVERIFY(!loaded.failure());

        const State failed = State::error(std::make_exception_ptr(URLError(QNetworkReply::TimeoutError, "x")));
        QCOMPARE(failed.kind(), State::Kind::Error);
        QVERIFY(failed.value() == nullptr);
        QCOMPARE(errorTitle(failed.failure()), QStringLiteral("Network Error"));
        QVERIFY(!State::error().failure());
    }

    void networkErrorsHaveOneTitleWhateverTheCode_data()
    {
        QTest::addColumn<QNetworkReply::NetworkError>("code");
        QTest::newRow("time-out") << QNetworkReply::TimeoutError;
        QTest::newRow("host not found") << QNetworkReply::HostNotFoundError;
        QTest::newRow("unknown") << QNetworkReply::UnknownNetworkError;
    }
    void networkErrorsHaveOneTitleWhateverTheCode()
    {
        QFETCH(QNetworkReply::NetworkError, code);
        QCOMPARE(errorTitle(URLError(code, QStringLiteral("failed"))), QStringLiteral("Network Error"));
    }

    void errorsWithoutATitleGiveNone()
    {
        QVERIFY(errorTitle(std::runtime_error("plain")).isEmpty());
        QVERIFY(errorTitle(Error(QStringLiteral("ours, untitled"))).isEmpty());
        QVERIFY(errorTitle(std::make_exception_ptr(42)).isEmpty());
        QVERIFY(errorTitle(std::exception_ptr()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestLoadingState)
#include "TestLoadingState.moc"
