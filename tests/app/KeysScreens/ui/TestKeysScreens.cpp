#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/KeysScreens/ui/DeleteLockableView.h"
#include "app/KeysScreens/ui/KeyDetailView.h"
#include "app/KeysScreens/ui/KeyListRowView.h"
#include "app/KeysScreens/ui/KeyListView.h"
#include "app/KeysScreens/ui/KeyTabView.h"
#include "app/KeysScreens/ui/KeysScreensPages.h"
#include "app/KeysScreens/ui/LockControlToggle.h"
#include "app/KeysScreens/ui/LockControlView.h"
#include "app/KeysScreens/ui/LockDetailView.h"
#include "app/KeysScreens/ui/LockListRowView.h"
#include "app/KeysScreens/ui/LockListView.h"
#include "app/KeysScreens/ui/LockTabView.h"
#include "app/KeysScreens/ui/LockableLabel.h"
#include "app/KeysScreens/ui/SetKeyNameView.h"
#include "app/KeysScreens/ui/SidebarKeyLabel.h"
#include "app/KeysScreens/ui/SidebarLockLabel.h"
#include "app/KeysScreens/KeyDetailViewModel.h"
#include "app/KeysScreens/SetKeyNameViewModel.h"
#include "app/Shell/ui/ConditionalToggle.h"
#include "core/DesignKit/ui/AddItemButton.h"
#include "core/DesignKit/ui/BackgroundView.h"
#include "core/DesignKit/ui/SwitchToggle.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/ui/LoadingButton.h"
#include "core/DesignKit/ui/PasswordField.h"
#include "core/Analytics/AppTracking.h"
#include "core/DesignKit/BannerData.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/ui/EmptyItemPlaceholderView.h"
#include "core/DesignKit/ui/Footnote.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/DesignKit/ui/InputFieldContainer.h"
#include "core/DesignKit/ui/NavigationStack.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/PasswordEditing/ConfirmPasswordViewModel.h"
#include "core/PasswordEditing/ui/ConfirmPasswordView.h"
#include "tests/app/KeysScreens/KeysScreensFixture.h"
#include "tests/support/DrawnContrast.h"

using namespace quillmar;
using quillmar::test::KeysScreensFixture;

namespace {

const QString FobSerial = QStringLiteral("0A:1B:2C:3D:4E:5F");
const QString PhoneSerial = QStringLiteral("0A:1B:2C:3D:4E:60");
const QString LockSerial = QStringLiteral("AA:BB:CC:DD:EE:01");

class RecordingTracker : public AppTracking {
public:
    void logFailedEvent(AppEvents, const TrackingParameters&) override { }
    void logGeneralEvent(AppEvents, const TrackingParameters&) override { }
    void logPageView(PageEvent event, const TrackingParameters&) override { pages.append(event); }
    void logFailedRequest(RequestEvent, const TrackingParameters&) override { }
    void logSuccessfulRequest(RequestEvent, const TrackingParameters&) override { }
    void logAction(ActionEvent, const TrackingParameters&) override { }
    void setUserProperty(const QString&, const QString&) override { }

