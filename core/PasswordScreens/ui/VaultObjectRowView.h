#pragma once

#include <memory>

#include <QWidget>

#include "core/PasswordScreens/WebsiteIconSources.h"

class QLabel;

namespace quillmar {

class FavoriteIcon;
class VaultObject;
class WebsiteIcon;

// One line of a password list: the item's website or letter icon, its title over its username, and
// at the end the caller's trailing widget or, without one, the favourite mark. It follows the item's
// changes at once (the icon keeps the address it was made with).
class VaultObjectRowView : public QWidget {
    Q_OBJECT

public:
    // Takes `trailing` when given.
    VaultObjectRowView(std::shared_ptr<VaultObject> vaultObject, WebsiteIconSources iconSources,
        QWidget* trailing = nullptr, QWidget* parent = nullptr);

    const std::shared_ptr<VaultObject>& vaultObject() const { return m_vaultObject; }
    WebsiteIcon* icon() const { return m_icon; }

private:
    void refresh();

    std::shared_ptr<VaultObject> m_vaultObject;
    WebsiteIcon* m_icon;
    QLabel* m_title;
    QLabel* m_username;
    FavoriteIcon* m_favorite = nullptr;
};

} // namespace quillmar
