#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "app/Sharing/CollectiveUserViewModel.h"
#include "app/Sharing/CollectiveViewModel.h"
#include "app/Sharing/GroupShareRequestViewModel.h"
#include "app/Sharing/SharePasswordWithGroupViewModel.h"
#include "app/Sharing/SharePasswordWithVaultUserViewModel.h"
#include "app/Sharing/ui/CollectiveRowViews.h"
#include "app/Sharing/ui/GroupShareRequestView.h"
#include "app/Sharing/ui/PermissionLevelMenu.h"
#include "app/Sharing/ui/SharePasswordWithGroupView.h"
#include "app/Sharing/ui/SharePasswordWithVaultUserView.h"
#include "app/Shell/ui/QMSheet.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ui/LoadingButton.h"
#include "core/DesignKit/ui/NavigationStack.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "tests/support/ManualClock.h"
#include "core/DesignKit/ui/TextFit.h"
#include "platform/Keychain/memory/MemoryKeychain.h"
#include "core/Foundation/URLError.h"
#include "core/Networking/NetworkingClient.h"
#include "tests/app/Sharing/ui/SharingFixture.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/LogLines.h"
#include "tests/support/ScriptedRequestPerformer.h"
#include "tests/support/Screenshot.h"

using namespace quillmar;
using namespace quillmar::test;

namespace {

const CollectiveId Team = *CollectiveId::fromString(u"4f0c5e8c-6071-4c93-8def-4a5b6c7d8e9f");
const CollectiveId Family = *CollectiveId::fromString(u"5a1d6f9d-7182-4da4-9ef0-5b6c7d8e9fa0");

QStringList namesOf(const QList<VaultUser>& users)
{
    QStringList names;
    for (const VaultUser& user : users) {
        names.append(user.name());
    }
    return names;
}

} // namespace

// Sharing with people shared with before and with groups, and answering group share requests,
// against the fake web service through Ann's real vault session.
class TestShareWithPeopleAndGroups : public QObject {
    Q_OBJECT

    std::unique_ptr<SharingFixture> m_fixture;
    // The accounts of the screens `requestsOf` makes.
    std::shared_ptr<UserStore> m_requestStore;

    // The next share-vault-object-to-group request after `succeeding` ones fails with `status`.
    void failGroupRequestAfter(int succeeding, int status)
    {
        FakeWebService& service = m_fixture->signedIn().service();
        const QString path = u"/api/share-vault-object-to-group"_qs;
        const FakeWebService::Handler real = service.handler("POST", path);
        auto seen = std::make_shared<int>(0);
        service.on("POST", path, [real, seen, succeeding, status](const FakeWebService::Request& request) {
            return (*seen)++ == succeeding ? FakeWebService::Response::envelope(status) : real(request);
        });
    }

    // Ann's pending group share requests, and the screen's model over them as its presenters build it.
    std::shared_ptr<GroupShareRequestViewModel> requestsOf(const QList<GroupShareRequest>& requests)
    {
        VaultState state;
        state.userId = ShareAnn;
        state.groupShareRequests = requests;
        m_fixture->ann->setGroupShareRequest(state);
        m_requestStore = std::make_shared<UserStore>(std::make_shared<platform::MemoryKeychain>(), UserEnvironment {});
        m_requestStore->addUser(m_fixture->ann);
        return std::make_shared<GroupShareRequestViewModel>(
            m_fixture->ann, state, m_requestStore, m_fixture->services.groupShare);
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<SharingFixture>();
        // Team: Ann (admin), Bob (signed), Carol (unsigned). Family: Bob and Dave, both signed.
        FakeVault& vault = m_fixture->vault();
        vault.setKeySignature(ShareCarol, FakeVault::KeySignature::None);
        vault.addGroup(Team, u"Team"_qs, ShareAnn, { ShareAnn, ShareBob, ShareCarol });
        vault.addGroup(Family, u"Family"_qs, ShareAnn, { ShareAnn, ShareBob, ShareDave });
    }
    void cleanup()
    {
        m_requestStore.reset();
        m_fixture.reset();
    }

