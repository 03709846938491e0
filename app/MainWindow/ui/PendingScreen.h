#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QStringList>
#include <QWidget>

namespace quillmar {

class User;
class VaultObject;

// Stands in, in the main window, for a screen that other parts of the application bring: it names
// the screen and what it was built for. Each factory takes exactly what the real screen's
// constructor takes, so placing the real one is a one-line change at its call site.
class PendingScreen : public QWidget {
    Q_OBJECT

public:
    PendingScreen(const QString& screenName, const QString& detail, QWidget* parent = nullptr);

    // The tab layout's lock and key tabs for the user.
    static PendingScreen* lockTab(const std::shared_ptr<User>& user);
    static PendingScreen* keyTab(const std::shared_ptr<User>& user);
    // The detail of one item; `passwordDeleted` is called after a successful delete.
    static PendingScreen* itemDetail(const std::shared_ptr<VaultObject>& object, const std::shared_ptr<User>& user,
        std::function<void()> passwordDeleted);

    const QString& screenName() const { return m_screenName; }

private:
    QString m_screenName;
};

} // namespace quillmar
