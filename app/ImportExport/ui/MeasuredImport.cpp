#include "app/ImportExport/ui/MeasuredImport.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTimer>

#include "app/ImportExport/ui/ImportPasswordView.h"
#include "app/Shell/MenuItem.h"
#include "core/Account/User.h"
#include "core/Foundation/NotificationCenter.h"
#include "core/Foundation/ResidentFigures.h"
#include "core/VaultSessions/VaultObjectStore.h"
#include "core/VaultSessions/VaultSessionManager.h"

namespace quillmar {

namespace {

// Posted by a user's vault session manager once it has loaded the whole vault.
constexpr QStringView VaultLoadedNotification = u"getAllVaultObjects";

template <typename T> T* findVisible(const QString& name)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* widget = window->objectName() == name ? qobject_cast<T*>(window) : window->findChild<T*>(name);
            widget && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

QAction* importCommand()
{
    const QString name = QString::number(rawValue(MenuItem::importPasswords));
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* action = window->findChild<QAction*>(name)) {
            return action;
        }
    }
    return qApp->findChild<QAction*>(name);
}

// The reloaded list's first paint: the window's thread is held by the reload until then.
class PaintWatcher : public QObject {
public:
    PaintWatcher(QWidget* watched, std::function<void()> painted)
        : QObject(watched)
        , m_painted(std::move(painted))
    {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_painted) {
            std::exchange(m_painted, {})();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_painted;
};

// The main window's list of items, when it is shown.
QWidget* listViewport()
{
    auto* column = findVisible<QWidget>(QStringLiteral("passwordListColumn"));
    auto* list = column ? column->findChild<QListView*>() : nullptr;
    return list && list->isVisible() ? list->viewport() : nullptr;
}

// How long the reloaded list may take to be drawn before the stall is given up as not taken.
constexpr int MostDrawWaitMs = 60'000;

struct Run {
    QString path;
    QString password;
    QElapsedTimer clock;
    QElapsedTimer sinceTurn;
    qint64 longestStallNs = 0;
    // The reloaded list was painted: the tick after it ends the run, counting the paint's turn.
    bool drawn = false;
    // No shown list to watch, or it was not drawn in time: the stall is not known.
    bool stallTaken = true;
    qint64 residentBefore = -1;
    std::optional<qint64> summaryAt;
    std::optional<qint64> reloadedAt;
    qsizetype vaultItems = -1;
    std::shared_ptr<ImportPasswordViewModel> model;
    bool filePicked = false;
    ObservationToken reloads;
};

void finish(Run& run, QTimer* steps, QTimer* ticks)
{
    steps->stop();
    ticks->stop();
    const qint64 peak = ResidentFigures::now().peakKilobytes;
    const auto* error = std::get_if<ImportPasswordViewModel::Error>(&run.model->state());
    if (error) {
        std::fprintf(stderr, "Import failed: %s\n", error->message.toUtf8().constData());
    }
    std::printf("Import: %lld sent of %lld, %lld items in the vault, summary after %lld ms, reloaded after %lld ms, "
                "longest stall %.1f ms, RSS before %lld kB, peak RSS during %lld kB\n",
        static_cast<long long>(run.model->sent()), static_cast<long long>(run.model->toSend()),
        static_cast<long long>(run.vaultItems), static_cast<long long>(run.summaryAt.value_or(-1)),
        static_cast<long long>(run.reloadedAt.value_or(-1)), run.stallTaken ? double(run.longestStallNs) / 1e6 : -1.0,
        static_cast<long long>(run.residentBefore), static_cast<long long>(peak));
    std::fflush(stdout);
    QApplication::exit(error ? 1 : 0);
}

} // namespace