    void previouslySharedPeopleAreListedSearchedAndShared()
    {
        FakeVault& vault = m_fixture->vault();
        const VaultObjectId credId = vault.addItem(ShareAnn, m_fixture->login(u"ann"_qs));
        vault.shareItem(credId, ShareDave, 3); // holds it: not offered
        for (const UserId& id : { ShareCarol, ShareDave, ShareBob }) {
            vault.addFriend(ShareAnn, id);
        }
        const auto object = m_fixture->loaded(credId);
        auto model = std::make_shared<SharePasswordWithVaultUserViewModel>(m_fixture->ann, object, m_fixture->services);
        SharePasswordWithVaultUserView view(model, [] {});
        view.show();
        QVERIFY(model->isLoadingFriends());
        QTRY_VERIFY(!model->isLoadingFriends());
        // Code order: capitals first.
        QCOMPARE(namesOf(model->recipients()), (QStringList { u"Bob"_qs, u"alice"_qs }));
        // However tall the sheet, the rows stack from the top, one right under the other.
        view.resize(view.width(), 900);
        QCoreApplication::processEvents();
        QList<QWidget*> rows = view.findChildren<QWidget*>(u"vaultUserRow"_qs);
        rows.removeIf([](const QWidget* row) { return !row->isVisible(); });
        QCOMPARE(rows.size(), 2);
        std::sort(rows.begin(), rows.end(), [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
        QVERIFY2(rows[1]->y() - rows[0]->geometry().bottom() <= 12,
            qPrintable(QStringLiteral("%1 then %2").arg(rows[0]->geometry().bottom()).arg(rows[1]->y())));
        // Each row's two lines are seen whole: the e-mail line, descenders and all, lies inside the
        // row's button.
        for (QWidget* row : rows) {
            auto* select = row->findChild<QWidget*>(u"selectButton"_qs);
            auto* detail = row->findChild<QLabel*>(u"rowDetail"_qs);
            QVERIFY(select && detail);
            const QRect line(detail->mapTo(select, QPoint(0, 0)), detail->size());
            QVERIFY2(select->rect().contains(line) && line.height() >= detail->fontMetrics().height(),
                qPrintable(QStringLiteral("line %1+%2 in a row of %3")
                               .arg(line.y())
                               .arg(line.height())
                               .arg(select->height())));
        }
        auto* button = view.findChild<LoadingButton*>(u"shareButton"_qs);
        QVERIFY(!button->isEnabled());
        // The footer row for everyone's permission reads in the callout size.
        auto* footer = view.findChild<QLabel*>(u"permissionForAllTitle"_qs);
        QCOMPARE(footer->text(), u"Set all users' permission to:"_qs);
        QCOMPARE(footer->font().pointSizeF(), fontFor(FontStyle::callout, QApplication::font()).pointSizeF());
        QVERIFY(footer->font().pointSizeF() != fontFor(FontStyle::body, QApplication::font()).pointSizeF());

        model->setSearchText(u"CAROL"_qs);
        QCOMPARE(namesOf(model->shownRecipients()), QStringList { u"alice"_qs });
        model->toggleSelection(ShareCarol);
        model->setSearchText(u"b"_qs);
        QCOMPARE(namesOf(model->shownRecipients()), QStringList { u"Bob"_qs });
        model->toggleSelection(ShareBob);
        // A tick hidden by the search stays.
        QVERIFY(model->selectedRecipientIds().contains(ShareCarol));
        QVERIFY(button->isEnabled());
        model->setRecipientPermission(ShareBob,
            VaultUser::PermissionOptions { VaultUser::PermissionOptions::use, VaultUser::PermissionOptions::view,
                VaultUser::PermissionOptions::edit });
        model->setPermission(
            VaultUser::PermissionOptions { VaultUser::PermissionOptions::use, VaultUser::PermissionOptions::view });
        for (const VaultUser& recipient : model->recipients()) {
            QCOMPARE(recipient.permission().rawValue(), 3u);
        }

        // Carol has no signed key: she fails, Bob is shared with.
        QVERIFY(await(model->shareVaultObject()));
        QTRY_COMPARE(m_fixture->bannerTexts(), QStringList { u"Failed to share with alice / No signed key found"_qs });
        QCOMPARE(m_fixture->events(), QStringList { u"password_sharing"_qs });
        QCOMPARE(m_fixture->entriesOf(*object, ShareBob).size(), 1);
        QVERIFY(m_fixture->entriesOf(*object, ShareCarol).isEmpty());
        QCOMPARE(vault.package(credId, ShareBob).isEmpty(), false);
    }

    // Space on a row ticks or unticks the person and leaves the keyboard on that row, though the rows
    // are made anew; a permission chosen from the row's menu leaves it on the menu.
    void theKeyboardStaysOnTheRowItChanges()
    {
        const VaultObjectId credId = m_fixture->vault().addItem(ShareAnn, m_fixture->login(u"ann"_qs));
        for (const UserId& id : { ShareCarol, ShareBob }) {
            m_fixture->vault().addFriend(ShareAnn, id);
        }
        const auto object = m_fixture->loaded(credId);
        auto model = std::make_shared<SharePasswordWithVaultUserViewModel>(m_fixture->ann, object, m_fixture->services);
        SharePasswordWithVaultUserView view(model, [] {});
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTRY_VERIFY(!model->isLoadingFriends());
        const auto part = [&view](const QString& person, const QString& name) -> QWidget* {
            for (QWidget* row : view.findChildren<QWidget*>(u"vaultUserRow"_qs)) {
                if (row->isVisible() && row->accessibleName() == person) {
                    return row->findChild<QWidget*>(name);
                }
            }
            return nullptr;
        };
        part(u"Bob"_qs, u"selectButton"_qs)->setFocus(Qt::TabFocusReason);
        for (const bool ticked : { true, false }) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
            QTRY_COMPARE(model->selectedRecipientIds().contains(ShareBob), ticked);
            QTRY_COMPARE(QApplication::focusWidget(), part(u"Bob"_qs, u"selectButton"_qs));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* menu = qobject_cast<PermissionLevelMenu*>(part(u"Bob"_qs, u"permissionLevelMenu"_qs));
        QCOMPARE(QApplication::focusWidget(), menu);
        for (QAction* action : menu->entries()->actions()) {
            if (action->text() == u"Editor") {
                action->trigger();
            }
        }
        QTRY_COMPARE(part(u"Bob"_qs, u"permissionLevelMenu"_qs)->property("text").toString(), u"Editor"_qs);
        QTRY_COMPARE(QApplication::focusWidget(), part(u"Bob"_qs, u"permissionLevelMenu"_qs));
        // The keyboard walks the rows in the order they are drawn: a person's tick, then the menu.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), part(u"alice"_qs, u"selectButton"_qs));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), part(u"alice"_qs, u"permissionLevelMenu"_qs));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), view.findChild<QWidget*>(u"permissionForAll"_qs));
    }

    // In the sheet that hosts the page, Tab goes along the list row by row: each person's tick, then
    // that person's menu, and only then the controls under the list.
    void inTheSheetTabWalksTheListRowByRow()
    {
        const VaultObjectId credId = m_fixture->vault().addItem(ShareAnn, m_fixture->login(u"ann"_qs));
        for (const UserId& id : { ShareCarol, ShareBob }) {
            m_fixture->vault().addFriend(ShareAnn, id);
        }
        auto model = std::make_shared<SharePasswordWithVaultUserViewModel>(
            m_fixture->ann, m_fixture->loaded(credId), m_fixture->services);
        QWidget window;
        window.resize(800, 700);
        window.show();
        ManualClock clock;
        SheetHost sheet(
            &window, new SharePasswordWithVaultUserView(model, [] {}), QSize(500, 500), BannerView::center(), clock);
        sheet.show();
        QTRY_VERIFY(!model->isLoadingFriends());
        QStringList walk;
        for (const QWidget* stop : sheet.keyViewOrder()) {
            const QString person = stop->parentWidget()->accessibleName();
            walk.append(person.isEmpty() ? stop->objectName() : person + u' ' + stop->objectName());
        }
        walk.removeAll(QString());
        QCOMPARE(walk,
            (QStringList { u"search"_qs, u"Bob selectButton"_qs, u"Bob permissionLevelMenu"_qs,
                u"alice selectButton"_qs, u"alice permissionLevelMenu"_qs, u"permissionForAll"_qs }));
    }

    void noFriendsLeftShowsTheEmptyState()
    {
        const VaultObjectId credId = m_fixture->vault().addItem(ShareAnn, m_fixture->login(u"ann"_qs));
        m_fixture->vault().shareItem(credId, ShareBob, 15);
        m_fixture->vault().addFriend(ShareAnn, ShareBob);
        const auto object = m_fixture->loaded(credId);
        auto model = std::make_shared<SharePasswordWithVaultUserViewModel>(m_fixture->ann, object, m_fixture->services);
        SharePasswordWithVaultUserView view(model, [] {});
        view.show();
        QTRY_VERIFY(!model->isLoadingFriends());
        QVERIFY(view.findChild<QLabel*>(u"emptyState"_qs)->isVisible());
        // Nothing ticked: nothing shared, yet the run still marks the item changed and saves it.
        const auto updatedBefore = object->updatedAt();
        QVERIFY(!await(model->shareVaultObject()));
        QVERIFY(object->updatedAt() != updatedBefore);
        QTRY_COMPARE(m_fixture->signedIn().requestsTo(u"update-vault-object"_qs), 1);
        QVERIFY(m_fixture->events().isEmpty());
    }

    void groupsShowTheirSignedMembersAndShareOneRequestEach()
    {
        const VaultObjectId credId = m_fixture->vault().addItem(ShareAnn, m_fixture->login(u"ann"_qs));
        const auto object = m_fixture->loaded(credId);
        auto model = std::make_shared<SharePasswordWithGroupViewModel>(m_fixture->ann, object, m_fixture->services);
        SharePasswordWithGroupView view(model, [] {});
        view.show();
        QTRY_COMPARE(model->state(), SharePasswordWithGroupViewModel::State::loaded);
        QCOMPARE(model->groups().size(), 2);
        CollectiveViewModel* team = model->groups()[0];
        CollectiveViewModel* family = model->groups()[1];
        QCOMPARE(team->users().size(), 2); // the admin is left out
        auto* carolRow = view.findChildren<CollectiveUserRowView*>().at(1);
        QCOMPARE(carolRow->member()->user().name(), u"alice"_qs);
        QVERIFY(!carolRow->isEnabled());

        team->setSelected(true);
        QVERIFY(team->users()[0]->isSelected());
        QVERIFY(!team->users()[1]->isSelected()); // no signed key: never ticked
        model->setSearchText(u"BOB"_qs);
        QCOMPARE(model->searchResult().size(), 2); // once per group
        // Each listing is its own member, known by the person's id and then the group's, in lower case.
        const QString bobInTeam = model->searchResult()[0]->id();
        QCOMPARE(bobInTeam.size(), 72);
        QCOMPARE(bobInTeam, (ShareBob.uuidString() + team->collective().groupId.uuidString()).toLower());
        QCOMPARE(model->searchResult()[1]->id(),
            (ShareBob.uuidString() + family->collective().groupId.uuidString()).toLower());
        model->searchResult()[1]->setSelected(true);
        QVERIFY(family->users()[0]->isSelected());
        model->setSearchText(QString());

        await(model->shareWithGroups());
        QCOMPARE(m_fixture->vault().groupShareRecipients(credId), (QList<UserId> { ShareBob, ShareBob }));
        QCOMPARE(m_fixture->signedIn().requestsTo(u"share-vault-object-to-group"_qs), 2);
        QCOMPARE(m_fixture->entriesOf(*object, ShareBob).size(), 1); // refreshed by id, no duplicates
        QCOMPARE(m_fixture->events(), QStringList { u"password_sharing"_qs });
        QVERIFY(m_fixture->vault().payload(credId, ShareBob));
    }

    // A member row reads name over e-mail with the tick at its far end, both lines whole; the tick is a
    // filled circle with the check cut out of it once ticked, an empty ring before, as the group's is.
    void memberRowsShowBothLinesAndEndWithTheirTick()
    {
        const auto object = m_fixture->loaded(m_fixture->vault().addItem(ShareAnn, m_fixture->login(u"ann"_qs)));
        auto model = std::make_shared<SharePasswordWithGroupViewModel>(m_fixture->ann, object, m_fixture->services);
        SharePasswordWithGroupView view(model, [] {});
        view.resize(500, 600);
        view.show();
        QTRY_COMPARE(model->state(), SharePasswordWithGroupViewModel::State::loaded);
        CollectiveViewModel* team = model->groups()[0];
        team->setExpanded(true);
        team->setSelected(true);
        QCoreApplication::processEvents();
        test::saveScreenshot(view, u"group-member-rows.png"_qs);
        const QStringList misfits = textThatDoesNotFit(&view);
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join(u'\n')));
        const QList<CollectiveUserRowView*> rows = view.findChildren<CollectiveUserRowView*>();
        QVERIFY(!rows.isEmpty());
        for (CollectiveUserRowView* row : rows) {
            if (!row->isVisible()) {
                continue;
            }
            const QString who = row->member()->user().name();
            auto* title = row->findChild<QLabel*>(u"rowTitle"_qs);
            auto* detail = row->findChild<QLabel*>(u"rowDetail"_qs);
            auto* tick = row->findChild<QLabel*>(u"tick"_qs);
            QVERIFY(title && detail && tick);
            for (QLabel* line : { title, detail }) {
                const QRect inRow(line->mapTo(row, QPoint(0, 0)), line->size());
                QVERIFY2(row->rect().contains(inRow) && line->height() >= line->fontMetrics().height(),
                    qPrintable(QStringLiteral("%1: line %2+%3 in a row of %4")
                                   .arg(who)
                                   .arg(inRow.y())
                                   .arg(line->height())
                                   .arg(row->height())));
            }
            const QRect tickInRow(tick->mapTo(row, QPoint(0, 0)), tick->size());
            QVERIFY2(tickInRow.left() > title->mapTo(row, QPoint(title->width(), 0)).x(), qPrintable(who));
            QVERIFY2(row->width() - tickInRow.right() < 24, qPrintable(who));

            // Inside the ring, off the check: filled once ticked, clear before; on the check: clear.
            const QImage picture = tick->pixmap().toImage();
            const qreal scale = picture.width() / 22.0;
            const auto alphaAt
                = [&](qreal x, qreal y) { return qAlpha(picture.pixel(int(x * scale), int(y * scale))); };
            QCOMPARE(alphaAt(7, 7) > 200, row->member()->isSelected());
            QCOMPARE(alphaAt(9.5, 14.5), 0);
        }
    }

