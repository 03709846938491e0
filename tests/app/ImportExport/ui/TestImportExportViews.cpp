#include <QTest>

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/ImportExport/ui/ExportPasswordView.h"
#include "app/ImportExport/ui/ImportPasswordView.h"
#include "app/Shell/ui/QMSheet.h"
#include "app/Shell/ui/QMSheet.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/Account/User.h"
#include "core/DesignKit/ui/ActivityIndicator.h"
#include "core/DesignKit/ui/PasswordField.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/DesignKit/BannerKeys.h"
#include "core/DesignKit/BannerView.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/VaultSessions/VaultSessionManager.h"
#include "tests/support/AsOrdinaryUser.h"
#include "tests/support/AsyncTest.h"
#include "tests/support/DrawnContrast.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ScriptedFileChooser.h"
#include "tests/support/SettledCenter.h"
#include "tests/support/SignedInVault.h"

using namespace quillmar;
using quillmar::test::await;
using Response = test::FakeWebService::Response;

namespace {

const UserId Ann = *UserId::fromString(u"0b6f1a4e-2c3d-4e5f-8a9b-0c1d2e3f4a5b");
const QString OTP = u"otpauth://totp/x?secret=JBSWY3DPEHPK3PXP"_qs;

QJsonObject payload(const QString& username, const QString& url)
{
    return QJsonObject { { "type", "credBase" }, { "username", username }, { "password", "pw" },
        { "usages", QJsonArray { QJsonObject { { "type", "credWeb" }, { "url", url } } } }, { "meta", QJsonArray {} } };
}

template <typename T> T* child(QWidget& view, const char* name)
{
    return view.findChild<T*>(QString::fromLatin1(name));
}

QStringList visibleTexts(QWidget& view, const char* name)
{
    QStringList texts;
    for (QToolButton* button : view.findChildren<QToolButton*>(QString::fromLatin1(name))) {
        texts.append(button->text());
    }
    return texts;
}

} // namespace

// The import and export sheets' screens over their models, with the fake web service behind them.
class TestImportExportViews : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SignedInVault> m_vault;
    std::shared_ptr<User> m_ann;
    std::shared_ptr<test::ScriptedFileChooser> m_chooser;
    QTemporaryDir m_dir;
    test::ManualClock m_clock;

    QString file(const QByteArray& content, const QString& name)
    {
        const QString path = m_dir.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(content);
        return path;
    }

    // The account's password is "right".
    void answerLogins() { m_vault->answerLogins(Ann, u"ann@example.com"_qs, u"Ann"_qs, u"right"_qs); }

