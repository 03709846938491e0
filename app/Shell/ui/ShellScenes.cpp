#include "app/Shell/ui/ShellScenes.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Shell/ShellKeys.h"
#include "app/Shell/ui/AboutQuillmarView.h"
#include "app/Shell/ui/WindowRegistry.h"
#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/Foundation/ui/OSLogView.h"

namespace quillmar {

namespace {

QWidget* shellPlaceholder(const QString& objectName, const QString& text)
{
    auto* page = new QWidget();
    page->setObjectName(objectName);
    auto* layout = new QVBoxLayout(page);
    auto* label = new QLabel(text, page);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return page;
}

// The user a per-user window was opened for, looked up again each time: none when that account has
// left, and the window then stays empty (at its fixed size).
std::shared_ptr<User> shellWindowUser(UserStore& store, const QVariant& value)
{
    const std::optional<UserId> id = UserId::fromString(value.toString());
    return id ? store.getUser(*id) : nullptr;
}

} // namespace

void ShellScenes::install(WindowRegistry& registry, UserStore& userStore, NotificationCenter& center)
{
    registry.setContentBuilder(WindowIds::about, [](const QVariant&) { return new AboutQuillmarView(); });
    registry.setContentBuilder(WindowIds::log, [](const QVariant&) { return new OSLogView(); });
    registry.setContentBuilder(WindowIds::keyStats, [](const QVariant& serial) {
        return shellPlaceholder(QStringLiteral("keyStats"),
            QObject::tr("Statistics of %1 are not available in this build yet.").arg(serial.toString()));
    });
    registry.setContentBuilder(WindowIds::settings, [](const QVariant&) {
        return shellPlaceholder(
            QStringLiteral("settings"), QObject::tr("Settings are not available in this build yet."));
    });
    registry.setContentBuilder(WindowIds::authUser, [&userStore](const QVariant& value) -> QWidget* {
        const std::shared_ptr<User> user = shellWindowUser(userStore, value);
        if (!user) {
            return new QWidget();
        }
        return shellPlaceholder(QStringLiteral("authUser"),
            QObject::tr("Confirming the password of %1 is not available in this build yet.").arg(user->email()));
    });
    registry.setContentBuilder(WindowIds::confirmPIN, [&userStore, &center](const QVariant& value) -> QWidget* {
        const std::shared_ptr<User> user = shellWindowUser(userStore, value);
        if (!user) {
            return new QWidget();
        }
        QWidget* page = shellPlaceholder(QStringLiteral("confirmPIN"),
            QObject::tr("Confirming the PIN of %1 is not available in this build yet.").arg(user->email()));
        // The request that opened the window waits for an answer: closing it declines.
        auto* cancel = new QPushButton(QObject::tr("Cancel"), page);
        cancel->setObjectName(QStringLiteral("cancelPin"));
        page->layout()->addWidget(cancel);
        QObject::connect(cancel, &QPushButton::clicked, page, [page, &center, id = user->id()] {
            WindowRegistry::postPinConfirmed(center, id, false);
            page->window()->close();
        });
        return page;
    });
}

} // namespace quillmar