void importThenPrintFiguresAndQuit(const QString& path, const QString& password, NotificationCenter& center)
{
    auto run = std::make_shared<Run>();
    run->path = path;
    run->password = password;
    // The event loop's turns, 5 ms apart while it is free: a longer gap is a stall the window and the
    // bridges met.
    auto* ticks = new QTimer(qApp);
    ticks->setTimerType(Qt::PreciseTimer);
    ticks->setInterval(5);
    auto* steps = new QTimer(qApp);
    QObject::connect(ticks, &QTimer::timeout, qApp, [run, steps, ticks] {
        run->longestStallNs = std::max(run->longestStallNs, run->sinceTurn.nsecsElapsed() - 5'000'000);
        run->sinceTurn.restart();
        if (run->drawn) {
            finish(*run, steps, ticks);
        }
    });
    steps->setInterval(50);
    QObject::connect(steps, &QTimer::timeout, qApp, [run, steps, ticks, &center] {
        if (auto* gate = findVisible<QLineEdit>(QStringLiteral("gatePasswordField")); gate && gate->text().isEmpty()) {
            gate->setText(run->password);
            Q_EMIT gate->textEdited(run->password);
            if (auto* next = gate->window()->findChild<QAbstractButton*>(QStringLiteral("continueButton"))) {
                next->click();
            }
            return;
        }
        if (!run->clock.isValid()) {
            QAction* command = importCommand();
            if (!command || !command->isEnabled()) {
                return;
            }
            run->residentBefore = ResidentFigures::now().residentKilobytes;
            ResidentFigures::resetPeak();
            run->reloads = center.observe(
                VaultLoadedNotification.toString(), qApp, [run, steps, ticks](const Notification& notification) {
                    if (!run->summaryAt || run->reloadedAt) {
                        return;
                    }
                    run->reloadedAt = run->clock.elapsed();
                    if (auto* user = qobject_cast<User*>(notification.object.data())) {
                        const auto manager = std::dynamic_pointer_cast<VaultSessionManager>(user->sessionManager());
                        if (const auto store = manager ? manager->vaultObjectStore() : nullptr) {
                            run->vaultItems = store->count();
                        }
                    }
                    // The reload holds the window until the list shows its items: this notification
                    // comes before the list takes them in and draws them, so the run goes on until
                    // the list's next paint and the tick after it.
                    QWidget* viewport = listViewport();
                    if (!viewport) {
                        run->stallTaken = false;
                        finish(*run, steps, ticks);
                        return;
                    }
                    new PaintWatcher(viewport, [run] { run->drawn = true; });
                    viewport->update();
                    QTimer::singleShot(MostDrawWaitMs, qApp, [run, steps, ticks] {
                        if (ticks->isActive()) {
                            run->stallTaken = false;
                            finish(*run, steps, ticks);
                        }
                    });
                });
            run->clock.start();
            run->sinceTurn.start();
            ticks->start();
            command->trigger();
            return;
        }
        if (!run->model) {
            auto* view = findVisible<ImportPasswordView>(QStringLiteral("importPasswordView"));
            if (!view) {
                return;
            }
            run->model = view->viewModel();
            QObject::connect(run->model.get(), &ImportPasswordViewModel::stateChanged, qApp, [run, steps, ticks] {
                const ImportPasswordViewModel::State& state = run->model->state();
                if (std::holds_alternative<ImportPasswordViewModel::Error>(state)) {
                    finish(*run, steps, ticks);
                } else if (std::holds_alternative<ImportPasswordViewModel::Imported>(state) && !run->summaryAt) {
                    run->summaryAt = run->clock.elapsed();
                    // Nothing sent, nothing reloaded.
                    if (run->model->toSend() == 0) {
                        finish(*run, steps, ticks);
                    }
                }
            });
            if (auto* type = view->findChild<QComboBox*>(QStringLiteral("fileTypePicker"))) {
                type->setCurrentIndex(0);
            }
            if (auto* select = view->findChild<QAbstractButton*>(QStringLiteral("selectFileButton"))) {
                select->click();
            }
            return;
        }
        if (!run->filePicked) {
            if (auto* dialog = findVisible<QFileDialog>(QStringLiteral("openFileDialog"))) {
                // The whole path typed into the dialog's file name field, then its Open button.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (!name) {
                    return;
                }
                run->filePicked = true;
                // The steps have done their part: the model's state tells the rest.
                steps->stop();
                name->setText(run->path);
                static_cast<QDialog*>(dialog)->accept();
            }
        }
    });
    steps->start();
}

} // namespace quillmar
