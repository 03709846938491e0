#include <algorithm>

#include <QTest>

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include "app/MainWindow/ItemDetailViewModel.h"
#include "app/MainWindow/PasswordCommandKeys.h"
#include "app/MainWindow/ui/EditPasswordView.h"
#include "app/MainWindow/ui/ItemDetailPane.h"
#include "app/MainWindow/ui/ItemDetailRemoveConfirmation.h"
#include "app/Sharing/ui/EditShareVaultView.h"
#include "app/Sharing/ui/SharePasswordView.h"
#include "base/LogStore.h"
#include "core/Account/User.h"
#include "tests/support/DrawnContrast.h"
#include "core/Account/AppContext.h"
#include "core/PasswordScreens/ui/PasswordFormServices.h"
#include "core/PasswordScreens/ui/AddPasswordView.h"
#include "core/DesignKit/ui/BackgroundView.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/FocusableLabel.h"
#include "core/DesignKit/ui/LoadingButton.h"
#include "core/DesignKit/Sizing.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/Pasteboard.h"
#include "core/Vault/VaultObject.h"
#include "core/Vault/VaultUsage.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "platform/Clipboard/memory/MemoryClipboard.h"
#include "platform/Settings/memory/MemorySettingsStore.h"
#include "tests/support/AccessibleControls.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/ManualClock.h"
#include "tests/support/SignedInVault.h"

using namespace quillmar;
using quillmar::test::await;
using Permission = VaultUser::PermissionOptions;

namespace {

const UserId PaneAnn = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const UserId PaneBob = *UserId::fromString(u"1c7f2b5f-3d4e-4f60-9bac-1d2e3f4a5b6c");

QJsonObject paneLogin(const QString& username)
{
    return QJsonObject { { "type", "credBase" }, { "username", username }, { "password", "pw" },
        { "usages",
            QJsonArray { QJsonObject {
                { "type", "credWeb" }, { "url", QStringLiteral("https://%1.example.com").arg(username) } } } } };
}

// The star's colour (where it is drawn most solidly) and how much of its square it covers.
struct StarInk {
    QColor colour;
    qint64 coverage = 0;
};

StarInk starInk(const LoadingButton& star)
{
    const QImage image = star.icon().pixmap(star.iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
    StarInk ink;
    int solidest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            ink.coverage += qAlpha(pixel);
            if (qAlpha(pixel) > solidest) {
                solidest = qAlpha(pixel);
                ink.colour = QColor(qRed(pixel), qGreen(pixel), qBlue(pixel));
            }
        }
    }
    return ink;
}

} // namespace

// The main window's detail pane of one of Ann's items, against the fake web service.
class TestItemDetailPane : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignedInVault> m_vault;
    std::shared_ptr<User> m_ann;
    platform::MemoryClipboard m_clipboard;
    test::ManualClock m_clock;
    std::unique_ptr<Pasteboard> m_pasteboard;
    int m_banners = 0;
    ObservationToken m_bannerToken;

    std::shared_ptr<VaultObject> loaded(const VaultObjectId& credId)
    {
        for (const auto& object : await(m_vault->managerOf(*m_ann)->reloadAllVaultObject())) {
            if (object->credId() == credId) {
                return object;
            }
        }
        return nullptr;
    }

    std::unique_ptr<ItemDetailPane> paneOf(
        const std::shared_ptr<VaultObject>& object, std::function<void()> deleted = {})
    {
        ItemDetailPane::Services services;
        services.model.notifications = &m_vault->notifications();
        services.model.settings = std::make_shared<platform::MemorySettingsStore>(u"pane"_qs);
        services.model.makeBiometric = [] { return nullptr; };
        services.model.eventClient = m_vault->client();
        services.detail.model.settings = services.model.settings;
        services.detail.model.makeBiometric = services.model.makeBiometric;
        services.detail.pasteboard = m_pasteboard.get();
        services.detail.clipboard = &m_clipboard;
        services.detail.clock = &m_clock;
        services.detail.notifications = &m_vault->notifications();
        services.detail.openURL = [](const QUrl&) {};
        auto pane = std::make_unique<ItemDetailPane>(object, m_ann, services, std::move(deleted));
        pane->resize(480, 640);
        return pane;
    }

    VaultObjectId sharedByBob(Permission permission)
    {
        const VaultObjectId credId = m_vault->vault().addItem(PaneBob, paneLogin(u"bob"_qs));
        m_vault->vault().shareItem(credId, PaneAnn, permission.rawValue());
        return credId;
    }

    void requestRemoval(ItemDetailPane& pane)
    {
        m_vault->notifications().post(
            PasswordCommandNotifications::deletePassword.toString(), pane.viewModel().vaultObject().get());
        QTRY_VERIFY(pane.confirmation());
    }