private Q_SLOTS:
    // As every window of the application has it.
    void initTestCase() { QApplication::setPalette(darkPalette()); }

    void init()
    {
        m_vault = std::make_unique<test::SignedInVault>();
        m_ann = m_vault->signIn(Ann, u"ann@example.com"_qs, u"Ann"_qs);
        m_chooser = std::make_shared<test::ScriptedFileChooser>();
    }

    void cleanup()
    {
        m_ann.reset();
        m_vault.reset();
    }

    void importFromChoiceToSummary()
    {
        m_vault->vault().addItem(Ann, payload(u"ann"_qs, u"https://one.example"_qs));
        m_vault->vault().addItem(Ann, payload(u"bob"_qs, u"https://two.example"_qs));
        await(m_vault->managerOf(*m_ann)->reloadAllVaultObject());
        const QString path = file("title,url,username,password,OTPAuth\n"
                                  ",https://one.example,ann,pw,"
                + OTP.toUtf8() + "\n,https://two.example,bob,pw," + OTP.toUtf8()
                + "\nShop,https://new.example,cy,pw,\nJunk,,,,\n",
            u"mine.csv"_qs);

        QWidget window;
        auto* view = new ImportPasswordView(m_ann, { m_chooser, &m_clock }, &window);
        window.show();
        QCOMPARE(
            view->findChild<QStackedWidget*>()->currentWidget()->findChild<QLabel*>()->text(), u"Import Password"_qs);
        auto* picker = child<QComboBox>(*view, "fileTypePicker");
        QCOMPARE(picker->count(), 3);
        QCOMPARE(picker->itemText(0), u"CSV file"_qs);
        QCOMPARE(picker->itemText(1), u"Quillmar (JSON)"_qs);
        QCOMPARE(picker->itemText(2), u"Dashline (JSON)"_qs);
        QCOMPARE(child<QPushButton>(*view, "cancelButton")->text(), u"Close"_qs);
        QVERIFY(child<QPushButton>(*view, "confirmButton")->isHidden());

        // A JSON type asks for JSON files.
        picker->setCurrentIndex(1);
        QTest::mouseClick(child<QPushButton>(*view, "selectFileButton"), Qt::LeftButton);
        QTRY_COMPARE(m_chooser->asked.size(), 1);
        QCOMPARE(m_chooser->asked[0].type, DocumentType::json);

        picker->setCurrentIndex(0);
        m_chooser->answer(path);
        QTest::mouseClick(child<QPushButton>(*view, "selectFileButton"), Qt::LeftButton);
        QTRY_VERIFY(std::holds_alternative<ImportPasswordViewModel::Imported>(view->viewModel()->state()));
        QCOMPARE(m_chooser->asked[1].type, DocumentType::commaSeparatedText);

        const auto labels = view->findChildren<QLabel*>();
        QStringList texts;
        for (const QLabel* label : labels) {
            texts.append(label->text());
        }
        QVERIFY(texts.contains(u"Import completed"_qs));
        QVERIFY(texts.contains(u"3 passwords imported."_qs));
        QVERIFY(texts.contains(u"4 passwords found in the file."_qs));
        QCOMPARE(visibleTexts(*view, "entryGroup"),
            QStringList({ u"1 passwords skipped."_qs, u"1 passwords imported."_qs, u"2 passwords updated."_qs }));
        // The row with neither a website nor a password made no item, and the summary says why.
        QCOMPARE(child<QLabel>(*view, "skippedReason")->text(), u"1 had neither a website nor a password."_qs);
        const auto tables = view->findChildren<QTableView*>(u"entryTable"_qs);
        QVERIFY(tables[0]->isHidden());
        QCOMPARE(tables[0]->model()->index(0, 0).data().toString(), u"Junk"_qs);
        QCOMPARE(tables[1]->model()->index(0, 0).data().toString(), u"Shop"_qs);
        QCOMPARE(tables[2]->model()->index(0, 0).data().toString(), u"https://one.example"_qs);
        QCOMPARE(tables[2]->model()->index(1, 1).data().toString(), u"bob"_qs);
        QTest::mouseClick(view->findChildren<QToolButton*>(u"entryGroup"_qs)[0], Qt::LeftButton);
        QVERIFY(!tables[0]->isHidden());

        auto* toggle = child<QCheckBox>(*view, "deleteFileToggle");
        QCOMPARE(child<QLabel>(*view, "deleteFileText")->text(),
            u"Delete \"mine.csv\" to avoid having unencrypted passwords on your computer."_qs);
        QVERIFY(toggle->isChecked());
        auto* confirm = child<QPushButton>(*view, "confirmButton");
        auto* cancel = child<QPushButton>(*view, "cancelButton");
        QCOMPARE(confirm->text(), u"Delete Password File"_qs);
        QCOMPARE(cancel->text(), u"Keep Password File"_qs);
        toggle->setChecked(false);
        QCOMPARE(confirm->text(), u"Done"_qs);
        QVERIFY(cancel->isHidden());
        QTest::mouseClick(child<QLabel>(*view, "deleteFileText"), Qt::LeftButton);
        QVERIFY(toggle->isChecked());
        QVERIFY(!cancel->isHidden());
        QTest::mouseClick(confirm, Qt::LeftButton);
        QVERIFY(!QFile::exists(path));
        QVERIFY(!window.isVisible());
    }

    // The summary that carries only counts: its two lines, no lists and no toggle, and the file is
    // never removed by it.
    void aCountsSummaryShowsItsNumbersAndKeepsTheFile()
    {
        const QString path = file("url,username,password\n", u"counted.csv"_qs);
        QWidget window;
        auto* view = new ImportPasswordView(m_ann, { m_chooser, &m_clock }, &window);
        window.show();
        view->viewModel()->setState(ImportPasswordViewModel::Imported { ImportedVaultObjectInfo { 2, 5 }, path });
        QStringList texts;
        for (const QLabel* label : view->findChildren<QLabel*>()) {
            if (label->isVisible()) {
                texts.append(label->text());
            }
        }
        QCOMPARE(
            texts, QStringList({ u"Import completed"_qs, u"5 passwords imported."_qs, u"2 passwords skipped."_qs }));
        QVERIFY(!child<QCheckBox>(*view, "deleteFileToggle"));
        auto* confirm = child<QPushButton>(*view, "confirmButton");
        QVERIFY(confirm->isVisible());
        QCOMPARE(confirm->text(), u"Done"_qs);
        QVERIFY(child<QPushButton>(*view, "cancelButton")->isHidden());
        QTest::mouseClick(confirm, Qt::LeftButton);
        QVERIFY(!window.isVisible());
        QVERIFY(QFile::exists(path));
    }

    // "Delete Password File" on a file that cannot be removed (its folder is not the user's to change):
    // the file stays, nothing is said, and the sheet closes all the same.
    void aFileThatCannotBeRemovedStaysWithoutAWord()
    {
        await(m_vault->managerOf(*m_ann)->reloadAllVaultObject());
        const QString folder = m_dir.filePath(u"kept"_qs);
        QVERIFY(QDir().mkpath(folder));
        const QString path = file("url,username,password\nhttps://one.example,ann,pw\n", u"kept/mine.csv"_qs);
        QWidget window;
        window.show();
        auto* view = new ImportPasswordView(m_ann, { m_chooser, &m_clock });
        const QPointer<SheetHost> sheet = QMSheet::present(&window, view, NotificationCenter::defaultCenter(), m_clock);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        int banners = 0;
        const ObservationToken counting = BannerView::center().observe(
            BannerKeys::ShowBanner.toString(), this, [&banners](const Notification&) { ++banners; });
        m_chooser->answer(path);
        QTest::mouseClick(child<QPushButton>(*view, "selectFileButton"), Qt::LeftButton);
        QTRY_VERIFY(std::holds_alternative<ImportPasswordViewModel::Imported>(view->viewModel()->state()));
        auto* confirm = child<QPushButton>(*view, "confirmButton");
        QCOMPARE(confirm->text(), u"Delete Password File"_qs);

        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        const auto writable = qScopeGuard(
            [&folder] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        {
            const test::AsOrdinaryUser ordinary;
            QVERIFY(ordinary.held());
            QTest::mouseClick(confirm, Qt::LeftButton);
        }
        QTRY_VERIFY(!sheet || !sheet->isVisible());
        QVERIFY(QFile::exists(path));
        QVERIFY(test::settled(NotificationCenter::defaultCenter()));
        QCOMPARE(banners, 0);
    }

    void importFailureAndRetry()
    {
        QWidget window;
        auto* view = new ImportPasswordView(m_ann, { m_chooser, &m_clock }, &window);
        window.show();
        m_chooser->answer(file("username,password\na,b", u"bad.csv"_qs));
        QTest::mouseClick(child<QPushButton>(*view, "selectFileButton"), Qt::LeftButton);
        QTRY_COMPARE(child<QLabel>(*view, "errorText")->text(), u"Not Enough Field"_qs);
        QVERIFY(child<QLabel>(*view, "errorText")->isVisible());
        QCOMPARE(child<QPushButton>(*view, "cancelButton")->text(), u"Close"_qs);
        QTest::mouseClick(child<QPushButton>(*view, "retryButton"), Qt::LeftButton);
        QVERIFY(child<QPushButton>(*view, "selectFileButton")->isVisible());
        QVERIFY(QFile::exists(m_dir.filePath(u"bad.csv"_qs)));
    }

    // An import that fails part-way and is tried again at once, before the vault's changes report what
    // the first try made: every entry ends up in the vault once.
    void retryAfterAFailedImportMakesEachEntryOnce()
    {
        await(m_vault->managerOf(*m_ann)->reloadAllVaultObject());
        constexpr int Rows = 250;
        QByteArray csv = "url,username,password\n";
        for (int i = 0; i < Rows; ++i) {
            csv += "https://site" + QByteArray::number(i) + ".example,user" + QByteArray::number(i) + ",pw\n";
        }
        const QString path = file(csv, u"mine.csv"_qs);

        QWidget window;
        auto* view = new ImportPasswordView(m_ann, { m_chooser, &m_clock }, &window);
        window.show();
        // The second request of the first try is refused.
        const auto model = view->viewModel();
        bool failing = true;
        QObject handlers;
        connect(model.get(), &ImportPasswordViewModel::progressChanged, &handlers, [&] {
            if (failing && model->sent() == ImportPasswordViewModel::ChunkSize) {
                failing = false;
                m_vault->vault().failNext(u"create-vault-object"_qs, test::FakeVault::InvalidRequest);
            }
        });
        m_chooser->answer(path);
        QTest::mouseClick(child<QPushButton>(*view, "selectFileButton"), Qt::LeftButton);
        QTRY_VERIFY(child<QPushButton>(*view, "retryButton")->isVisible());
        QCOMPARE(m_vault->vault().itemIds(Ann).size(), ImportPasswordViewModel::ChunkSize);

        QTest::mouseClick(child<QPushButton>(*view, "retryButton"), Qt::LeftButton);
        m_chooser->answer(path);
        QTest::mouseClick(child<QPushButton>(*view, "selectFileButton"), Qt::LeftButton);
        QTRY_VERIFY(std::holds_alternative<ImportPasswordViewModel::Imported>(model->state()));

        QMap<QString, int> madePerUser;
        for (const VaultObjectId& id : m_vault->vault().itemIds(Ann)) {
            ++madePerUser[m_vault->vault().payload(id, Ann)->value(u"username").toString()];
        }
        QCOMPARE(madePerUser.size(), Rows);
        QCOMPARE(madePerUser.keys(2), QStringList());
        // The second try found the first one's items in the vault.
        const auto& summary
            = std::get<ImportedPasswordInfo>(std::get<ImportPasswordViewModel::Imported>(model->state()).info);
        QCOMPARE(summary.newPasswords.size(), Rows - ImportPasswordViewModel::ChunkSize);
        QCOMPARE(summary.duplicatedPasswords.size(), ImportPasswordViewModel::ChunkSize);
    }

    void exportScreen()
    {
        answerLogins();
        m_vault->vault().addItem(Ann, payload(u"ann"_qs, u"https://one.example"_qs));
        await(m_vault->managerOf(*m_ann)->reloadAllVaultObject());

        // In the sheet the main window presents it in: Return in the password field exports, and
        // never closes the sheet through one of its other buttons.
        QWidget window;
        window.show();
        auto* view = new ExportPasswordView(m_ann, { m_vault->client(), m_chooser, &m_clock });
        const QPointer<SheetHost> sheet = QMSheet::present(&window, view, NotificationCenter::defaultCenter(), m_clock);
        QStringList texts;
        for (const QLabel* label : view->findChildren<QLabel*>()) {
            texts.append(label->text());
        }
        QVERIFY(texts.contains(u"Export Passwords of ann@example.com"_qs));
        QVERIFY(texts.contains(u"Password for ann@example.com"_qs));
        QVERIFY(texts.contains(u"Export file format"_qs));
        QVERIFY(texts.contains(u"Export only certain fields. Compatible with most of password managers."_qs));
        // The format's description is the smaller callout text, in the secondary colour, and reads on
        // the sheet.
        auto* description = child<QLabel>(*view, "csvDescription");
        QCOMPARE(description->font().pointSizeF(), fontFor(FontStyle::callout, QApplication::font()).pointSizeF());
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        const QImage drawn = description->grab().toImage();
        QVERIFY(test::nearColour(test::drawnTextColour(drawn, drawn.rect()), colorOf(ColorName::secondary)));
        QVERIFY(test::drawnContrast(drawn, drawn.rect()) >= 4.5);
        auto* button = child<QPushButton>(*view, "exportButton");
        auto* errorLine = child<QLabel>(*view, "errorLine");
        auto* field = child<PasswordField>(*view, "passwordField");
        QVERIFY(!button->isEnabled());
        const int roomBefore = errorLine->sizeHint().height();
        // It opens with the focus in the password field, not on "Close": what is typed goes there, and
        // Return before anything is typed closes nothing.
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(sheet && sheet->isVisible());
        QTest::keyClicks(QApplication::focusWidget(), u"w"_qs);
        QVERIFY(button->isEnabled());
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(errorLine->text(), u"Invalid password"_qs);
        QVERIFY(errorLine->styleSheet().contains(colorOf(ColorName::red).name()));
        QCOMPARE(errorLine->sizeHint().height(), roomBefore);
        QVERIFY(m_chooser->asked.isEmpty());
        QVERIFY(sheet && sheet->isVisible());

        field->setText(u"right"_qs);
        m_chooser->answer(m_dir.filePath(u"out.csv"_qs));
        QTest::keyClick(field, Qt::Key_Return);
        // While the check runs the form stays as it was: the last error shown, the button usable.
        QCOMPARE(errorLine->text(), u"Invalid password"_qs);
        QVERIFY(field->isVisible());
        QVERIFY(button->isEnabled());
        QTRY_VERIFY(!sheet);
        QVERIFY(QFile::exists(m_dir.filePath(u"out.csv"_qs)));
    }

    // Return while the vault is read again (as right after an import) shows the export in progress
    // until the items are there, then asks where to save; after a cancelled save the keyboard is in
    // the password field again.
    void exportWaitsForTheItemsBeingRead()
    {
        answerLogins();
        m_vault->vault().addItem(Ann, payload(u"ann"_qs, u"https://one.example"_qs));
        const auto manager = m_vault->managerOf(*m_ann);
        await(manager->reloadAllVaultObject());
        QWidget window;
        window.show();
        auto* view = new ExportPasswordView(m_ann, { m_vault->client(), m_chooser, &m_clock });
        const QPointer<SheetHost> sheet = QMSheet::present(&window, view, NotificationCenter::defaultCenter(), m_clock);
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        auto* field = child<PasswordField>(*view, "passwordField");
        QTRY_COMPARE(QApplication::focusWidget(), field);
        auto* progress = view->findChild<ActivityIndicator*>();
        QVERIFY(progress);
        // The items come once the screen shows that it waits for them; what it shows then is noted.
        const QString route = u"/api/get-all-vault-objects"_qs;
        const test::FakeWebService::Handler serve = m_vault->service().handler("POST", route);
        bool showedProgress = false;
        m_vault->service().on("POST", route, [&, serve](const test::FakeWebService::Request& request) {
            showedProgress = QTest::qWaitFor([progress] { return progress->isVisible(); }, 30000) && !field->isVisible()
                && m_chooser->asked.isEmpty();
            return serve(request);
        });
        auto reloading = manager->reloadAllVaultObject();

        QTest::keyClicks(field, u"right"_qs);
        m_chooser->answer(std::nullopt);
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(m_chooser->asked.size(), 1);
        QVERIFY(showedProgress);
        QTRY_VERIFY(field->isVisible());
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(child<QLabel>(*view, "errorLine")->text(), u" "_qs);
        await(std::move(reloading));
    }
};

QTEST_MAIN(TestImportExportViews)
#include "TestImportExportViews.moc"