    QList<PageEvent> pages;
};

// The titles a screen shows, top to bottom: row titles, switches and buttons that are on screen.
QStringList shownTitles(QWidget& screen)
{
    screen.show();
    QList<std::pair<int, QString>> found;
    const auto add = [&](QWidget* widget, const QString& title) {
        if (widget->isVisibleTo(&screen) && !title.isEmpty()) {
            found.append({ widget->mapTo(&screen, QPoint(0, 0)).y(), title });
        }
    };
    for (QLabel* label : screen.findChildren<QLabel*>(QStringLiteral("rowTitle"))) {
        add(label, label->text());
    }
    for (QAbstractButton* button : screen.findChildren<QAbstractButton*>()) {
        add(button, button->accessibleName().isEmpty() ? button->text() : button->accessibleName());
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList titles;
    for (const auto& entry : found) {
        if (!titles.contains(entry.second)) {
            titles << entry.second;
        }
    }
    return titles;
}

// The texts of the labels a screen shows, top to bottom, each inside the screen's area.
QStringList shownLabels(QWidget& screen)
{
    screen.show();
    QList<std::pair<int, QString>> found;
    for (QLabel* label : screen.findChildren<QLabel*>()) {
        const QRect area(label->mapTo(&screen, QPoint(0, 0)), label->size());
        if (label->isVisibleTo(&screen) && !label->text().isEmpty() && screen.rect().intersects(area)) {
            found.append({ area.top(), label->text() });
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList texts;
    for (const auto& entry : found) {
        texts << entry.second;
    }
    return texts;
}

QString detailOf(QWidget& screen, const QString& rowName)
{
    QWidget* row = screen.findChild<QWidget*>(rowName);
    QLabel* detail = row ? row->findChild<QLabel*>(QStringLiteral("rowDetail")) : nullptr;
    return detail ? detail->text() : QStringLiteral("<none>");
}

// Saved for a look when QUILLMAR_SCREENSHOT_DIR names a folder.
void screenshot(QWidget& widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("QUILLMAR_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        widget.setPalette(darkPalette());
        widget.resize(480, 640);
        widget.show();
        widget.grab().save(dir + u"/keys-"_qs + name + u".png"_qs);
    }
}

} // namespace

// The key and lock screens as widgets, against the fake key service and the device managers'
// doubles.
class TestKeysScreens : public QObject {
    Q_OBJECT

    std::unique_ptr<KeysScreensFixture> f;
    QStringList m_banners;
    ObservationToken m_bannerObservation;

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<KeysScreensFixture>();
        m_banners.clear();
        m_bannerObservation = BannerView::center().observe(
            BannerKeys::ShowBanner.toString(), this, [this](const Notification& notification) {
                const auto banner = notification.userInfo.value(BannerKeys::DataKey.toString()).value<BannerData>();
                m_banners.append(banner.title + QStringLiteral(" / ") + banner.detail);
            });
    }

    void cleanup()
    {
        m_bannerObservation = {};
        f.reset();
    }

    void theSidebarLabelsFollowTheKey()
    {
        const auto fob = f->addFob(u"Blue"_qs, FobSerial);
        SidebarKeyLabel label(fob);
        QCOMPARE(label.label()->nameLabel()->text(), u"Blue"_qs);
        QCOMPARE(label.label()->statusLabel()->text(), fob->statusLabel());
        QCOMPARE(label.picture(), KeyLabelRules::Picture::custom(u"fob"_qs));
        QVERIFY(IconRegistry::hasImage(label.picture().name));
        fob->setState(Fob::State::needsRepair);
        QCOMPARE(label.picture(), KeyLabelRules::Picture::custom(u"fob.slash"_qs));
        fob->setIsFrozen(true);
        QCOMPARE(label.label()->statusLabel()->text(), u"Frozen"_qs);
        QCOMPARE(label.picture(), KeyLabelRules::Picture::custom(u"fob.frozen"_qs));
        fob->setName(u"Desk"_qs);
        QCOMPARE(label.label()->nameLabel()->text(), u"Desk"_qs);

        const auto phone = f->addPhone(u"Pixel"_qs, PhoneSerial, DevicePlatformType::android);
        SidebarKeyLabel phoneLabel(phone);
        QCOMPARE(phoneLabel.picture(), KeyLabelRules::Picture::custom(u"android"_qs));
        phone->setIsEnabled(false);
        QCOMPARE(phoneLabel.picture(), KeyLabelRules::Picture::custom(u"android.slash"_qs));
        for (const QString& name : { u"fob"_qs, u"fob.frozen"_qs, u"fob.slash"_qs, u"fob.radiowaves"_qs, u"android"_qs,
                 u"android.frozen"_qs, u"android.slash"_qs, u"android.radiowaves"_qs,
                 u"android.radiowaves.left.and.right"_qs, u"iphone.frozen"_qs }) {
            QVERIFY2(IconRegistry::hasImage(name), qPrintable(name));
        }
        QVERIFY(IconRegistry::hasSymbol(u"iphone.slash"_qs));
    }

    void lockLabelsReadDisabledWhileAllKeysAreOff()
    {
        const auto lock = f->addLock(u"Desk"_qs, LockSerial);
        lock->setState(Lock::AuthState::authenticated);
        SidebarLockLabel label(lock, f->services());
        QCOMPARE(label.shown().status, lock->statusLabel());
        f->setAllKeysDisabled(true);
        QTRY_COMPARE(label.shown(), (KeyLabelRules::LockLabel { u"Disabled"_qs, u"lock.slash"_qs }));
        QCOMPARE(label.label()->statusLabel()->text(), u"Disabled"_qs);
        f->setAllKeysDisabled(false);
        QTRY_COMPARE(label.shown().status, lock->statusLabel());
        QCOMPARE(label.shown().symbol, lock->iconName());
    }

    void statusLinesFadeWhileTheWindowIsInactive()
    {
        LockableLabel label(u"Desk"_qs, u"Connected"_qs);
        label.setPalette(darkPalette());
        QVERIFY(!label.isActiveWindow());
        const QColor faded = label.statusColor();
        label.show();
        label.activateWindow();
        QTRY_VERIFY(label.isActiveWindow());
        QTRY_COMPARE(label.statusColor(), colorOf(ColorName::secondary));
        QVERIFY(faded.lightness() < label.statusColor().lightness());
    }

    void aFobRowShowsItsBattery()
    {
        const auto fob = f->addFob(u"Blue"_qs, FobSerial);
        KeyListRowView row(fob);
        QVERIFY(!row.battery());
        fob->setBatteryStatus(BatteryStatus { 24, false });
        QCOMPARE(row.battery()->text, u"24%"_qs);
        QCOMPARE(row.battery()->symbol, u"battery.25"_qs);
        QCOMPARE(row.findChild<QLabel*>(u"keyRowBatteryText"_qs)->text(), u"24%"_qs);
        // The charge in green inside the secondary frame (the theme draws its batteries on 22 units, the
        // frame's left side at 1 to 2, the charge from 3).
        const QImage drawn = row.findChild<QLabel*>(u"keyRowBatterySymbol"_qs)->pixmap().toImage();
        const auto at = [&](qreal x, qreal y) {
            return drawn.pixelColor(int(x * drawn.width() / 22), int(y * drawn.height() / 22));
        };
        QVERIFY2(test::nearColour(at(4, 11), colorOf(ColorName::green)), qPrintable(at(4, 11).name()));
        QVERIFY2(test::nearColour(at(1.5, 11), colorOf(ColorName::secondary)), qPrintable(at(1.5, 11).name()));
    }

    // The row's fob pictures differ only in their cut-outs (the button, the snowflake), which must stay
    // open when the picture takes its tint.
    void aFrozenFobsRowIconShowsTheSnowflake()
    {
        const auto plain = f->addFob(u"Blue"_qs, FobSerial);
        const auto frozen = f->addFob(u"Red"_qs, PhoneSerial);
        frozen->setIsFrozen(true);
        KeyListRowView plainRow(plain);
        KeyListRowView frozenRow(frozen);
        QCOMPARE(plainRow.rowIcon().tint, frozenRow.rowIcon().tint);
        const auto drawn
            = [](KeyListRowView& row) { return row.findChild<QLabel*>(u"keyRowIcon"_qs)->pixmap().toImage(); };
        QVERIFY(drawn(plainRow) != drawn(frozenRow));
    }

    void coloredStatusLinesReadOnTheKeysTab_data()
    {
        QTest::addColumn<bool>("frozen");
        QTest::addColumn<bool>("needsRepair");
        QTest::newRow("frozen, blue") << true << false;
        QTest::newRow("needs repair, warning") << false << true;
        QTest::newRow("out of range, secondary") << false << false;
    }
    void coloredStatusLinesReadOnTheKeysTab()
    {
        QFETCH(bool, frozen);
        QFETCH(bool, needsRepair);
        // Rows from the top of the list down, so that one sits on the backdrop's lightest part.
        for (int i = 0; i < 3; ++i) {
            const auto fob
                = f->addFob(u"Key "_qs + QString::number(i), FobSerial.left(FobSerial.size() - 1) + QString::number(i));
            fob->setIsFrozen(frozen);
            fob->setState(needsRepair ? Fob::State::needsRepair : Fob::State::normal);
        }
        KeyTabView tab(f->user, *f->appManager, f->services());
        tab.setPalette(darkPalette());
        tab.resize(480, 640);
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        const QImage drawn = tab.grab().toImage();
        const QList<QLabel*> statuses = tab.findChildren<QLabel*>(u"keyRowStatus"_qs);
        QCOMPARE(statuses.size(), 3);
        for (QLabel* status : statuses) {
            const QRect place(status->mapTo(&tab, QPoint(0, 0)), status->size());
            const double contrast = test::drawnContrast(drawn, place);
            QVERIFY2(
                contrast >= MinimumTextContrast, qPrintable(status->text() + u": "_qs + QString::number(contrast)));
        }
    }

    void theKeyDetailListsItsRowsByKind()
    {
        const auto fob = f->addFob(u"Blue"_qs, FobSerial);
        fob->setBatteryStatus(BatteryStatus { 80, true });
        fob->setFirmwareVersion(FirmwareVersion(200));
        KeyDetailView fobDetail(f->user, fob, {}, *f->appManager, f->services());
        fobDetail.resize(480, 900);
        QCOMPARE(shownTitles(fobDetail),
            (QStringList { "Key Name", "Status", "Freeze Quillmar", "Low Battery Email", "Firmware Version", "Battery",
                "Serial Number", "Lock ID", "Stats", "Delete This Key" }));
        QCOMPARE(fobDetail.windowTitle(), u"Blue"_qs);
        QCOMPARE(detailOf(fobDetail, u"batteryRow"_qs), u"80% Charging"_qs);
        QCOMPARE(detailOf(fobDetail, u"firmwareVersionRow"_qs), u"200"_qs);
        QCOMPARE(detailOf(fobDetail, u"serialNumberRow"_qs), FobSerial);
        const QString lockId = f->localLockId->value()->uuidString();
        QCOMPARE(detailOf(fobDetail, u"lockIdRow"_qs), lockId.toLower());
        screenshot(fobDetail, u"fob-detail"_qs);

        const auto phone = f->addPhone(u"Pixel"_qs, PhoneSerial);
        KeyDetailView phoneDetail(f->user, phone, {}, *f->appManager, f->services());
        phoneDetail.resize(480, 900);
        QCOMPARE(shownTitles(phoneDetail),
            (QStringList { "Key Name", "Status", "Freeze Quillmar", "Serial Number", "Lock ID", "Setup", "Stats",
                "Delete This Key" }));
        QCOMPARE(detailOf(phoneDetail, u"lockIdRow"_qs), lockId.toLower());
        QVERIFY(!phoneDetail.keyRangePicker());
    }

    void aPhoneKeyChoosesItsRangeOnceCalibrated()
    {
        const auto phone = f->addPhone(u"Pixel"_qs, PhoneSerial);
        phone->setReferenceRSSI(-61.5);
        auto detail
            = std::make_unique<KeyDetailView>(f->user, phone, std::function<void()> {}, *f->appManager, f->services());
        detail->show();
        QCOMPARE(detail->findChild<QLabel*>(u"referenceRSSI"_qs)->text(), u"-61.5dbm"_qs);
        QCOMPARE(detail->findChild<QPushButton*>(u"calibrateButton"_qs)->text(), u"Calibrate"_qs);
        QComboBox* picker = detail->keyRangePicker();
        QVERIFY(picker);
        QCOMPARE(picker->currentText(), u"Use App Setting"_qs);
        QVERIFY(!detail->rangeSlider());
        QVERIFY(!phone->isScanning());

        picker->setCurrentIndex(1);
        Q_EMIT picker->activated(1);
        QCOMPARE(phone->customKeyRange(), std::optional(-12.0));
        QVERIFY(phone->isScanning());
        QVERIFY(detail->rangeSlider());
        QCOMPARE(detail->keyRangePicker()->currentText(), u"Custom"_qs);

        detail->keyRangePicker()->setCurrentIndex(0);
        Q_EMIT detail->keyRangePicker()->activated(0);
        QCOMPARE(phone->customKeyRange(), std::nullopt);
        QVERIFY(!phone->isScanning());
        QVERIFY(!detail->rangeSlider());

        // Leaving stops the scanning and keeps the reference over a restart.
        KeyDetailViewModel::setKeyRangeType(*phone, KeyDetailViewModel::KeyRangeType::custom);
        detail->hide();
        QVERIFY(!phone->isScanning());
        QVERIFY(f->storedUsers().contains("-61.5"));
        detail->show();
        QVERIFY(phone->isScanning());
    }

    void freezingGoesThroughThePasswordSheet()
    {
        const auto fob = f->addFob(u"Blue"_qs, FobSerial);
        KeyDetailView detail(f->user, fob, {}, *f->appManager, f->services());
        detail.show();
        QCheckBox* toggle = detail.freezeToggle()->toggle();
        toggle->click();
        QTRY_VERIFY(detail.freezeSheet());
        QVERIFY(!toggle->isChecked());
        auto* confirmation = detail.freezeSheet()->findChild<ConfirmPasswordView*>();
        QVERIFY(confirmation);
        const auto labels = confirmation->findChildren<QLabel*>();
        QVERIFY(std::any_of(labels.begin(), labels.end(),
            [](QLabel* label) { return label->text() == u"Are you sure you want to freeze \"Blue\"?"; }));

        // Cancelled: nothing changes.
        confirmation->findChild<QPushButton*>(u"cancelButton"_qs)->click();
        QTRY_VERIFY(!detail.freezeSheet());
        QVERIFY(!fob->isFrozen());
        QVERIFY(f->requestsTo(u"disable-key"_qs).isEmpty());

        // Refused: a banner, the sheet stays, the key stays unfrozen.
        f->keys.failNext(u"disable-key"_qs, -62);
        toggle->click();
        QTRY_VERIFY(detail.freezeSheet());
        confirmation = detail.freezeSheet()->findChild<ConfirmPasswordView*>();
        confirmation->model().setPassword(KeysScreensFixture::Password);
        confirmation->submit();
        QTRY_COMPARE(m_banners.size(), 1);
        QTRY_VERIFY(!confirmation->isLoading());
        QVERIFY(detail.freezeSheet());
        QVERIFY(!fob->isFrozen());

        confirmation->submit();
        QTRY_VERIFY(fob->isFrozen());
        QTRY_VERIFY(!detail.freezeSheet());
        QVERIFY(toggle->isChecked());
        QCOMPARE(detailOf(detail, u"statusRow"_qs), u"Frozen"_qs);
    }

    void anAccountTheServiceNoLongerKnowsIsWarnedAbout()
    {
        f->replaceUser(u"gone@example.com"_qs);
        const auto fob = f->addFob(u"Blue"_qs, FobSerial);
        KeyDetailView detail(f->user, fob, {}, *f->appManager, f->services());
        detail.presentFreeze();
        auto* confirmation = detail.freezeSheet()->findChild<ConfirmPasswordView*>();
        confirmation->model().setPassword(KeysScreensFixture::Password);
        confirmation->submit();
        QTRY_COMPARE(m_banners, (QStringList { u"Invalid Email / This account might be deleted"_qs }));
        QVERIFY(detail.freezeSheet());
        QVERIFY(!fob->isFrozen());
    }

    void renamingShowsAWrongPasswordAndClosesOnSuccess()
    {
        const auto fob = f->addFob(u"Blue"_qs, FobSerial);
        SetKeyNameView sheet(new SetKeyNameViewModel(f->user, fob, f->web.makeClient(), f->userStore));
        QCOMPARE(sheet.windowTitle(), u"Rename Key"_qs);
        QCOMPARE(sheet.nameField()->text(), u"Blue"_qs);
        QCOMPARE(sheet.nameField()->placeholderText(), u"My Quillmar"_qs);
        QCOMPARE(sheet.passwordField()->text(), QString());
        QCOMPARE(sheet.passwordField()->accessibleName(), u"Password for ann@example.com"_qs);
        QSignalSpy closed(&sheet, &SetKeyNameView::dismissRequested);
        sheet.show();
        QTest::keyClicks(sheet.passwordField(), u"wrong"_qs);
        QTest::keyClick(sheet.passwordField(), Qt::Key_Return);
        QTRY_VERIFY(sheet.passwordContainer()->showsError());
        QVERIFY(f->requestsTo(u"set-key-name"_qs).isEmpty());
        QCOMPARE(closed.count(), 0);

        sheet.nameField()->clear();
        QTest::keyClicks(sheet.nameField(), u"Desk"_qs);
        sheet.passwordField()->clear();
        QTest::keyClicks(sheet.passwordField(), KeysScreensFixture::Password);
        sheet.renameButton()->click();
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(fob->name(), u"Desk"_qs);

        SetKeyNameView cancelled(new SetKeyNameViewModel(f->user, fob, f->web.makeClient(), f->userStore));
        QSignalSpy cancelledClosed(&cancelled, &SetKeyNameView::dismissRequested);
        cancelled.cancelButton()->click();
        QCOMPARE(cancelledClosed.count(), 1);
        QCOMPARE(f->requestsTo(u"set-key-name"_qs).size(), 1);
    }

    // Return in a sheet's password field runs the sheet's own action and never closes the sheet
    // through its "Cancel"; in the sheets the key detail really presents.
    void returnInASheetsPasswordFieldRunsItsActionAndKeepsTheSheetOpen()
    {
        const auto fob = f->addFob(u"Blue"_qs, FobSerial);
        KeyDetailView detail(f->user, fob, {}, *f->appManager, f->services());
        detail.show();

        detail.presentRename();
        const QPointer<SheetHost> rename = detail.renameSheet();
        QVERIFY(rename);
        auto* renameView = rename->findChild<SetKeyNameView*>();
        // The sheet's title is on the sheet itself, not only in a window title nobody sees.
        const auto* title = renameView->findChild<QLabel*>(u"navigationTitle"_qs);
        QVERIFY(title && title->isVisible());
        QCOMPARE(title->text(), u"Rename Key"_qs);
        // The bar and the form lie on the application's background.
        auto* background = renameView->findChild<BackgroundView*>();
        QVERIFY(background && background->isAncestorOf(title) && background->isAncestorOf(renameView->passwordField()));
        renameView->passwordField()->setFocus();
        QTest::keyClicks(renameView->passwordField(), u"wrong"_qs);
        QTest::keyClick(renameView->passwordField(), Qt::Key_Return);
        QTRY_VERIFY(renameView->passwordContainer()->showsError());
        QVERIFY(rename && rename->isVisible());
        renameView->passwordField()->clear();
        QTest::keyClicks(renameView->passwordField(), KeysScreensFixture::Password);
        QTest::keyClick(renameView->passwordField(), Qt::Key_Return);
        QTRY_VERIFY(!rename || !rename->isVisible());
        QCOMPARE(f->requestsTo(u"set-key-name"_qs).size(), 1);

        detail.presentFreeze();
        const QPointer<SheetHost> freeze = detail.freezeSheet();
        QVERIFY(freeze);
        auto* confirmation = freeze->findChild<ConfirmPasswordView*>();
        auto* field = confirmation->findChild<QLineEdit*>();
        field->setFocus();
        QTest::keyClicks(field, u"wrong"_qs);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_VERIFY(confirmation->model().state().invalidPassword());
        QVERIFY(freeze && freeze->isVisible());
        QVERIFY(!fob->isFrozen());
    }

    void deletingRemovesAtTheServiceThenHere_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("refuse");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<int>("requests");
        QTest::newRow("lock") << "lock" << KeysScreensFixture::Email << 0 << true << 1;
        QTest::newRow("phone key") << "phone" << KeysScreensFixture::Email << 0 << true << 1;
        QTest::newRow("fob") << "fob" << KeysScreensFixture::Email << 0 << true << 1;
        QTest::newRow("service refuses") << "fob" << KeysScreensFixture::Email << -62 << false << 1;
        QTest::newRow("account gone at the service") << "fob"
                                                     << "gone@example.com" << 0 << true << 0;
    }

    void deletingRemovesAtTheServiceThenHere()
    {
        QFETCH(QString, kind);
        QFETCH(QString, email);
        QFETCH(int, refuse);
        QFETCH(bool, removed);
        f->replaceUser(email);
        std::shared_ptr<Lockable> lockable;
        std::shared_ptr<Lock> lock;
        std::shared_ptr<Key> key;
        if (kind == u"lock") {
            lock = f->addLock(u"Study"_qs, LockSerial);
            lockable = lock;
        } else {
            key = kind == u"fob" ? std::static_pointer_cast<Key>(f->addFob(u"Blue"_qs, FobSerial))
                                 : std::static_pointer_cast<Key>(f->addPhone(u"Pixel"_qs, PhoneSerial));
            lockable = key;
        }
        if (refuse != 0) {
            f->keys.failNext(u"remove-key-from-lock"_qs, refuse);
        }
        int deleted = 0;
        DeleteLockableView sheet(
            lock ? DeleteLockableView::Kind::lock : DeleteLockableView::Kind::key, f->user, lockable,
            [&deleted] { ++deleted; }, *f->appManager, f->services());
        QSignalSpy closed(&sheet, &DeleteLockableView::dismissRequested);
        sheet.confirmation()->model().setPassword(KeysScreensFixture::Password);
        sheet.confirmation()->submit();
        QTRY_VERIFY(!sheet.confirmation()->isLoading());

        const auto requests = f->requestsTo(u"remove-key-from-lock"_qs);
        QTEST(int(requests.size()), "requests");
        if (!requests.isEmpty()) {
            const QJsonObject body = requests.constFirst().json();
            QCOMPARE(body.value(u"keyId"_qs).toString(), lockable->serialNumber().text());
            QCOMPARE(body.value(u"lockId"_qs).toString(), lockable->lockId()->uuidString());
            QCOMPARE(body.value(u"loginId"_qs).toString(), f->login.loginId.uuidString());
        }
        QCOMPARE(closed.count(), removed ? 1 : 0);
        QCOMPARE(deleted, removed ? 1 : 0);
        // The refusal's banner is delivered through the notification centre, after the sheet stopped loading.
        QTRY_COMPARE(m_banners.size(), removed ? 0 : 1);
        if (lock) {
            QCOMPARE(f->user->locks().isEmpty(), removed);
            QCOMPARE(f->peripheral().deletedLocks, (QList<std::shared_ptr<Lock>> { lock }));
        } else {
            QCOMPARE(f->user->keys().isEmpty(), removed);
            if (kind == u"phone") {
                QCOMPARE(f->phoneCentral().deletedKeys.size(), 1);
            } else if (removed) {
                QCOMPARE(f->fobCentral().removedFobs.size(), 1);
            } else {
                QVERIFY(!f->made().contains(u"fobCentralManager"_qs));
            }
        }
    }

    // Without this computer's lock id nothing can be removed at the service, so nothing is removed
    // here either, even for an account the service no longer knows.
    void aKeyWithoutThisComputersLockIdStays()
    {
        f->replaceUser(u"gone@example.com"_qs);
        // A keychain that cannot be read holds this computer's lock id for it.
        const auto unreadable = std::make_shared<platform::MemoryKeychain>();
        unreadable->failAlways(platform::MemoryKeychain::Call::Data);
        KeyEnvironment environment = f->keyEnvironment();
        environment.localLockId = std::make_shared<LocalLockId>(unreadable);
        auto orphan = std::make_shared<Fob>(u"Old"_qs, f->login.userId, *SerialNumber::fromString(FobSerial),
            EncryptionKey(AESKey(QByteArray(32, 'e'))), 0.0, FirmwareVersion(301), std::optional<PeripheralId>(),
            std::shared_ptr<platform::BluetoothPeripheral>(), environment);
        f->user->addKey(orphan);
        DeleteLockableView sheet(DeleteLockableView::Kind::key, f->user, orphan, {}, *f->appManager, f->services());
        QSignalSpy closed(&sheet, &DeleteLockableView::dismissRequested);
        sheet.confirmation()->model().setPassword(KeysScreensFixture::Password);
        sheet.confirmation()->submit();
        QTRY_COMPARE(m_banners, (QStringList { u"Error: / This computer's lock id could not be read."_qs }));
        QCOMPARE(closed.count(), 0);
        QCOMPARE(f->user->keys().size(), 1);
        QVERIFY(!f->made().contains(u"fobCentralManager"_qs));
    }

    void theDeleteSheetNamesWhatItDeletes()
    {
        const auto lock = f->addLock(u"Study"_qs, LockSerial);
        DeleteLockableView lockSheet(DeleteLockableView::Kind::lock, f->user, lock, {}, *f->appManager, f->services());
        lockSheet.resize(500, 500);
        const QStringList lockTexts = shownTitles(lockSheet);
        QVERIFY2(lockTexts.contains(u"Delete Lock"_qs), qPrintable(lockTexts.join(u", ")));
        // What the sheet shows, top down: its title, then the question.
        const QStringList lockLabels = shownLabels(lockSheet);
        QCOMPARE(lockLabels.mid(0, 2),
            (QStringList { u"Deleting Lock"_qs, u"Are you sure you want to delete \"Study\"?"_qs }));
        screenshot(lockSheet, u"delete-lock-sheet"_qs);
        const auto fob = f->addFob(u"Blue"_qs, FobSerial);
        DeleteLockableView keySheet(DeleteLockableView::Kind::key, f->user, fob, {}, *f->appManager, f->services());
        keySheet.resize(500, 500);
        QCOMPARE(shownLabels(keySheet).value(0), u"Deleting Key"_qs);
        QCOMPARE(DeleteLockableView::kindFromRawValue(u"Key"_qs), std::optional(DeleteLockableView::Kind::key));
        QCOMPARE(DeleteLockableView::kindFromRawValue(u"key"_qs), std::nullopt);
    }

    void deletingFromTheDetailPopsItThenTellsItsMaker()
    {
        const auto fob = f->addFob(u"Blue"_qs, FobSerial);
        auto* root = new QWidget;
        NavigationStack stack(root, NavigationStack::Mode::window);
        QStringList events;
        AppManager* manager = f->appManager.get();
        const KeysScreensServices services = f->services();
        stack.registerPage<KeyPage>([&](const KeyPage& page) -> QWidget* {
            return new KeyDetailView(
                f->user, page.key, [&] { events << (u"deleted, on top: "_qs + stack.currentPage()->objectName()); },
                *manager, services);
        });
        stack.show();
        QVERIFY(stack.push(QVariant::fromValue(KeyPage { fob })));
        auto* detail = qobject_cast<KeyDetailView*>(stack.currentPage());
        QVERIFY(detail);
        detail->presentDelete();
        QVERIFY(detail->deleteSheet());
        auto* sheet = detail->deleteSheet()->findChild<DeleteLockableView*>();
        sheet->confirmation()->model().setPassword(KeysScreensFixture::Password);
        sheet->confirmation()->submit();
        QTRY_COMPARE(events.size(), 1);
        QCOMPARE(events.constFirst(), u"deleted, on top: "_qs + root->objectName());
        QVERIFY(f->user->keys().isEmpty());
    }

    void theKeyListOffersToAddAKey()
    {
        RecordingTracker tracker;
        KeysScreensServices services = f->services();
        services.tracker = &tracker;
        KeyListView list(f->user, *f->appManager, services);
        QCOMPARE(list.windowTitle(), u"Your Keys"_qs);
        auto* placeholder = list.findChild<EmptyItemPlaceholderView*>();
        QVERIFY(placeholder);
        QVERIFY(list.findChildren<QLabel*>().size() >= 1);
        list.show();
        QCOMPARE(tracker.pages, (QList<PageEvent> { PageEvent::keysTab }));
        std::optional<OnboardingType> typeWhenShown;
        connect(f->appManager.get(), &AppManager::showOnboardingChanged, this, [&](bool show) {
            if (show) {
                typeWhenShown = f->appManager->onboardingType();
            }
        });
        placeholder->findChild<QPushButton*>()->click();
        QCOMPARE(typeWhenShown, OnboardingType::addKey(KeysScreensFixture::Email));

        const auto fob = f->addFob(u"Blue"_qs, FobSerial);
        QTRY_VERIFY(list.findChild<KeyListRowView*>());
        QVERIFY(
            !list.findChild<EmptyItemPlaceholderView*>() || !list.findChild<EmptyItemPlaceholderView*>()->isVisible());
        QVERIFY(list.findChild<QPushButton*>(u"addKeyButton"_qs));
    }

    void theKeysTabPushesAChosenKeysDetail()
    {
        const auto fob = f->addFob(u"Blue"_qs, FobSerial);
        KeyTabView tab(f->user, *f->appManager, f->services());
        tab.show();
        auto* entry = tab.findChild<QPushButton*>(u"keyEntry"_qs);
        QVERIFY(entry);
        QCOMPARE(entry->accessibleName(), u"Blue"_qs);
        entry->click();
        auto* detail = qobject_cast<KeyDetailView*>(tab.navigationStack()->currentPage());
        QVERIFY(detail);
        QCOMPARE(tab.navigationStack()->title(), u"Blue"_qs);
    }

    void theLockListFollowsTheKeysState()
    {
        {
            LockListView empty(f->user, *f->appManager, f->services());
            QCOMPARE(empty.windowTitle(), u"Your Locks"_qs);
            QVERIFY(empty.findChild<EmptyItemPlaceholderView*>());
            QVERIFY(!empty.enableAll());
        }
        const auto lock = f->addLock(QString(), LockSerial);
        lock->setState(Lock::AuthState::authenticated);
        LockListView list(f->user, *f->appManager, f->services());
        list.resize(480, 640);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(list.rows().size(), 1);
        LockListRowView* row = list.rows().constFirst();
        QCOMPARE(row->shown().title, u"No Name"_qs);
        QVERIFY(list.enableAll()->isChecked());
        QVERIFY(list.enableAll()->isEnabled());
        QVERIFY(!list.findChild<Footnote*>()->isVisibleTo(&list));
        // "Enable All" is a switch whose track is filled with the primary tint while it is on.
        const auto trackStart = [&list] {
            QCheckBox* toggle = list.enableAll();
            const QPoint start(toggle->width() / 2 - SwitchToggle::TrackWidth / 2 + 4, toggle->height() / 2);
            return toggle->grab().toImage().pixelColor(start);
        };
        QVERIFY(qobject_cast<SwitchToggle*>(list.enableAll()));
        QCOMPARE(trackStart(), colorOf(ColorName::qmPrimaryColor));

        list.enableAll()->click();
        QVERIFY(trackStart() != colorOf(ColorName::qmPrimaryColor));
        QVERIFY(f->peripheral().isAllKeyDisabled());
        QCOMPARE(row->shown().status, u"Disabled"_qs);
        QCOMPARE(row->shown().symbol, u"lock.laptopcomputer"_qs);
        QCOMPARE(row->shown().statusColor, ColorName::secondary);
        f->setAllKeysDisabled(false);
        QTRY_VERIFY(list.enableAll()->isChecked());
        QCOMPARE(row->shown().status, lock->statusLabel());

        f->reportRegion(platform::RegionState::outside);
        QTRY_VERIFY(!list.enableAll()->isEnabled());
        QVERIFY(list.findChild<Footnote*>()->isVisibleTo(&list));
        QCOMPARE(list.findChild<Footnote*>()->text(),
            u"Quillmar Go is disabled because you're outside of safe locations."_qs);
        QCOMPARE(row->shown().status, u"Disabled"_qs);
        screenshot(list, u"lock-list-outside"_qs);
    }

    void theLockDetailTellsTheKeyAndKeepsTheSwitch()
    {
        const auto lock = f->addLock(u"Study"_qs, LockSerial);
        LockDetailView detail(f->user, lock, {}, *f->appManager, f->services());
        detail.resize(480, 640);
        QCOMPARE(
            shownTitles(detail), (QStringList { "Enabled", "Status", "Serial Number", "Lock ID", "Delete This lock" }));
        QCOMPARE(detailOf(detail, u"lockIdRow"_qs), lock->id().uuidString().toLower());
        QCOMPARE(detail.windowTitle(), u"Study"_qs);
        QVERIFY(detail.enabledSwitch()->isChecked());
        detail.enabledSwitch()->click();
        QVERIFY(!lock->isEnabled());
        QCOMPARE(f->peripheral().saltRequests, (QList<std::shared_ptr<Lock>> { lock }));
        QVERIFY(f->storedUsers().contains("\"isEnabled\":false"));
        f->setAllKeysDisabled(true);
        QTRY_VERIFY(!detail.enabledSwitch()->isEnabled());
    }

    void theHomeLockControlOffersTheToggleWhenAnyoneHasALock()
    {
        {
            LockControlView none(f->user, *f->appManager, f->services());
            QVERIFY(!none.findChild<LockControlToggle*>());
            QCOMPARE(none.findChild<QLabel*>(u"noLocksTitle"_qs)->text(), u"No Locks"_qs);
            auto* add = none.findChild<QPushButton*>(u"addLockButton"_qs);
            add->click();
            QCOMPARE(f->appManager->onboardingType(), OnboardingType::addLock(KeysScreensFixture::Email));
        }
        auto other = User::make(u"bo@example.com"_qs, u"Bo"_qs, UserId(LowercaseUUID {}), {});
        other->addLock(std::make_shared<Lock>(
            CentralId(LowercaseUUID {}), LockId(LowercaseUUID {}), u"Bo's"_qs, *SerialNumber::fromString(LockSerial)));
        f->userStore->addUser(other);
        f->peripheral().setAllKeyDisabled(true);
        LockControlView control(f->user, *f->appManager, f->services());
        auto* toggle = control.findChild<LockControlToggle*>();
        QVERIFY(toggle);
        QVERIFY(!toggle->toggle()->isChecked());
        QCOMPARE(toggle->symbolName(), u"key.radiowaves.forward.slash"_qs);
        toggle->toggle()->click();
        QVERIFY(!f->peripheral().isAllKeyDisabled());
        QCOMPARE(toggle->symbolName(), u"key.radiowaves.forward"_qs);
    }

    // "Delete This Key" and "Delete This lock" are red text on the screen's own background: no box of
    // their own, and the red reads at 4.5:1 there.
    void theDeleteButtonsAreRedTextThatReads()
    {
        const auto fob = f->addFob(u"Blue"_qs, FobSerial);
        const auto lock = f->addLock(u"Study"_qs, LockSerial);
        KeyDetailView keyDetail(f->user, fob, {}, *f->appManager, f->services());
        LockDetailView lockDetail(f->user, lock, {}, *f->appManager, f->services());
        for (QWidget* screen : std::initializer_list<QWidget*> { &keyDetail, &lockDetail }) {
            screen->setPalette(darkPalette());
            screen->resize(480, 900);
            screen->show();
            QVERIFY(QTest::qWaitForWindowExposed(screen));
            QPushButton* button = nullptr;
            for (QPushButton* candidate : screen->findChildren<QPushButton*>()) {
                if (candidate->accessibleName().startsWith(u"Delete This")) {
                    button = candidate;
                }
            }
            QVERIFY(button);
            const QImage drawn = screen->grab().toImage();
            const QRect place(button->mapTo(screen, QPoint(0, 0)), button->size());
            const QColor around = test::commonColour(drawn, place.adjusted(-40, 0, -place.width() - 4, 0));
            // The backdrop shades a little from place to place; a box would stand out from it.
            QVERIFY2(test::nearColour(test::commonColour(drawn, place), around, 12),
                qPrintable(test::commonColour(drawn, place).name() + u" on "_qs + around.name()));
            const double best = test::drawnContrast(drawn, place, around);
            QVERIFY2(best >= MinimumTextContrast, qPrintable(QString::number(best)));
            QVERIFY(test::drawnTextColour(drawn, place, around).red() > 200);
        }
    }

    // Outside a dialog a push button answers Space only; the list entries and the buttons of the lists
    // and details answer Return as well, as the password list's rows do.
    void returnPressesTheFocusedButton()
    {
        const auto pressReturn = [](QWidget& screen, QPushButton* button) {
            QVERIFY(button);
            screen.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&screen));
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key_Return);
        };
        const auto addsALock = [&](QWidget& screen, QPushButton* button) {
            f->appManager->setShowOnboarding(false);
            pressReturn(screen, button);
            return f->appManager->showOnboarding()
                && f->appManager->onboardingType() == OnboardingType::addLock(KeysScreensFixture::Email);
        };
        {
            LockControlView noLocks(f->user, *f->appManager, f->services());
            noLocks.show();
            QVERIFY(addsALock(noLocks, noLocks.findChild<QPushButton*>(u"addLockButton"_qs)));
            KeyTabView noKeys(f->user, *f->appManager, f->services());
            noKeys.show();
            f->appManager->setShowOnboarding(false);
            pressReturn(noKeys, noKeys.findChild<EmptyItemPlaceholderView*>()->addButton()->button());
            QVERIFY(f->appManager->showOnboarding());
            QCOMPARE(f->appManager->onboardingType(), OnboardingType::addKey(KeysScreensFixture::Email));
        }
        f->addFob(u"Blue"_qs, FobSerial);
        f->addLock(u"Study"_qs, LockSerial);

        KeyTabView keys(f->user, *f->appManager, f->services());
        keys.show();
        pressReturn(keys, keys.findChild<QPushButton*>(u"keyEntry"_qs));
        auto* keyDetail = qobject_cast<KeyDetailView*>(keys.navigationStack()->currentPage());
        QVERIFY(keyDetail);
        pressReturn(keys, keyDetail->findChild<QPushButton*>(u"deleteKeyButton"_qs));
        QVERIFY(keyDetail->deleteSheet());

        LockTabView locks(f->user, *f->appManager, f->services());
        locks.show();
        QVERIFY(addsALock(locks, locks.findChild<QPushButton*>(u"addLockButton"_qs)));
        pressReturn(locks, locks.findChild<QPushButton*>(u"lockEntry"_qs));
        auto* lockDetail = qobject_cast<LockDetailView*>(locks.navigationStack()->currentPage());
        QVERIFY(lockDetail);
        pressReturn(locks, lockDetail->findChild<QPushButton*>(u"deleteLockButton"_qs));
        QVERIFY(lockDetail->deleteSheet());
    }

    void everyControlHasANameAndTakesTab()
    {
        const auto phone = f->addPhone(u"Pixel"_qs, PhoneSerial);
        phone->setReferenceRSSI(-60);
        phone->setCustomKeyRange(-12);
        const auto fob = f->addFob(u"Blue"_qs, FobSerial);
        const auto lock = f->addLock(u"Study"_qs, LockSerial);
        KeyDetailView phoneDetail(f->user, phone, {}, *f->appManager, f->services());
        KeyDetailView fobDetail(f->user, fob, {}, *f->appManager, f->services());
        LockDetailView lockDetail(f->user, lock, {}, *f->appManager, f->services());
        LockListView locks(f->user, *f->appManager, f->services());
        KeyListView keys(f->user, *f->appManager, f->services());
        for (QWidget* screen :
            std::initializer_list<QWidget*> { &phoneDetail, &fobDetail, &lockDetail, &locks, &keys }) {
            for (QWidget* control : screen->findChildren<QWidget*>()) {
                if (!qobject_cast<QAbstractButton*>(control) && !qobject_cast<QComboBox*>(control)) {
                    continue;
                }
                if (!control->isVisibleTo(screen)) {
                    continue;
                }
                const QString name = control->accessibleName();
                QVERIFY2(
                    !name.isEmpty(), qPrintable(screen->objectName() + u": "_qs + control->metaObject()->className()));
                QVERIFY2(control->focusPolicy() & Qt::TabFocus, qPrintable(name));
            }
        }
    }
};

QTEST_MAIN(TestKeysScreens)
#include "TestKeysScreens.moc"
