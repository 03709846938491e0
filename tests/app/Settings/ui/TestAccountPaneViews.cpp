#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/Onboarding/TwoFactorPINRowViewModel.h"
#include "app/Onboarding/TwoFactorPINSetupViewModel.h"
#include "app/Settings/ui/TwoFactorPINRowView.h"
#include "app/Settings/ui/TwoFactorPINSetupView.h"
#include "core/Account/AuthenticationClient.h"
#include "core/Account/User.h"
#include "core/DesignKit/BannerData.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ColorName.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/PasswordEditing/ui/PINViewContainer.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/ManualClock.h"
#include "tests/support/QueueDrained.h"
#include "tests/support/SignedInAccount.h"
#include "tests/support/SignedInVault.h"
#include "tests/support/LogLines.h"

using namespace quillmar;
using Response = test::FakeWebService::Response;

namespace {

const UserId AnnId = test::SignedInAccount::id;
const QString Password = test::SignedInAccount::password;

} // namespace

// The account pane's PIN screens as a person meets them: the row's states, the set-up form's fields
// and button, the close a second after success, and a page closed while its requests are out.
class TestAccountPaneViews : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignedInVault> m_vault;
    std::shared_ptr<User> m_ann;
    test::ManualClock m_clock;
    QStringList m_banners;
    ObservationToken m_bannerObservation;

    test::FakeWebService& service() { return m_vault->service(); }

    std::shared_ptr<TwoFactorPINSetupViewModel> setupModel(bool isEnabled)
    {
        return std::make_shared<TwoFactorPINSetupViewModel>(
            m_ann, isEnabled, std::make_shared<AuthenticationClient>(m_vault->client()));
    }

    static void typePIN(QWidget& view, const char* field, const QString& pin)
    {
        auto* box = view.findChild<PINViewContainer*>(QString::fromLatin1(field));
        QVERIFY(box);
        auto* edit = qobject_cast<QLineEdit*>(box->content());
        QVERIFY(edit);
        edit->setText(pin);
    }

