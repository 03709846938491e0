#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QElapsedTimer>
#include <QTest>

#include "app/Sharing/EditShareVaultViewModel.h"
#include "app/Sharing/SharePasswordWithEmailViewModel.h"
#include "app/Sharing/ui/EditShareVaultView.h"
#include "app/Sharing/ui/PermissionLevelMenu.h"
#include "app/Sharing/ui/SharePasswordView.h"
#include "app/Sharing/ui/SharePasswordWithEmailView.h"
#include "app/MainWindow/PasswordCommandKeys.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/BackgroundView.h"
#include "core/DesignKit/ui/InputFieldContainer.h"
#include "core/DesignKit/ui/LoadingButton.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "tests/app/Sharing/ui/SharingFixture.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/LogLines.h"

using namespace quillmar;
using namespace quillmar::test;
using Permission = VaultUser::PermissionOptions;

namespace {

enum class Setup {
    none,
    bobHolds,
    bobDunked,
    bobHasNoVaultKey,
    shareRefused,
    bobUnsigned,
    bobWronglySigned,
    saveFails
};

QAction* entry(PermissionLevelMenu& menu, const QString& text)
{
    for (QAction* action : menu.entries()->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Setup)

// Sharing one of Ann's items by e-mail from the item's detail pane, and changing or stopping a share
// from its "Shared with" rows, against the fake web service through Ann's real vault session.
class TestShareByEmail : public QObject {
    Q_OBJECT

    std::unique_ptr<SharingFixture> m_fixture;
    QPalette m_palette;

    SharePasswordView* openShareSheet(ItemDetailPane& pane)
    {
        m_fixture->signedIn().notifications().post(
            PasswordCommandNotifications::sharePassword.toString(), pane.viewModel().vaultObject().get());
        if (!QTest::qWaitFor([&] { return pane.sheet() != nullptr; })) {
            return nullptr;
        }
        return qobject_cast<SharePasswordView*>(pane.sheet()->content());
    }

private Q_SLOTS:
    // The application's palette, set before any window as the application sets it.
    void init()
    {
        m_palette = QApplication::palette();
        QApplication::setPalette(darkPalette());
        m_fixture = std::make_unique<SharingFixture>();
    }
    void cleanup()
    {
        m_fixture.reset();
        QApplication::setPalette(m_palette);
    }

    void theSheetOpensOnEmailAndEverySwitchBuildsAFreshPage()
    {
        const auto object = m_fixture->loaded(m_fixture->vault().addItem(ShareAnn, m_fixture->login(u"ann"_qs)));
        auto pane = m_fixture->paneOf(object);
        pane->show();
        SharePasswordView* sheet = openShareSheet(*pane);
        QVERIFY(sheet);
        QCOMPARE(sheet->selectedMethod(), SharePasswordView::Method::email);
        QCOMPARE(sheet->findChild<QLabel*>(u"shareHeading"_qs)->text(), u"Share password of "_qs + object->title());
        auto* page = qobject_cast<SharePasswordWithEmailView*>(sheet->page());
        QVERIFY(page);
        // The sheet lies on the application's background, its page included.
        auto* background = sheet->findChild<BackgroundView*>();
        QVERIFY(background && background->isAncestorOf(page));
        // The address is typed as on the sign-in page: no predictions, the e-mail keys, no frame of its own.
        auto* address = page->findChild<QLineEdit*>(u"email"_qs);
        QCOMPARE(address->placeholderText(), u"Email address"_qs);
        QCOMPARE(address->inputMethodHints(), Qt::ImhNoPredictiveText | Qt::ImhEmailCharactersOnly);
        QVERIFY(!address->hasFrame());
        QTest::keyClicks(address, u"bob@"_qs);
        QVERIFY(!page->findChild<LoadingButton*>(u"shareButton"_qs)->isEnabled());
        QTest::keyClicks(page->findChild<QLineEdit*>(u"email"_qs), u"example.com"_qs);
        QVERIFY(page->findChild<LoadingButton*>(u"shareButton"_qs)->isEnabled());
        page->viewModel().setPermission(Permission { Permission::use, Permission::view });

        QTest::mouseClick(sheet->findChild<QPushButton*>(u"segment1"_qs), Qt::LeftButton);
        QCOMPARE(sheet->selectedMethod(), SharePasswordView::Method::users);
        QTest::mouseClick(sheet->findChild<QPushButton*>(u"segment0"_qs), Qt::LeftButton);
        auto* fresh = qobject_cast<SharePasswordWithEmailView*>(sheet->page());
        QVERIFY(fresh && fresh != page);
        QCOMPARE(fresh->findChild<QLineEdit*>(u"email"_qs)->text(), QString());
        QCOMPARE(fresh->findChild<PermissionLevelMenu*>()->text(), u"User"_qs);

        QTest::mouseClick(sheet->findChild<QPushButton*>(u"cancelButton"_qs), Qt::LeftButton);
        QTRY_VERIFY(!pane->sheet());
    }

    // A method is read back only from its segment's title, exactly.
    void methodsAreReadFromTheirTitles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<SharePasswordView::Method>>("method");
        QTest::newRow("Email") << u"Email"_qs << std::optional(SharePasswordView::Method::email);
        QTest::newRow("Previously Shared")
            << u"Previously Shared"_qs << std::optional(SharePasswordView::Method::users);
        QTest::newRow("Group") << u"Group"_qs << std::optional(SharePasswordView::Method::group);
        QTest::newRow("other letter case") << u"Previously shared"_qs << std::optional<SharePasswordView::Method>();
        QTest::newRow("case name") << u"users"_qs << std::optional<SharePasswordView::Method>();
        QTest::newRow("trailing blank") << u"Group "_qs << std::optional<SharePasswordView::Method>();
        QTest::newRow("empty") << QString() << std::optional<SharePasswordView::Method>();
    }
    void methodsAreReadFromTheirTitles()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<SharePasswordView::Method>, method);
        QCOMPARE(enumFromRawValue<SharePasswordView::Method>(QStringView(text)), method);
        if (method) {
            QCOMPARE(SharePasswordView::methodTitle(*method), text);
        }
    }

    void sharingByEmail_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("fieldError");
        QTest::addColumn<QString>("banner");
        QTest::addColumn<bool>("shared");

        QTest::newRow("no vault account")
            << Setup::none << u"nobody@example.com"_qs << u"Not vault account email"_qs << QString() << false;
        QTest::newRow("already a holder, as typed") << Setup::bobHolds << u"Bob@Example.com"_qs
                                                    << u"Already shared with Bob@Example.com"_qs << QString() << false;
        QTest::newRow("the owner") << Setup::none << u"ann@example.com"_qs
                                   << u"ann@example.com is the owner of this password."_qs << QString() << false;
        QTest::newRow("recipient without a vault")
            << Setup::bobHasNoVaultKey << u"bob@example.com"_qs << QString()
            << u"Can not share / This user \"bob@example.com\" hasn't setup their account"_qs << false;
        QTest::newRow("refused by the service") << Setup::shareRefused << u"bob@example.com"_qs
                                                << u"You can not share with bob@example.com"_qs << QString() << false;
        QTest::newRow("no signed key") << Setup::bobUnsigned << u"bob@example.com"_qs << QString()
                                       << u"No signed key found"_qs << false;
        QTest::newRow("signature does not match")
            << Setup::bobWronglySigned << u"bob@example.com"_qs << QString() << u"Failed to verify key"_qs << false;
        QTest::newRow("success") << Setup::none << u"bob@example.com"_qs << QString() << QString() << true;
        QTest::newRow("a stopped share is shared again in a second entry")
            << Setup::bobDunked << u"bob@example.com"_qs << QString() << QString() << true;
        QTest::newRow("the timestamp save fails after the share")
            << Setup::saveFails << u"bob@example.com"_qs << QString() << QString() << true;
    }

    void sharingByEmail()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, email);
        QFETCH(QString, fieldError);
        QFETCH(QString, banner);
        QFETCH(bool, shared);
        FakeVault& vault = m_fixture->vault();
        const VaultObjectId credId = vault.addItem(ShareAnn, m_fixture->login(u"ann"_qs));
        if (setup == Setup::bobHolds) {
            vault.shareItem(credId, ShareBob, 7);
        } else if (setup == Setup::bobDunked) {
            vault.shareItem(credId, ShareBob, 0);
        }
        const auto object = m_fixture->loaded(credId);
        switch (setup) {
        case Setup::bobHasNoVaultKey:
            vault.failNext(u"get-vault-public-key"_qs, FakeVault::UnknownKey);
            break;
        case Setup::shareRefused:
            vault.failNext(u"share-vault-object"_qs, FakeVault::InvalidRequest);
            break;
        case Setup::bobUnsigned:
            vault.setKeySignature(ShareBob, FakeVault::KeySignature::None);
            break;
        case Setup::bobWronglySigned:
            vault.setKeySignature(ShareBob, FakeVault::KeySignature::Wrong);
            break;
        case Setup::saveFails:
            vault.failNext(u"update-vault-object"_qs, FakeVault::InvalidRequest);
            break;
        default:
            break;
        }
        const qsizetype usersBefore = object->users().size();
        const auto updatedBefore = object->updatedAt();
        auto pane = m_fixture->paneOf(object);
        pane->show();
        SharePasswordView* sheet = openShareSheet(*pane);
        QVERIFY(sheet);
        auto* page = qobject_cast<SharePasswordWithEmailView*>(sheet->page());
        auto* field = page->findChild<QLineEdit*>(u"email"_qs);
        QTest::keyClicks(field, email);
        // Return shares whatever the button says.
        QTest::keyClick(field, Qt::Key_Return);

        if (shared) {
            QTRY_VERIFY(!pane->sheet());
            // Exactly one entry more: after a stopped share the person is listed twice, the stopped
            // entry first.
            QCOMPARE(object->users().size(), usersBefore + 1);
            const QList<VaultUser> entries = m_fixture->entriesOf(*object, ShareBob);
            QCOMPARE(entries.size(), setup == Setup::bobDunked ? 2 : 1);
            QCOMPARE(entries.constLast().permission(), Permission::use);
            QCOMPARE(
                entries.constFirst().permission(), setup == Setup::bobDunked ? Permission::dunked : Permission::use);
            QCOMPARE(m_fixture->events(), QStringList { u"password_sharing"_qs });
            QVERIFY(object->updatedAt() != updatedBefore);
            QVERIFY(vault.payload(credId, ShareBob));
            QTRY_COMPARE(m_fixture->signedIn().requestsTo(u"update-vault-object"_qs), 1);
            // Only the failing save is looked for: a save still answering when a row's service goes
            // away may log too.
            if (setup == Setup::saveFails) {
                QTRY_VERIFY(!logLines(u"Generic", LogLevel::Error)
                                 .filter(u"Failed to update vault object timestamp"_qs)
                                 .isEmpty());
            }
            QVERIFY(m_fixture->banners.isEmpty());
            return;
        }
        auto* container = page->findChild<InputFieldContainer*>();
        if (!banner.isEmpty()) {
            QTRY_COMPARE(m_fixture->banners.size(), 1);
            QVERIFY(m_fixture->bannerTexts().constFirst().endsWith(banner));
        } else {
            QTRY_VERIFY(container->showsError());
            QCOMPARE(page->viewModel().errorLabel(), fieldError);
        }
        QCOMPARE(page->viewModel().errorLabel(), fieldError);
        QVERIFY(pane->sheet());
        QCOMPARE(object->users().size(), usersBefore);
        QVERIFY(m_fixture->events().isEmpty());
        QVERIFY(!vault.payload(credId, ShareBob) || setup == Setup::bobHolds);
    }

    void theRecipientSeesTheItemAfterItsNextLoad()
    {
        const auto bob = m_fixture->signedIn().signIn(ShareDave, u"dave@example.com"_qs, u"Dave"_qs);
        const auto object = m_fixture->loaded(m_fixture->vault().addItem(ShareAnn, m_fixture->login(u"ann"_qs)));
        auto model = std::make_shared<SharePasswordWithEmailViewModel>(m_fixture->ann, object, m_fixture->services);
        model->setEmail(u"dave@example.com"_qs);
        QVERIFY(await(model->share()));

        const auto items = await(m_fixture->signedIn().managerOf(*bob)->getAllVaultObjects());
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.constFirst()->credId(), object->credId());
        QCOMPARE(items.constFirst()->title(), object->title());
    }

    void theMenuOffersFourLevelsAndRemoveOnlyWhenAsked()
    {
        PermissionLevelMenu plain(Permission(5));
        QStringList texts;
        for (QAction* action : plain.entries()->actions()) {
            texts.append(action->isSeparator() ? u"-"_qs : action->text());
        }
        QCOMPARE(texts, (QStringList { u"User"_qs, u"Viewer"_qs, u"Editor"_qs, u"Admin"_qs }));
        QSignalSpy changes(&plain, &PermissionLevelMenu::permissionChanged);
        // A value no level names is overwritten; the held value again changes nothing.
        entry(plain, u"Admin"_qs)->trigger();
        entry(plain, u"Admin"_qs)->trigger();
        QCOMPARE(changes.size(), 1);
        QCOMPARE(plain.permission().rawValue(), 15u);

        PermissionLevelMenu withRemove(Permission(7), true);
        QCOMPARE(withRemove.entries()->actions().size(), 6);
        QVERIFY(withRemove.entries()->actions().at(4)->isSeparator());
        entry(withRemove, u"Remove"_qs)->trigger();
        QCOMPARE(withRemove.permission().rawValue(), 0u);
    }

    void aSharedWithRowChangesAndStopsTheShare()
    {
        FakeVault& vault = m_fixture->vault();
        const VaultObjectId credId = vault.addItem(ShareAnn, m_fixture->login(u"ann"_qs));
        vault.shareItem(credId, ShareBob, 7);
        const auto object = m_fixture->loaded(credId);
        auto pane = m_fixture->paneOf(object);
        pane->show();
        const auto row = [&] { return pane->findChild<EditShareVaultView*>(u"sharedWithRow"_qs); };
        QTRY_VERIFY(row());
        QCOMPARE(row()->menu()->text(), u"Editor"_qs);
        // The row names the person, and only that: no address under the name.
        QStringList texts;
        for (const QLabel* label : row()->findChildren<QLabel*>()) {
            texts.append(label->text());
        }
        QCOMPARE(texts, QStringList { u"Bob"_qs });

        // "Remove" is drawn in red, readable on the menu; the levels are not red.
        {
            QMenu* entries = row()->menu()->entries();
            entries->popup(row()->menu()->mapToGlobal(QPoint(0, row()->menu()->height())));
            QTRY_VERIFY(entries->isVisible());
            const QImage drawn = entries->grab().toImage();
            const auto area = [&](const QString& text) {
                return entries->actionGeometry(entry(*row()->menu(), text)).adjusted(3, 3, -3, -3);
            };
            QVERIFY(nearColour(drawnTextColour(drawn, area(u"Remove"_qs)), colorOf(ColorName::red)));
            QVERIFY(drawnContrast(drawn, area(u"Remove"_qs)) >= 4.5);
            QVERIFY(!nearColour(drawnTextColour(drawn, area(u"Admin"_qs)), colorOf(ColorName::red)));
            QVERIFY(drawnContrast(drawn, area(u"Admin"_qs)) >= 4.5);
            entries->hide();
        }

        // The same choice sends nothing.
        entry(*row()->menu(), u"Editor"_qs)->trigger();
        QCOMPARE(m_fixture->signedIn().requestsTo(u"share-vault-object"_qs), 0);

        entry(*row()->menu(), u"Viewer"_qs)->trigger();
        QTRY_COMPARE(m_fixture->signedIn().requestsTo(u"share-vault-object"_qs), 1);
        QTRY_COMPARE(m_fixture->entriesOf(*object, ShareBob).constFirst().permission().rawValue(), 3u);
        QTRY_COMPARE(row()->menu()->text(), u"Viewer"_qs);

        // A failed change says so and puts the menu back on what the service accepted.
        vault.failNext(u"share-vault-object"_qs, FakeVault::InvalidRequest);
        entry(*row()->menu(), u"Admin"_qs)->trigger();
        QTRY_COMPARE(m_fixture->banners.size(), 1);
        QTRY_COMPARE(row()->menu()->permission().rawValue(), 3u);
        QCOMPARE(m_fixture->entriesOf(*object, ShareBob).constFirst().permission().rawValue(), 3u);

        // Stopping is asked first, with the keyboard on Cancel: Return there, and on "Stop Sharing" too,
        // sends nothing and the menu goes back.
        for (const QString& focused : { u"Cancel"_qs, u"stopSharing"_qs }) {
            entry(*row()->menu(), u"Remove"_qs)->trigger();
            QTRY_VERIFY(row()->removalConfirmation());
            const QPointer<QMessageBox> confirmation = row()->removalConfirmation();
            QCOMPARE(confirmation->text(), u"Are you sure you want to stop sharing this password with Bob?"_qs);
            QVERIFY(QTest::qWaitForWindowActive(confirmation));
            QTRY_COMPARE(QApplication::focusWidget(), confirmation->button(QMessageBox::Cancel));
            for (int tabs = 0; focused == u"stopSharing" && tabs < 4; ++tabs) {
                if (QApplication::focusWidget()->objectName() != focused) {
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                }
            }
            QCOMPARE(QApplication::focusWidget()->objectName(),
                focused == u"stopSharing" ? focused : confirmation->button(QMessageBox::Cancel)->objectName());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTRY_VERIFY(!confirmation);
            QTRY_COMPARE(row()->menu()->permission().rawValue(), 3u);
            QCOMPARE(m_fixture->signedIn().requestsTo(u"share-vault-object"_qs), 2);
        }

        // Removal goes through without the recipient's signed key (and without the service's).
        vault.setKeySignature(ShareBob, FakeVault::KeySignature::None);
        entry(*row()->menu(), u"Remove"_qs)->trigger();
        QTRY_VERIFY(row()->removalConfirmation());
        // "Stop Sharing" is filled red, its label readable on it.
        const QImage stopDrawn
            = row()->removalConfirmation()->findChild<QPushButton*>(u"stopSharing"_qs)->grab().toImage();
        QVERIFY(nearColour(commonColour(stopDrawn, stopDrawn.rect()), colorOf(ColorName::buttonDestructiveFill)));
        QVERIFY(drawnContrast(stopDrawn, stopDrawn.rect()) >= 4.5);
        QTest::mouseClick(row()->removalConfirmation()->findChild<QPushButton*>(u"stopSharing"_qs), Qt::LeftButton);
        QTRY_COMPARE(m_fixture->entriesOf(*object, ShareBob).constFirst().permission().rawValue(), 0u);
        QTRY_COMPARE(m_fixture->events(), QStringList { u"password_unsharing"_qs });
        QVERIFY(!vault.payload(credId, ShareBob));
    }

    // A second choice made while the first is still on its way waits for it: the service sees them in
    // the order chosen and the row ends on the last.
    void changesMadeInQuickSuccessionGoOutOneAtATime()
    {
        FakeVault& vault = m_fixture->vault();
        const VaultObjectId credId = vault.addItem(ShareAnn, m_fixture->login(u"ann"_qs));
        vault.shareItem(credId, ShareBob, 7);
        const auto object = m_fixture->loaded(credId);
        auto pane = m_fixture->paneOf(object);
        pane->show();
        const auto row = [&] { return pane->findChild<EditShareVaultView*>(u"sharedWithRow"_qs); };
        QTRY_VERIFY(row());
        FakeWebService& service = m_fixture->signedIn().service();
        const QString path = u"/api/share-vault-object"_qs;
        const FakeWebService::Handler real = service.handler("POST", path);
        QElapsedTimer clock;
        QList<qint64> arrivals;
        service.on("POST", path, [real, &clock, &arrivals](const FakeWebService::Request& request) {
            arrivals.append(clock.elapsed());
            return real(request).delayedBy(arrivals.size() == 1 ? 300 : 0);
        });

        clock.start();
        entry(*row()->menu(), u"Viewer"_qs)->trigger();
        entry(*row()->menu(), u"Admin"_qs)->trigger();
        QTRY_COMPARE(m_fixture->signedIn().requestsTo(u"share-vault-object"_qs), 2);
        QTRY_COMPARE(m_fixture->entriesOf(*object, ShareBob).constFirst().permission().rawValue(), 15u);
        const auto sent = service.requestsTo(path);
        QCOMPARE(sent[0].json().value(u"permission"_qs).toInt(), 3);
        QCOMPARE(sent[1].json().value(u"permission"_qs).toInt(), 15);
        QVERIFY2(arrivals[1] >= 300, "the second change went out before the first was answered");
        QTRY_COMPARE(row()->menu()->text(), u"Admin"_qs);
        QVERIFY(m_fixture->bannerTexts().isEmpty());
    }
};

QTEST_MAIN(TestShareByEmail)
#include "TestShareByEmail.moc"
