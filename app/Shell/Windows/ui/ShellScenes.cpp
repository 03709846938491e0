#include "app/Shell/Windows/ui/ShellScenes.h"

#include <QFileInfo>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/Proximity/ui/KeyStatsView.h"
#include "app/Shell/ShellKeys.h"
#include "app/Shell/ui/AboutQuillmarView.h"
#include "app/Shell/ui/CloseWindowKeys.h"
#include "app/Shell/ui/WindowRegistry.h"
#include "core/Account/ConfirmTwoFactorPinViewModel.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/KeyDevices/SerialNumber.h"
#include "core/DesignKit/BannerView.h"
#include "core/LogViewer/ui/OSLogListView.h"
#include "core/LogViewer/ui/OSLogView.h"
#include "core/PasswordEditing/ui/ConfirmTwoFactorPINView.h"
#include "platform/UrlOpener/UrlOpener.h"

namespace quillmar {

namespace {

// The user a per-user window was opened for, looked up again each time: none when that account has
// left, and the window then stays empty (at its fixed size).
std::shared_ptr<User> shellWindowUser(UserStore& store, const QVariant& value)
{
    const std::optional<UserId> id = UserId::fromString(value.toString());
    return id ? store.getUser(*id) : nullptr;
}

} // namespace

void ShellScenes::install(WindowRegistry& registry, UserStore& userStore, NotificationCenter& center,
    std::shared_ptr<AppSettings> settings, std::shared_ptr<platform::UrlOpener> opener)
{
    registry.setContentBuilder(WindowIds::about, [](const QVariant&) { return new AboutQuillmarView(); });
    registry.setContentBuilder(WindowIds::log, [opener](const QVariant&) {
        auto* view = new OSLogView();
        CloseWindowKeys::install(view);
        // The desktop has no share sheet: the export file is handed over in its folder, from where the
        // user attaches or copies it. Without a file manager the banner offers the folder's address.
        QObject::connect(view->listView(), &OSLogListView::shareRequested, view, [opener](const QString& file) {
            if (opener) {
                BannerView::openAddress(*opener, QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
            }
        });
        return view;
    });
    registry.setContentBuilder(WindowIds::keyStats, [&userStore, settings](const QVariant& serial) {
        return new KeyStatsView(SerialNumber::fromString(serial.toString()), userStore.allKeys(), settings);
    });
    registry.setContentBuilder(WindowIds::confirmPIN, [&userStore, &center](const QVariant& value) -> QWidget* {
        const std::shared_ptr<User> user = shellWindowUser(userStore, value);
        if (!user) {
            return new QWidget();
        }
        auto* page = new QWidget();
        page->setObjectName(QStringLiteral("confirmPIN"));
        auto* layout = new QVBoxLayout(page);
        // The browser request that opened the window waits for its answer: true once the PIN was
        // confirmed, false when the window goes away without one (Cancel or closed).
        auto* model = new ConfirmTwoFactorPinViewModel(
            user,
            [&center, id = user->id()](bool confirmed) { WindowRegistry::postPinConfirmed(center, id, confirmed); },
            &center);
        layout->addWidget(new ConfirmTwoFactorPINView(model, page));
        auto* cancel = new QPushButton(QObject::tr("Cancel"), page);
        cancel->setObjectName(QStringLiteral("cancelPin"));
        // A click must not take the focus from the PIN boxes.
        cancel->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(cancel, 0, Qt::AlignHCenter);
        QObject::connect(cancel, &QPushButton::clicked, page, [page] { page->window()->close(); });
        return page;
    });
}

} // namespace quillmar