    void aTickedMemberLeftOutByTheCheckIsNamed()
    {
        FakeVault& vault = m_fixture->vault();
        const VaultObjectId credId = vault.addItem(ShareAnn, m_fixture->login(u"ann"_qs));
        auto model = std::make_shared<SharePasswordWithGroupViewModel>(
            m_fixture->ann, m_fixture->loaded(credId), m_fixture->services);
        await(model->fetchGroups());
        // Dave's key is signed for another address by the time of the share.
        vault.setKeySignature(ShareDave, FakeVault::KeySignature::Wrong);
        await(model->fetchGroups());
        model->groups()[1]->users()[1]->setSelected(true);

        await(model->shareWithGroups());
        QCOMPARE(m_fixture->signedIn().requestsTo(u"share-vault-object-to-group"_qs), 0);
        QTRY_COMPARE(m_fixture->bannerTexts(), QStringList { u"Can not share / Not shared with Dave"_qs });
        // The run still counts as a share.
        QCOMPARE(m_fixture->events(), QStringList { u"password_sharing"_qs });
    }

    // Pressing the button with nothing ticked sends no request, reports the share and closes the sheet.
    void nothingTickedStillClosesAsAShare()
    {
        const VaultObjectId credId = m_fixture->vault().addItem(ShareAnn, m_fixture->login(u"ann"_qs));
        auto model = std::make_shared<SharePasswordWithGroupViewModel>(
            m_fixture->ann, m_fixture->loaded(credId), m_fixture->services);
        bool closed = false;
        SharePasswordWithGroupView view(model, [&closed] { closed = true; });
        view.show();
        QTRY_COMPARE(model->state(), SharePasswordWithGroupViewModel::State::loaded);
        QTest::mouseClick(view.findChild<LoadingButton*>(u"shareButton"_qs), Qt::LeftButton);
        QTRY_VERIFY(closed);
        QCOMPARE(m_fixture->signedIn().requestsTo(u"share-vault-object-to-group"_qs), 0);
        QCOMPARE(m_fixture->events(), QStringList { u"password_sharing"_qs });
        QVERIFY(m_fixture->bannerTexts().isEmpty());
    }

