#include "app/MainWindow/ui/ItemEditingMeasurement.h"

#include <cstdio>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTimer>

#include "app/MainWindow/ui/MainSplitView.h"
#include "core/DesignKit/ui/QMTextField.h"
#include "core/Foundation/KeystrokeProbes.h"
#include "core/Foundation/ResidentFigures.h"
#include "core/PasswordEditing/ui/EditSecureVaultObjectFieldEditingView.h"
#include "core/PasswordScreens/ui/AddPasswordView.h"
#include "core/PasswordScreens/ui/EditVaultObjectFieldView.h"
#include "core/PasswordScreens/ui/PasswordEditingComponentView.h"
#include "core/DesignKit/ui/ToolbarLoadingButton.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

namespace {

// A known username of the demo vault: the first seven letters match every item.
const QString TypedUsername = QStringLiteral("ann.lee.1");
// Past this much processor time a letter leaves the rest untyped: the old strip froze the window for
// minutes a letter in a large vault.
constexpr double GiveUpAfterMs = 20000;

template <typename T> T* findShown(const QString& name)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name && window->isVisible()) {
            if (auto* widget = qobject_cast<T*>(window)) {
                return widget;
            }
        }
        for (T* widget : window->findChildren<T*>(name)) {
            if (widget->isVisible()) {
                return widget;
            }
        }
    }
    return nullptr;
}

QAction* findAction(const QString& name)
{
    if (auto* action = qApp->findChild<QAction*>(name)) {
        return action;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* action = window->findChild<QAction*>(name)) {
            return action;
        }
    }
    return nullptr;
}