private Q_SLOTS:
    void init()
    {
        LogStore::shared().clear();
        m_vault = std::make_unique<test::SignedInVault>();
        m_ann = m_vault->signIn(PaneAnn, u"ann@example.com"_qs, u"Ann"_qs);
        m_vault->vault().addAccount(PaneBob, u"bob@example.com"_qs, u"Bob"_qs, 2);
        m_pasteboard = std::make_unique<Pasteboard>(m_clipboard, m_clock);
        m_banners = 0;
        m_bannerToken = NotificationCenter::defaultCenter().observe(
            BannerKeys::ShowBanner.toString(), this, [this](const Notification&) { ++m_banners; });
    }

    void cleanup()
    {
        m_bannerToken.cancel();
        m_pasteboard.reset();
        m_ann.reset();
        m_vault.reset();
    }

    void sharedWithListsTheOtherUsersOnlyWhenTheItemMayBeShared_data()
    {
        QTest::addColumn<bool>("owned");
        QTest::addColumn<int>("others");
        QTest::addColumn<bool>("section");
        QTest::newRow("own item, no one else") << true << 0 << true;
        QTest::newRow("own item, three others") << true << 3 << true;
        QTest::newRow("shared to Ann without the share right") << false << 0 << false;
    }

    void sharedWithListsTheOtherUsersOnlyWhenTheItemMayBeShared()
    {
        QFETCH(bool, owned);
        QFETCH(int, others);
        QFETCH(bool, section);
        const VaultObjectId credId = owned ? m_vault->vault().addItem(PaneAnn, paneLogin(u"ann"_qs))
                                           : sharedByBob(Permission { Permission::use, Permission::view });
        for (int i = 0; i < others; ++i) {
            const UserId other = *UserId::fromString(QUuid::createUuid().toString(QUuid::WithoutBraces));
            m_vault->vault().addAccount(other, u"u%1@example.com"_qs.arg(i), u"User %1"_qs.arg(i), 2);
            m_vault->vault().shareItem(credId, other, Permission { Permission::use, Permission::view }.rawValue());
        }
        const std::shared_ptr<VaultObject> object = loaded(credId);
        auto pane = paneOf(object);
        QSignalSpy usersLoaded(object.get(), &VaultObject::usersChanged);
        pane->show();
        QCOMPARE(pane->sharedWithSection() != nullptr, section);
        if (!section) {
            return;
        }
        // The users are reloaded each time the pane is shown.
        QTRY_COMPARE(pane->sharedWithSection()->findChildren<EditShareVaultView*>().size(), others);
        QTRY_COMPARE(m_vault->requestsTo(u"get-vault-object-users"_qs), 1);
        const auto empty = pane->sharedWithSection()->findChildren<FocusableLabel*>(u"noOneHasAccess"_qs);
        QCOMPARE(empty.size(), others == 0 ? 1 : 0);
        if (others == 0) {
            QCOMPARE(empty.constFirst()->text(), u"No one has access to this password"_qs);
        }
        // Dividers between the rows, none after the last.
        QCOMPARE(pane->sharedWithSection()->findChildren<QFrame*>(u"sharedWithDivider"_qs).size(), qMax(0, others - 1));

        // Shown again, the pane loads the users again; as they came back the same, its rows stay as
        // they were rather than being made anew.
        QTRY_COMPARE(usersLoaded.size(), 1);
        const auto rowsShown = [&pane] {
            QList<QPointer<QWidget>> rows;
            for (QWidget* row :
                pane->sharedWithSection()->findChildren<QWidget*>(u"sharedWithRows"_qs)[0]->findChildren<QWidget*>(
                    Qt::FindDirectChildrenOnly)) {
                rows.append(row);
            }
            return rows;
        };
        const QList<QPointer<QWidget>> rows = rowsShown();
        pane->hide();
        pane->show();
        QTRY_COMPARE(usersLoaded.size(), 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(rowsShown(), rows);
        QVERIFY(std::all_of(rows.cbegin(), rows.cend(), [](const QPointer<QWidget>& row) { return !row.isNull(); }));
    }

    void theConfirmationNamesTheItemAndRemovesIt_data()
    {
        QTest::addColumn<bool>("owned");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("endpoint");
        QTest::newRow("own item") << true << u"Delete Password"_qs
                                  << u"Are you sure you want to delete password for \"example.com\"? This action "
                                     "cannot be undone."_qs
                                  << u"delete-vault-object"_qs;
        QTest::newRow("shared item") << false << u"Remove Share"_qs
                                     << u"Are you sure you want to remove this shared password for example.com? "
                                        "This action cannot be undone."_qs
                                     << u"drop-vault-object"_qs;
    }

    void theConfirmationNamesTheItemAndRemovesIt()
    {
        QFETCH(bool, owned);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, endpoint);
        const VaultObjectId credId = owned ? m_vault->vault().addItem(PaneAnn, paneLogin(u"ann"_qs))
                                           : sharedByBob(Permission { Permission::use, Permission::view });
        int deleted = 0;
        auto pane = paneOf(loaded(credId), [&deleted] { ++deleted; });
        pane->show();
        requestRemoval(*pane);
        ItemDetailRemoveConfirmation* confirmation = pane->confirmation();
        QCOMPARE(confirmation->windowTitle(), title);
        QCOMPARE(confirmation->confirmButton()->text(), title);
        QCOMPARE(confirmation->findChild<QLabel*>(u"removeMessage"_qs)->text(), message);

        QTest::mouseClick(confirmation->confirmButton(), Qt::LeftButton);
        // Progress, and a second press meanwhile does nothing.
        QVERIFY(confirmation->confirmButton()->isLoading());
        QTest::mouseClick(confirmation->confirmButton(), Qt::LeftButton);
        confirmation->reject();
        QVERIFY(confirmation->isVisible());
        QTRY_COMPARE(deleted, 1);
        QTRY_VERIFY(!pane->confirmation());
        QCOMPARE(m_vault->requestsTo(endpoint), 1);
        QVERIFY(!pane->viewModel().removingPassword());
        QCOMPARE(m_vault->service().requestsTo(u"/api/log-event"_qs).size(), owned ? 1 : 0);
    }

    void aFailedRemovalShowsABannerAndKeepsTheItem()
    {
        const VaultObjectId credId = m_vault->vault().addItem(PaneAnn, paneLogin(u"ann"_qs));
        int deleted = 0;
        auto pane = paneOf(loaded(credId), [&deleted] { ++deleted; });
        pane->show();
        requestRemoval(*pane);
        m_vault->vault().failNext(u"delete-vault-object"_qs, test::FakeVault::InvalidRequest);
        QTest::mouseClick(pane->confirmation()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!pane->confirmation());
        QTRY_COMPARE(m_banners, 1);
        QCOMPARE(deleted, 0);
        QVERIFY(m_vault->vault().itemIds(PaneAnn).contains(credId));
    }

    void cancellingTheConfirmationRemovesNothing()
    {
        const VaultObjectId credId = m_vault->vault().addItem(PaneAnn, paneLogin(u"ann"_qs));
        auto pane = paneOf(loaded(credId));
        pane->show();
        requestRemoval(*pane);
        QTest::mouseClick(pane->confirmation()->findChild<QPushButton*>(u"cancelRemove"_qs), Qt::LeftButton);
        QTRY_VERIFY(!pane->confirmation());
        QVERIFY(!pane->viewModel().removingPassword());
        QCOMPARE(m_vault->requestsTo(u"delete-vault-object"_qs), 0);
    }

    void theStarShowsProgressAndFlipsBackWhenTheSaveFails()
    {
        const auto object = loaded(m_vault->vault().addItem(PaneAnn, paneLogin(u"ann"_qs)));
        auto pane = paneOf(object);
        pane->show();
        LoadingButton* star = pane->favoriteButton();
        QCOMPARE(star->accessibleName(), u"Favorite"_qs);
        const StarInk hollow = starInk(*star);
        QVERIFY(test::nearColour(hollow.colour, colorOf(ColorName::secondary)));
        m_vault->vault().failNext(u"update-vault-object"_qs, test::FakeVault::InvalidRequest);
        QTest::mouseClick(star, Qt::LeftButton);
        QVERIFY(object->isFavorited());
        QVERIFY(star->isLoading());
        const StarInk filled = starInk(*star);
        QVERIFY(test::nearColour(filled.colour, colorOf(ColorName::yellow)));
        QVERIFY2(filled.coverage > hollow.coverage * 3 / 2, "the favourite's star is filled, the other only outlined");
        QTest::mouseClick(star, Qt::LeftButton);
        QTRY_VERIFY(!star->isLoading());
        QVERIFY(!object->isFavorited());
        const StarInk back = starInk(*star);
        QVERIFY(test::nearColour(back.colour, colorOf(ColorName::secondary)));
        QCOMPARE(back.coverage, hollow.coverage);
        QTRY_COMPARE(m_banners, 1);
        QCOMPARE(m_vault->requestsTo(u"update-vault-object"_qs), 1);
    }

    // The detail and the add and edit forms sit on the app background: its picture shows through
    // the scrolling page where the page has nothing of its own.
    void theScreensSitOnTheAppBackground_data()
    {
        QTest::addColumn<int>("screen");
        QTest::newRow("detail") << 0;
        QTest::newRow("add") << 1;
        QTest::newRow("edit") << 2;
    }
    void theScreensSitOnTheAppBackground()
    {
        QFETCH(int, screen);
        const auto object = loaded(m_vault->vault().addItem(PaneAnn, paneLogin(u"ann"_qs)));
        std::unique_ptr<QWidget> shown;
        if (screen == 0) {
            shown = paneOf(object);
        } else if (screen == 1) {
            shown = std::make_unique<AddPasswordView>(m_ann, std::nullopt, AppContext(AppContext::Main {}),
                PasswordFormServices {}, [](std::shared_ptr<VaultObject>) {});
        } else {
            shown = std::make_unique<EditPasswordView>(m_ann, object);
        }
        shown->resize(480, 640);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        auto* background = shown->findChild<BackgroundView*>();
        QVERIFY(background);
        BackgroundView bare(new QWidget);
        bare.resize(background->size());
        const QImage picture = bare.grab().toImage();
        const QImage drawn = background->grab().toImage();
        // Beside the page's content, near the bottom of the screen.
        const QPoint spot(2, background->height() - 4);
        QVERIFY2(test::nearColour(drawn.pixelColor(spot), picture.pixelColor(spot), 2),
            qPrintable(drawn.pixelColor(spot).name() + u" for "_qs + picture.pixelColor(spot).name()));
    }

    void everyControlIsNamedAndReachedByTab()
    {
        const VaultObjectId credId = m_vault->vault().addItem(PaneAnn, paneLogin(u"ann"_qs));
        m_vault->vault().shareItem(credId, PaneBob, Permission { Permission::use, Permission::view }.rawValue());
        auto pane = paneOf(loaded(credId));
        pane->show();
        QTRY_COMPARE(pane->sharedWithSection()->findChildren<EditShareVaultView*>().size(), 1);
        QCOMPARE(test::accessibilityProblems(*pane), QStringList());
    }

    void theEditAndShareSheetsOpenAfterTheGateAndLowerTheirFlagOnClose()
    {
        const auto object = loaded(m_vault->vault().addItem(PaneAnn, paneLogin(u"ann"_qs)));
        auto pane = paneOf(object);
        pane->show();
        m_vault->notifications().post(PasswordCommandNotifications::editPassword.toString(), object.get());
        QTRY_VERIFY(pane->sheet());
        QVERIFY(pane->viewModel().editingPassword());
        QCOMPARE(pane->sheet()->minimumWidth(), int(Sizing::minSheetWidth));
        pane->sheet()->reject();
        QTRY_VERIFY(!pane->viewModel().editingPassword());
        QTRY_VERIFY(!pane->sheet());
        m_vault->notifications().post(PasswordCommandNotifications::sharePassword.toString(), object.get());
        QTRY_VERIFY(pane->sheet());
        QVERIFY(pane->viewModel().sharingPassword());
    }

    // The edit and share sheets are named; the share sheet shows outside text (an item's title) as it
    // is, never as markup.
    void theSheetsAreNamedAndShowTheTitleAsPlainText()
    {
        const QString title = u"<b>Bank</b> <img src=\"file:///etc/passwd\">"_qs;
        auto object = VaultObject::make(PaneAnn, u"user"_qs, u"pw"_qs);
        object->setUsages({ VaultUsage(CredAndroid(u"com.example"_qs, title)) });
        const auto user = User::make(u"ann@example.com"_qs, u"Ann"_qs, PaneAnn, {});

        EditPasswordView edit(user, object);
        SharePasswordView share(user, object);
        auto* heading = share.findChild<QLabel*>(u"shareHeading"_qs);
        QVERIFY(heading);
        QCOMPARE(heading->text(), u"Share password of "_qs + object->title());
        QCOMPARE(heading->textFormat(), Qt::PlainText);
        QCOMPARE(edit.accessibleName(), u"Edit Password"_qs);
        QCOMPARE(share.accessibleName(), u"Share Password"_qs);
    }
};

QTEST_MAIN(TestItemDetailPane)
#include "TestItemDetailPane.moc"
