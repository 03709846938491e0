#pragma once

#include <memory>

#include <QWidget>

#include "app/Sharing/SharingServices.h"
#include "base/EnumTable.h"

class QButtonGroup;
class QVBoxLayout;

namespace quillmar {

class User;
class VaultObject;

// The share sheet of one item: "Email", "Previously Shared" or "Group", always opening on "Email".
// Each switch builds the chosen page anew; "Cancel" and a page's success close the sheet, and a share
// already running goes on.
class SharePasswordView : public QWidget {
    Q_OBJECT

public:
    // Each method's raw value is its segment's title; a text is a method only when it is one of
    // those titles exactly (`enumFromRawValue`).
    enum class Method { email, users, group };

    SharePasswordView(std::shared_ptr<User> user, std::shared_ptr<VaultObject> vaultObject,
        SharingServices services = {}, QWidget* parent = nullptr);

    Method selectedMethod() const { return m_selectedMethod; }
    void setSelectedMethod(Method method);
    QWidget* page() const { return m_page; }

    static QString methodTitle(Method method);

Q_SIGNALS:
    void dismissRequested();

private:
    void dismiss();

    std::shared_ptr<User> m_user;
    std::shared_ptr<VaultObject> m_vaultObject;
    SharingServices m_services;
    Method m_selectedMethod = Method::email;
    QButtonGroup* m_segments;
    QVBoxLayout* m_layout;
    QWidget* m_page = nullptr;
};

template <>
inline constexpr auto enumTable<SharePasswordView::Method> = makeEnumTable<SharePasswordView::Method, QStringView>(
    u"SharePasswordView.Method",
    { { SharePasswordView::Method::email, u"Email" }, { SharePasswordView::Method::users, u"Previously Shared" },
        { SharePasswordView::Method::group, u"Group" } });

} // namespace quillmar
