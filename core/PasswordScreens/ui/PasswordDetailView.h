#pragma once

#include <QPointer>
#include <QScrollArea>

#include "core/Account/AppContext.h"
#include "core/PasswordScreens/PasswordDetailViewModel.h"
#include "core/PasswordScreens/WebsiteIconSources.h"
#include "core/PasswordScreens/ui/VaultObjectSecureFieldView.h"
#include "core/PasswordScreens/ui/VaultObjectURLView.h"

class QVBoxLayout;

namespace quillmar {

class Clock;
class FocusableLabel;
class NotificationCenter;
class Pasteboard;
class TwoFactorAlert;
class User;
class VaultObject;

namespace platform {
class Clipboard;
} // namespace platform

// The read-only detail of one item: icon, title and the caller's favourite button over a card with
// the username, the password (revealed and copied through the item's two-factor gate), the passkey,
// the live one-time code and, for an item shared with the user, who shared it and with which right;
// the two-factor footers; the websites and Android package; the note; the stored form inputs; the
// caller's sharing section; and the dates. Which rows appear comes from `PasswordDetailRows`. Follows
// the item's changes, rebuilding only when what it shows changed (a revealed password stays revealed
// across a favourite save).
class PasswordDetailView : public QScrollArea {
    Q_OBJECT

public:
    struct Services {
        PasswordDetailViewModel::Services model;
        Pasteboard* pasteboard = nullptr;
        platform::Clipboard* clipboard = nullptr;
        Clock* clock = nullptr;
        // Where the PIN prompt's banners go; the default centre when none.
        NotificationCenter* notifications = nullptr;
        AppContext context { AppContext::Main {} };
        WebsiteIconSources icons;
        VaultObjectURLView::Opener openURL = VaultObjectURLView::desktopOpener();
    };

    // Takes `sharePasswordView` and `favoriteButton` (either may be null).
    PasswordDetailView(std::shared_ptr<VaultObject> vaultObject, std::shared_ptr<User> user, Services services,
        QWidget* sharePasswordView, QWidget* favoriteButton, QWidget* parent = nullptr);
    ~PasswordDetailView() override;

    PasswordDetailViewModel& viewModel() const { return *m_viewModel; }
    const std::shared_ptr<VaultObject>& vaultObject() const { return m_vaultObject; }

private:
    void refresh();
    QString shownState() const;
    void rebuild();
    VaultObjectSecureFieldView::Gate secureFieldGate() const;
    QWidget* makeCard();
    QWidget* makeWebsites();
    QWidget* makeAutofill();
    QWidget* makeDates();

    std::shared_ptr<VaultObject> m_vaultObject;
    Services m_services;
    PasswordDetailViewModel* m_viewModel;
    TwoFactorAlert* m_alert = nullptr;
    QPointer<QWidget> m_sharePasswordView;
    FocusableLabel* m_title;
    QVBoxLayout* m_sections;
    // Rebuilt sections (everything but the header and the caller's sharing section).
    QList<QWidget*> m_built;
    QString m_shownState;
};

} // namespace quillmar