// Handles the window's events, one pass at a time, until `done` holds or `limitMs` passed. A timer
// wakes the loop now and then, so that a wait for the network sees the time run out.
template <typename Done> void pumpUntil(Done done, int limitMs)
{
    QTimer wake;
    wake.start(20);
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

// The events that follow a paint within a moment (a strip laid out and painted after the field).
void settle()
{
    bool fired = false;
    QTimer::singleShot(30, qApp, [&fired] { fired = true; });
    pumpUntil([&fired] { return fired; }, 1000);
}

struct Timed {
    double cpuMs = -1;
    double listedWallMs = -1;
    double closedWallMs = -1;
};

class ItemEditingRun : public QObject {
public:
    ItemEditingRun(std::function<void()> finish)
        : QObject(qApp)
        , m_finish(std::move(finish))
        , m_timer(new QTimer(this))
        , m_paints(new PaintCounter(this))
    {
        QFile input;
        input.open(stdin, QIODevice::ReadOnly);
        m_password = QString::fromUtf8(input.readLine()).trimmed();
        m_timer->setInterval(100);
        connect(m_timer, &QTimer::timeout, this, &ItemEditingRun::tick);
        m_timer->start();
    }

private:
    MainSplitView* splitView() const { return findShown<MainSplitView>(QStringLiteral("mainSplitView")); }

    QListView* list() const
    {
        auto* column = findShown<QWidget>(QStringLiteral("passwordListColumn"));
        return column ? column->findChild<QListView*>() : nullptr;
    }

    static qsizetype loadedCount(const PasswordListViewModel* model)
    {
        const auto* loaded = model ? std::get_if<PasswordListViewModel::Loaded>(&model->state()) : nullptr;
        return loaded ? loaded->objects.size() : -1;
    }

    qsizetype loadedCount() const
    {
        MainSplitView* view = splitView();
        return loadedCount(view ? view->model() : nullptr);
    }

    // From `press` until the list shows `expected` items, `dialog` (the sheet or the confirmation
    // pressed in) is gone, and the work that follows (layout and paint, posted as events) was handled:
    // the processor time until then, and the wall time until the list showed the change and until the
    // dialog closed. The list's model is found before: looking for it through the window's widgets at
    // every pass of the loop would be counted as the window's own work.
    Timed untilSettled(const std::function<void()>& press, qsizetype expected, QWidget* dialog)
    {
        const QPointer<QWidget> shown(dialog);
        MainSplitView* view = splitView();
        const QPointer<PasswordListViewModel> model(view ? view->model() : nullptr);
        const double cpu = threadCpuMilliseconds();
        QElapsedTimer clock;
        clock.start();
        press();
        pumpUntil([&] { return loadedCount(model) == expected; }, 30000);
        const double listedWallMs = double(clock.nsecsElapsed()) / 1e6;
        if (loadedCount(model) != expected) {
            std::fprintf(stderr, "The list did not show %lld items\n", static_cast<long long>(expected));
            return {};
        }
        // The save or the delete goes on after the list showed it (the item fetched back, its detail
        // shown), and the dialog closes once it ends.
        pumpUntil([&shown] { return !shown || !shown->isVisible(); }, 30000);
        if (shown && shown->isVisible()) {
            std::fprintf(stderr, "The dialog did not close\n");
            return {};
        }
        const double closedWallMs = double(clock.nsecsElapsed()) / 1e6;
        settle();
        return Timed { threadCpuMilliseconds() - cpu, listedWallMs, closedWallMs };
    }

    double typeLetter(QLineEdit* field, QChar letter)
    {
        const double before = threadCpuMilliseconds();
        const int paints = m_paints->count;
        const auto key = Qt::Key(letter.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(field, &release);
        pumpUntil([&] { return m_paints->count > paints; }, 600000);
        settle();
        return threadCpuMilliseconds() - before;
    }

    AddPasswordView* addSheet() const { return findShown<AddPasswordView>(QStringLiteral("addPassword")); }

    void tick()
    {
        ++m_ticks;
        if (m_ready < 0) {
            if (auto* gate = findShown<QLineEdit>(QStringLiteral("gatePasswordField"));
                gate && gate->text().isEmpty()) {
                // As typed: the gate's model takes the password from the field's edits.
                gate->setText(m_password);
                Q_EMIT gate->textEdited(m_password);
                if (auto* next = gate->window()->findChild<QAbstractButton*>(QStringLiteral("continueButton"))) {
                    next->click();
                }
                return;
            }
            QListView* shown = list();
            if (splitView() && shown && shown->model() && shown->model()->rowCount() > 1) {
                m_ready = m_ticks;
            }
            return;
        }
        // Five seconds for the window to finish what a loaded vault starts (search texts, summaries).
        if (m_ticks - m_ready < 50 || m_ticks % 5 != 0) {
            return;
        }
        m_timer->stop();
        step();
        if (m_step >= 0) {
            m_timer->start();
        }
    }

    void fail(const char* what)
    {
        std::fprintf(stderr, "Item editing: %s\n", what);
        m_step = -1;
        m_finish();
    }

    void step()
    {
        switch (m_step++) {
        case 0: {
            MainSplitView* view = splitView();
            const auto* loaded = view ? std::get_if<PasswordListViewModel::Loaded>(&view->model()->state()) : nullptr;
            if (!loaded) {
                fail("no loaded list");
                return;
            }
            for (const std::shared_ptr<VaultObject>& object : loaded->objects) {
                if (!object->is2FAEnabled() && !object->isShared()) {
                    view->model()->setSelectedObjectId(object->credId());
                    return;
                }
            }
            fail("no item to delete");
            return;
        }
        case 1:
            if (QAction* remove = findAction(QStringLiteral("deletePassword")); remove && remove->isEnabled()) {
                remove->trigger();
            } else {
                fail("no Delete Password command");
            }
            return;
        case 2: {
            auto* confirm = findShown<QAbstractButton>(QStringLiteral("confirmRemove"));
            if (!confirm) {
                fail("no confirmation");
                return;
            }
            const Timed deleted = untilSettled([confirm] { confirm->click(); }, loadedCount() - 1, confirm->window());
            std::printf("Delete (ms of the window thread's processor time, ms of wall time until listed and until "
                        "closed): %.3f %.3f %.3f\n",
                deleted.cpuMs, deleted.listedWallMs, deleted.closedWallMs);
            std::fflush(stdout);
            return;
        }
        case 3:
        case 5:
            if (QAction* add = findAction(QStringLiteral("addPasswordItem")); add && add->isEnabled()) {
                add->trigger();
            } else {
                fail("no Add Password command");
            }
            return;
        case 4: {
            AddPasswordView* sheet = addSheet();
            if (!sheet) {
                fail("no Add sheet");
                return;
            }
            QMTextField* title = sheet->form()->titleField();
            title->setText(QStringLiteral("Bench item"));
            Q_EMIT title->textEdited(title->text());
            ToolbarLoadingButton* save = sheet->saveButton();
            if (!save->isEnabled()) {
                fail("Save is off");
                return;
            }
            const Timed added = untilSettled([save] { save->click(); }, loadedCount() + 1, sheet->window());
            std::printf("Add (ms of the window thread's processor time, ms of wall time until listed and until "
                        "closed): %.3f %.3f %.3f\n",
                added.cpuMs, added.listedWallMs, added.closedWallMs);
            std::fflush(stdout);
            return;
        }
        case 6: {
            AddPasswordView* sheet = addSheet();
            if (!sheet) {
                fail("no Add sheet");
                return;
            }
            sheet->window()->activateWindow();
            sheet->form()->usernameView()->valueField()->setFocus(Qt::TabFocusReason);
            return;
        }
        case 7: {
            AddPasswordView* sheet = addSheet();
            QLineEdit* field = sheet ? sheet->form()->usernameView()->valueField() : nullptr;
            if (!field || !field->hasFocus()) {
                fail("the username field has no focus");
                return;
            }
            field->installEventFilter(m_paints);
            // The resident size, not its peak: the load before left a peak far above what the window
            // holds, under which any growth of the typing would not show.
            const qint64 residentBefore = ResidentFigures::now().residentKilobytes;
            std::vector<double> letters;
            for (const QChar letter : TypedUsername) {
                letters.push_back(typeLetter(field, letter));
                if (letters.back() > GiveUpAfterMs) {
                    break;
                }
            }
            field->removeEventFilter(m_paints);
            const qint64 residentAfter = ResidentFigures::now().residentKilobytes;
            std::printf("Username letters (ms of the window thread's processor time):");
            for (const double ms : letters) {
                std::printf(" %.3f", ms);
            }
            std::printf("\nUsername RSS: %lld kB before, %lld kB after\n", static_cast<long long>(residentBefore),
                static_cast<long long>(residentAfter));
            std::fflush(stdout);
            // Closed without asking, as its own Cancel does once the edits are discarded: a sheet with
            // edits would keep the application from quitting.
            Q_EMIT sheet->dismissRequested();
            return;
        }
        default:
            m_step = -1;
            m_finish();
        }
    }

    std::function<void()> m_finish;
    QTimer* m_timer;
    PaintCounter* m_paints;
    QString m_password;
    int m_ticks = 0;
    int m_ready = -1;
    int m_step = 0;
};

} // namespace

void measureItemEditing(std::function<void()> finish)
{
    new ItemEditingRun(std::move(finish));
}

} // namespace quillmar