    void aFailingSecondGroupLeavesTheFirstSharedAndShowsTheError()
    {
        const VaultObjectId credId = m_fixture->vault().addItem(ShareAnn, m_fixture->login(u"ann"_qs));
        auto model = std::make_shared<SharePasswordWithGroupViewModel>(
            m_fixture->ann, m_fixture->loaded(credId), m_fixture->services);
        SharePasswordWithGroupView view(model, [] {});
        view.show();
        QTRY_COMPARE(model->state(), SharePasswordWithGroupViewModel::State::loaded);
        model->groups()[0]->setSelected(true);
        model->groups()[1]->setSelected(true);
        failGroupRequestAfter(1, -502);

        QTest::mouseClick(view.findChild<LoadingButton*>(u"shareButton"_qs), Qt::LeftButton);
        QTRY_COMPARE(m_fixture->banners.size(), 1);
        QCOMPARE(m_fixture->bannerTexts().constFirst(),
            u"Failed to share / A user(s) you tried to share has not been approved"_qs);
        QCOMPARE(m_fixture->vault().groupShareRecipients(credId), QList<UserId> { ShareBob });
        // The list gives way to the error's text.
        QCOMPARE(model->state(), SharePasswordWithGroupViewModel::State::error);
        auto* error = view.findChild<QLabel*>(u"groupError"_qs);
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), u"A user(s) you tried to share has not been approved"_qs);
        QVERIFY(!view.findChild<LoadingButton*>(u"shareButton"_qs)->isVisible());
        QVERIFY(m_fixture->events().isEmpty());
        QVERIFY(!model->isLoading());
    }

    void aRerunAfterAnExpiredSessionSkipsTheGroupsAlreadySent()
    {
        FakeVault& vault = m_fixture->vault();
        const VaultObjectId credId = vault.addItem(ShareAnn, m_fixture->login(u"ann"_qs));
        auto model = std::make_shared<SharePasswordWithGroupViewModel>(
            m_fixture->ann, m_fixture->loaded(credId), m_fixture->services);
        await(model->fetchGroups());
        model->groups()[0]->setSelected(true);
        model->groups()[1]->setSelected(true);
        // The session runs out just after the first group's request went through.
        FakeWebService& service = m_fixture->signedIn().service();
        const QString path = u"/api/share-vault-object-to-group"_qs;
        const FakeWebService::Handler real = service.handler("POST", path);
        auto expired = std::make_shared<bool>(false);
        service.on("POST", path, [real, &vault, expired](const FakeWebService::Request& request) {
            const FakeWebService::Response response = real(request);
            if (!*expired) {
                *expired = true;
                vault.expireSessions(ShareAnn);
            }
            return response;
        });

        await(model->shareWithGroups());
        // Family's first request still carried the expired session; the rerun sends only Family.
        QStringList groups;
        for (const auto& request : service.requestsTo(path)) {
            groups.append(request.json().value(u"groupId"_qs).toString());
        }
        QCOMPARE(groups, (QStringList { Team.uuidString(), Family.uuidString(), Family.uuidString() }));
        QCOMPARE(vault.groupShareRecipients(credId), (QList<UserId> { ShareBob, ShareBob, ShareDave }));
        QCOMPARE(m_fixture->events(), QStringList { u"password_sharing"_qs });
        QVERIFY(m_fixture->bannerTexts().isEmpty());
    }

    // The lists of groups and of people are reads: when the service does not answer in time they are
    // asked again, three times in all, each with the basic credential.
    void theListsAreAskedAgainWhenTheServiceDoesNotAnswer_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("groups") << u"group/get-all"_qs;
        QTest::newRow("people") << u"friends/get-all"_qs;
    }
    void theListsAreAskedAgainWhenTheServiceDoesNotAnswer()
    {
        QFETCH(QString, list);
        auto performer = std::make_shared<ScriptedRequestPerformer>();
        for (int attempt = 0; attempt < 3; ++attempt) {
            performer->thenThrow(URLError(QNetworkReply::TimeoutError, u"The request timed out."_qs));
        }
        SharingServices services = m_fixture->services;
        services.networkClient
            = std::make_shared<NetworkingClient>(performer, std::make_shared<FixedNetworkMonitor>(true));
        const auto object = m_fixture->loaded(m_fixture->vault().addItem(ShareAnn, m_fixture->login(u"ann"_qs)));
        if (list == u"group/get-all"_qs) {
            auto model = std::make_shared<SharePasswordWithGroupViewModel>(m_fixture->ann, object, services);
            await(model->fetchGroups());
            QCOMPARE(model->state(), SharePasswordWithGroupViewModel::State::error);
        } else {
            auto model = std::make_shared<SharePasswordWithVaultUserViewModel>(m_fixture->ann, object, services);
            await(model->fetchFriends());
        }
        const QList<ScriptedRequestPerformer::Call> calls = performer->calls();
        QCOMPARE(calls.size(), 3);
        for (const auto& call : calls) {
            QVERIFY2(call.path.path.endsWith(list), qPrintable(call.path.path));
            QCOMPARE(call.credential, APICredential::basic);
        }
    }

    // Whom a user shares with, and the user's own address, stay out of the log when sharing fails: the
    // lines keep their error, and say "<private>" where a person was named.
    void failedSharingNamesNobodyInTheLog_data()
    {
        QTest::addColumn<bool>("listFails"); // the list of people fails, else the share with Carol
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("people");
        QTest::newRow("the list of people")
            << true
            << QString(u"Failed to get friends list for <private>: Unexpected error occured. "_qs
                   + u"Updating Quillmar app may solve this issue: Code -50")
            << QStringList { u"ann@example.com"_qs, u"Ann"_qs };
        QTest::newRow("a share with one of them")
            << false << u"Banner(error): <private> <private> No signed key found"_qs
            << QStringList { u"alice"_qs, u"carol@example.com"_qs };
    }
    void failedSharingNamesNobodyInTheLog()
    {
        QFETCH(bool, listFails);
        QFETCH(QString, line);
        QFETCH(QStringList, people);
        FakeVault& vault = m_fixture->vault();
        const VaultObjectId credId = vault.addItem(ShareAnn, m_fixture->login(u"ann"_qs));
        vault.addFriend(ShareAnn, ShareCarol);
        if (listFails) {
            vault.failNext(u"friends/get-all"_qs, -50);
        }
        LogStore::shared().clear();
        auto model = std::make_shared<SharePasswordWithVaultUserViewModel>(
            m_fixture->ann, m_fixture->loaded(credId), m_fixture->services);
        await(model->fetchFriends());
        if (!listFails) {
            // Carol has no signed key.
            model->toggleSelection(ShareCarol);
            QVERIFY(!await(model->shareVaultObject()));
        }
        const QStringList lines = test::logLines(u"Generic", LogLevel::Error);
        QVERIFY2(lines.contains(line), qPrintable(lines.join(u'\n')));
        for (const LogEntry& entry : LogStore::shared().entries(QDateTime())) {
            for (const QString& person : people) {
                QVERIFY2(!entry.message.contains(person), qPrintable(entry.message));
            }
        }
    }

    void aFailedLoadShowsItsError()
    {
        m_fixture->vault().failNext(u"group/users"_qs, -50);
        auto model = std::make_shared<SharePasswordWithGroupViewModel>(m_fixture->ann,
            m_fixture->loaded(m_fixture->vault().addItem(ShareAnn, m_fixture->login(u"ann"_qs))), m_fixture->services);
        await(model->fetchGroups());
        QCOMPARE(model->state(), SharePasswordWithGroupViewModel::State::error);
        QCOMPARE(model->errorText(), u"Invalid Collective"_qs);
        QTRY_COMPARE(m_fixture->banners.size(), 1);
    }

    void groupShareRequestsAreAnsweredInOrder()
    {
        FakeVault& vault = m_fixture->vault();
        // An item Ann shared with the team before Dave joined it.
        const VaultObjectId credId = vault.addItem(ShareAnn, m_fixture->login(u"ann"_qs));
        vault.addItem(ShareAnn, m_fixture->login(u"other"_qs));
        auto groupModel = std::make_shared<SharePasswordWithGroupViewModel>(
            m_fixture->ann, m_fixture->loaded(credId), m_fixture->services);
        await(groupModel->fetchGroups());
        groupModel->groups()[0]->setSelected(true);
        await(groupModel->shareWithGroups());

        GroupShareRequestView view(
            requestsOf({ GroupShareRequest { Team, ShareDave, u"dave@example.com"_qs, u"Team"_qs },
                GroupShareRequest { Team, ShareCarol, u"carol@example.com"_qs, u"Team"_qs } }),
            true);
        auto* submit = view.findChild<LoadingButton*>(u"submitButton"_qs);
        QVERIFY(!submit->isEnabled());
        QVERIFY(view.findChild<QLabel*>(u"doItLater"_qs));
        const QList<QWidget*> rows = view.findChildren<QWidget*>(u"memberRow"_qs);
        QTest::mouseClick(rows[1]->findChild<QPushButton*>(u"dontShare"_qs), Qt::LeftButton);
        QVERIFY(submit->isEnabled());
        QCOMPARE(submit->text(), u"Share Passwords"_qs);
        QTest::mouseClick(rows[0]->findChild<QPushButton*>(u"dontShare"_qs), Qt::LeftButton);
        QCOMPARE(submit->text(), u"Continue"_qs);
        QTest::mouseClick(rows[0]->findChild<QPushButton*>(u"share"_qs), Qt::LeftButton);
        QCOMPARE(submit->text(), u"Share Passwords"_qs);
        // The answer given is the prominent one of its row, the other stays plain.
        for (const auto& [name, fill] : { std::pair { u"share"_qs, ColorName::buttonPrimaryFill },
                 std::pair { u"dontShare"_qs, ColorName::buttonSecondaryFill } }) {
            const QImage drawn = rows[0]->findChild<QPushButton*>(name)->grab().toImage();
            QVERIFY2(test::nearColour(test::commonColour(drawn, drawn.rect()), colorOf(fill)), qPrintable(name));
        }
        // The main button is the platform's own button, not the filled call to action of other screens.
        const QImage submitDrawn = submit->grab().toImage();
        QVERIFY(!test::nearColour(
            test::commonColour(submitDrawn, submitDrawn.rect()), colorOf(ColorName::buttonPrimaryFill)));

        vault.failNext(u"initiate-vault-share-to-new-group-user"_qs, -54);
        QTest::mouseClick(submit, Qt::LeftButton);
        QTRY_COMPARE(m_fixture->banners.size(), 1);
        QCOMPARE(m_fixture->bannerTexts().constFirst(), u"Failed to initiate share / Unauthorized Permission"_qs);
        QVERIFY(m_fixture->ann->groupShareRequest());
        QTRY_VERIFY(submit->isEnabled());

        QTest::mouseClick(submit, Qt::LeftButton);
        QTRY_VERIFY(!m_fixture->ann->groupShareRequest());
        const auto initiated
            = m_fixture->signedIn().service().requestsTo(u"/api/initiate-vault-share-to-new-group-user"_qs);
        QCOMPARE(initiated.size(), 3);
        QCOMPARE(initiated[1].json().value(u"recipientId"_qs).toString(), ShareDave.uuidString());
        QCOMPARE(initiated[1].json().value(u"willShare"_qs).toBool(), true);
        QCOMPARE(initiated[2].json().value(u"willShare"_qs).toBool(), false);
        // The group's item reaches Dave; the other item does not.
        QVERIFY(vault.payload(credId, ShareDave));
        QCOMPARE(vault.itemIds(ShareDave), QList<VaultObjectId> { credId });
    }

    // Answered after the account has left the store (signed out while the sheet was open): no error,
    // the sheet closes, and nothing is sent or changed.
    void anAccountNoLongerStoredClosesTheScreenWithNothingSent()
    {
        QWidget window;
        window.show();
        test::ManualClock clock;
        auto* view = new GroupShareRequestView(
            requestsOf({ GroupShareRequest { Team, ShareDave, u"dave@example.com"_qs, u"Team"_qs } }), true);
        const QPointer<SheetHost> sheet = QMSheet::present(&window, view, NotificationCenter::defaultCenter(), clock);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        m_requestStore->logout(*m_fixture->ann);
        QTest::mouseClick(view->findChild<QPushButton*>(u"share"_qs), Qt::LeftButton);
        QTest::mouseClick(view->findChild<LoadingButton*>(u"submitButton"_qs), Qt::LeftButton);
        QTRY_VERIFY(!sheet || !sheet->isVisible());
        QVERIFY(m_fixture->banners.isEmpty());
        QVERIFY(
            m_fixture->signedIn().service().requestsTo(u"/api/initiate-vault-share-to-new-group-user"_qs).isEmpty());
        QVERIFY(m_fixture->ann->groupShareRequest());
    }

    // On its own, as the main window's sheet, the screen shows its title; as a page of the account
    // pane's navigation stack the stack's header shows it, and the screen does not repeat it.
    void theTitleShowsOnce()
    {
        const auto model = [this] {
            return requestsOf({ GroupShareRequest { Team, ShareDave, u"dave@example.com"_qs, u"Team"_qs } });
        };
        GroupShareRequestView sheet(model(), true);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QVERIFY(sheet.findChild<QLabel*>(u"sheetTitle"_qs)->isVisible());

        NavigationStack stack(new QWidget, NavigationStack::Mode::sheet);
        stack.registerPage<int>([&model](const int&) -> QWidget* { return new GroupShareRequestView(model(), false); });
        stack.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stack));
        QVERIFY(stack.push(QVariant(1)));
        GroupShareRequestView* page = nullptr;
        QTRY_VERIFY((page = stack.findChild<GroupShareRequestView*>()) && page->isVisible());
        QCOMPARE(stack.title(), u"Group Share Request"_qs);
        QVERIFY(!page->findChild<QLabel*>(u"sheetTitle"_qs)->isVisible());
    }

    // Answered from the keyboard and refused (Carol's key is not signed), the screen stays open with
    // the keyboard back on its main button, not on whatever came next while the button was busy.
    void aRefusedAnswerLeavesTheKeyboardOnTheButton()
    {
        GroupShareRequestView view(
            requestsOf({ GroupShareRequest { Team, ShareCarol, u"carol@example.com"_qs, u"Team"_qs } }), true);
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        auto* submit = view.findChild<LoadingButton*>(u"submitButton"_qs);
        view.findChild<QPushButton*>(u"share"_qs)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        for (int tabs = 0; tabs < 4 && QApplication::focusWidget() != submit; ++tabs) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), submit);
        QTest::keyClick(submit, Qt::Key_Space);
        QTRY_COMPARE(m_fixture->banners.size(), 1);
        QTRY_VERIFY(submit->isEnabled());
        QCOMPARE(QApplication::focusWidget(), submit);
        QVERIFY(m_fixture->ann->groupShareRequest());
    }

    void itemsThatCouldNotBeSharedAreCountedPerRecipient()
    {
        FakeVault& vault = m_fixture->vault();
        const VaultObjectId kept = vault.addItem(ShareAnn, m_fixture->login(u"ann"_qs));
        const VaultObjectId refused = vault.addItem(ShareAnn, m_fixture->login(u"annie"_qs));
        for (const VaultObjectId& credId : { kept, refused }) {
            auto groupModel = std::make_shared<SharePasswordWithGroupViewModel>(
                m_fixture->ann, m_fixture->loaded(credId), m_fixture->services);
            await(groupModel->fetchGroups());
            groupModel->groups()[0]->setSelected(true);
            await(groupModel->shareWithGroups());
        }
        // The service refuses one of the items every time it is sent.
        FakeWebService& service = m_fixture->signedIn().service();
        const QString path = u"/api/share-vault-object"_qs;
        const FakeWebService::Handler real = service.handler("POST", path);
        service.on("POST", path, [real, refused](const FakeWebService::Request& request) {
            return request.json().value(u"credId"_qs).toString() == refused.uuidString()
                ? FakeWebService::Response::envelope(FakeVault::InvalidRequest)
                : real(request);
        });

        GroupShareRequestView view(
            requestsOf({ GroupShareRequest { Team, ShareDave, u"dave@example.com"_qs, u"Team"_qs } }), true);
        QTest::mouseClick(view.findChild<QPushButton*>(u"share"_qs), Qt::LeftButton);
        QTest::mouseClick(view.findChild<LoadingButton*>(u"submitButton"_qs), Qt::LeftButton);

        QTRY_VERIFY(!m_fixture->ann->groupShareRequest());
        QTRY_COMPARE(m_fixture->bannerTexts(),
            QStringList { u"Can not share / 1 passwords were not shared with dave@example.com"_qs });
        QCOMPARE(vault.itemIds(ShareDave), QList<VaultObjectId> { kept });
    }
};

QTEST_MAIN(TestShareWithPeopleAndGroups)
#include "TestShareWithPeopleAndGroups.moc"