private Q_SLOTS:
    void init()
    {
        m_vault = std::make_unique<test::SignedInVault>();
        m_ann = m_vault->signIn(AnnId, QStringLiteral("ann@example.com"), QStringLiteral("Ann"));
        test::SignedInAccount::answerLogins(*m_vault);
        m_banners.clear();
        m_bannerObservation = BannerView::center().observe(
            BannerKeys::ShowBanner.toString(), this, [this](const Notification& notification) {
                const auto banner = notification.userInfo.value(BannerKeys::DataKey.toString()).value<BannerData>();
                m_banners.append(banner.title);
            });
    }

    void cleanup()
    {
        m_bannerObservation = {};
        m_ann.reset();
        m_vault.reset();
    }

    // "Loading..." until the service answers, then "Enabled" or "Not Set" (a link), or "Unknown" (not one).
    void thePINRowShowsWhatTheServiceSays_data()
    {
        QTest::addColumn<std::optional<QString>>("storedPin");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("isLink");
        QTest::newRow("set") << std::optional<QString>(QStringLiteral("2468")) << 0 << "Enabled" << true;
        QTest::newRow("not set") << std::optional<QString>() << 0 << "Not Set" << true;
        QTest::newRow("failed") << std::optional<QString>() << -64 << "Unknown" << false;
    }
    void thePINRowShowsWhatTheServiceSays()
    {
        QFETCH(std::optional<QString>, storedPin);
        QFETCH(int, failure);
        QFETCH(QString, detail);
        QFETCH(bool, isLink);
        if (storedPin) {
            m_vault->vault().setPin(AnnId, *storedPin);
        }
        if (failure != 0) {
            service().on("POST", QStringLiteral("/api/2fa/enabled"), Response::envelope(failure));
        }
        QList<bool> opened;
        TwoFactorPINRowView row(
            new TwoFactorPINRowViewModel(m_ann), [&opened](bool isEnabled) { opened.append(isEnabled); });
        QCOMPARE(row.detail(), QStringLiteral("Loading..."));
        // Each state's row shows from the moment the state is set, not a turn of the event loop later,
        // when the window may already have drawn the row empty.
        QList<bool> shownAtOnce;
        connect(row.findChild<TwoFactorPINRowViewModel*>(), &TwoFactorPINRowViewModel::pinStateChanged, &row,
            [&row, &shownAtOnce] {
                const auto* title = row.findChild<QLabel*>(QStringLiteral("rowTitle"));
                shownAtOnce.append(title && title->isVisible());
            });
        row.show();
        QTRY_COMPARE(row.detail(), detail);
        QVERIFY(!shownAtOnce.isEmpty());
        QVERIFY(!shownAtOnce.contains(false));
        QCOMPARE(row.isLink(), isLink);
        // A row that leads nowhere is still drawn as a row, its title as readable as a link's, not
        // dimmed like a disabled control.
        const QImage drawn = row.grab().toImage();
        const QWidget* title = row.findChild<QLabel*>(QStringLiteral("rowTitle"));
        const QRect titleArea(title->mapTo(&row, QPoint()), title->size());
        QVERIFY(test::nearColour(test::drawnTextColour(drawn, titleArea), row.palette().color(QPalette::WindowText)));
        row.findChild<QPushButton*>(QStringLiteral("twoFactorPINLink"))->click();
        QCOMPARE(opened, isLink ? QList<bool> { storedPin.has_value() } : QList<bool> {});
    }

    // A first PIN asks for it twice; a change asks for the current one first and says "Update PIN".
    void theFormFollowsWhetherAPINIsSet_data()
    {
        QTest::addColumn<bool>("isEnabled");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("first PIN") << false << QStringList { "newPin", "confirmPin" } << "Set PIN"
                                   << "newPin" << QStringList { "New PIN:", "Confirm PIN:" };
        QTest::newRow("change") << true << QStringList { "currentPin", "newPin", "confirmPin" } << "Update PIN"
                                << "currentPin" << QStringList { "Current PIN:", "New PIN:", "Confirm PIN:" };
    }
    void theFormFollowsWhetherAPINIsSet()
    {
        QFETCH(bool, isEnabled);
        QFETCH(QStringList, fields);
        QFETCH(QString, button);
        QFETCH(QString, focused);
        QFETCH(QStringList, titles);
        TwoFactorPINSetupView view(setupModel(isEnabled), m_clock);
        view.resize(700, 500);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QStringList shown;
        for (PINViewContainer* box : view.findChildren<PINViewContainer*>()) {
            shown.append(box->objectName());
        }
        QCOMPARE(shown, fields);
        // However wide the page, each title stands against its box, and titles and boxes together are
        // centred like the rest of the page.
        int left = view.width();
        int right = 0;
        for (qsizetype row = 0; row < fields.size(); ++row) {
            const QWidget* box = view.findChild<PINViewContainer*>(fields[row]);
            const QLabel* title = nullptr;
            for (const QLabel* label : view.findChildren<QLabel*>()) {
                title = label->text() == titles[row] ? label : title;
            }
            QVERIFY2(title, qPrintable(titles[row]));
            const QRect titleArea(title->mapTo(&view, QPoint()), title->sizeHint());
            const QRect boxArea(box->mapTo(&view, QPoint()), box->size());
            QVERIFY2(boxArea.left() - titleArea.right() <= 40,
                qPrintable(QStringLiteral("%1 ends at %2, its box starts at %3")
                               .arg(titles[row])
                               .arg(titleArea.right())
                               .arg(boxArea.left())));
            left = std::min(left, titleArea.left());
            right = std::max(right, boxArea.right());
        }
        QVERIFY2(std::abs((left + right) / 2 - view.width() / 2) <= 20,
            qPrintable(QStringLiteral("the grid spans %1 to %2 of %3").arg(left).arg(right).arg(view.width())));
        QCOMPARE(view.findChild<QPushButton*>(QStringLiteral("setPin"))->text(), button);
        QTRY_COMPARE(view.findChild<PINViewContainer*>(focused)->content()->hasFocus(), true);

        // Typed straight through, each full PIN moves on; the last one hands the keys to the password.
        for (int field = 0; field < fields.size(); ++field) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2468"));
        }
        QTest::keyClicks(QApplication::focusWidget(), Password);
        QCOMPARE(view.viewModel().password, Password);
    }

    // The inputs are numbered in the order the focus walks them; no number past the password names one.
    void theInputsAreNumberedInTheirWalk()
    {
        using Field = TwoFactorPINSetupView::Field;
        const QList<std::optional<Field>> read { enumFromRawValue<Field>(0), enumFromRawValue<Field>(1),
            enumFromRawValue<Field>(2), enumFromRawValue<Field>(3), enumFromRawValue<Field>(4),
            enumFromRawValue<Field>(-1) };
        QCOMPARE(read,
            QList<std::optional<Field>>(
                { Field::currentPin, Field::newPin, Field::confirmPin, Field::password, std::nullopt, std::nullopt }));
    }

    // Correcting a filled box: a click on it, between the dots as anywhere, selects the whole PIN, so
    // the digits typed next replace it and only the fourth moves on; Backspace empties a box whatever
    // it holds, and nothing else.
    void aFilledPINBoxIsCorrectedWhole()
    {
        TwoFactorPINSetupView view(setupModel(false), m_clock);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        auto* newPin = view.findChild<PINViewContainer*>(QStringLiteral("newPin"));
        auto* confirmPin = view.findChild<PINViewContainer*>(QStringLiteral("confirmPin"));
        QTRY_VERIFY(newPin->content()->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2468"));
        QVERIFY(confirmPin->content()->hasFocus());

        // Aimed at the third digit: after the second dot.
        QLineEdit* field = newPin->content();
        const QPoint betweenDots(2 + (field->width() - 4) / 2, field->height() / 2);
        QTest::mouseClick(field, Qt::LeftButton, {}, betweenDots);
        QVERIFY(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("1"));
        QCOMPARE(newPin->pin(), QStringLiteral("1"));
        QCOMPARE(newPin->visibleDots(), 3);
        QVERIFY(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("357"));
        QCOMPARE(view.viewModel().newPin, QStringLiteral("1357"));
        QVERIFY(confirmPin->content()->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1357"));
        QCOMPARE(view.viewModel().confirmPin, QStringLiteral("1357"));
        QCOMPARE(view.viewModel().password, QString());

        // Backspace in a filled box and in a half-typed one.
        QTest::mouseClick(field, Qt::LeftButton, {}, betweenDots);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(newPin->pin(), QString());
        QCOMPARE(newPin->visibleDots(), 4);
        QVERIFY(field->hasFocus());
        QTest::keyClicks(field, QStringLiteral("13"));
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(newPin->pin(), QString());
        QCOMPARE(confirmPin->pin(), QStringLiteral("1357"));
        QVERIFY(field->hasFocus());
    }

    // A mismatch shows under the fields and sends nothing; success says "New PIN is Set" and closes the
    // page one second later on the page's clock.
    void aStoredPINClosesThePageASecondLater()
    {
        TwoFactorPINSetupView view(setupModel(false), m_clock);
        view.setPalette(darkPalette());
        QSignalSpy dismissed(&view, &TwoFactorPINSetupView::dismissRequested);
        view.show();
        typePIN(view, "newPin", QStringLiteral("2468"));
        typePIN(view, "confirmPin", QStringLiteral("2469"));
        view.viewModel().password = Password;
        const qsizetype loginsBefore = test::requestsMade(u"login");
        view.submit();
        QTRY_COMPARE(view.findChild<QLabel*>(QStringLiteral("pinError"))->text(), QStringLiteral("PIN does not match"));
        // The error is red and reads on the page.
        const QLabel* error = view.findChild<QLabel*>(QStringLiteral("pinError"));
        const QRect errorArea(error->mapTo(&view, QPoint()), error->size());
        const QImage drawn = view.grab().toImage();
        QVERIFY(test::nearColour(test::drawnTextColour(drawn, errorArea), colorOf(ColorName::red)));
        QVERIFY(test::drawnContrast(drawn, errorArea) >= 4.5);
        QVERIFY(test::drained(&view, 3));
        QCOMPARE(test::requestsMade(u"login"), loginsBefore);
        QCOMPARE(service().requestsTo(QStringLiteral("/api/login")).size(), 0);

        typePIN(view, "confirmPin", QStringLiteral("2468"));
        view.submit();
        QTRY_COMPARE(m_vault->vault().pin(AnnId), std::optional(QStringLiteral("2468")));
        QTRY_COMPARE(m_banners, QStringList { "New PIN is Set" });
        QCOMPARE(view.findChild<QLabel*>(QStringLiteral("pinError"))->text(), QStringLiteral(" "));
        // Only the page's clock ends the wait: nothing already queued closes the page.
        QVERIFY(test::drained(&view, 2));
        QCOMPARE(dismissed.size(), 0);
        m_clock.advance(std::chrono::seconds(1));
        QTRY_COMPARE(dismissed.size(), 1);
    }

    // Going back while the PIN is being stored frees the page at once; its model lives until the
    // requests are answered, and no close is asked of a page that is gone.
    void aPageClosedWhileStoringKeepsItsModelUntilTheAnswer()
    {
        // The vault's own answer, a little late.
        const test::FakeWebService::Handler store = service().handler("POST", QStringLiteral("/api/2fa/set"));
        QVERIFY(store);
        service().on("POST", QStringLiteral("/api/2fa/set"),
            [store](const test::FakeWebService::Request& request) { return store(request).delayedBy(300); });
        auto* view = new TwoFactorPINSetupView(setupModel(false), m_clock);
        view->show();
        typePIN(*view, "newPin", QStringLiteral("2468"));
        typePIN(*view, "confirmPin", QStringLiteral("2468"));
        view->viewModel().password = Password;
        QPointer<TwoFactorPINSetupViewModel> model(&view->viewModel());
        view->submit();
        QTRY_VERIFY(model && model->isLoading());
        QTRY_COMPARE(service().requestsTo(QStringLiteral("/api/2fa/set")).size(), 1);
        delete view;
        QVERIFY(model);
        QTRY_VERIFY(!model);
        // Banners are delivered from the event loop.
        QTRY_COMPARE(m_banners, QStringList { "New PIN is Set" });
    }
};

QTEST_MAIN(TestAccountPaneViews)
#include "TestAccountPaneViews.moc"
