#include "app/MainWindow/ui/PasswordTabView.h"

#include "app/MainWindow/ui/PasswordListColumn.h"
#include "core/DesignKit/ui/NavigationStack.h"

namespace quillmar {

namespace {

// The list with its own model, which it owns.
PasswordListColumn* listWithModel(std::shared_ptr<User> user, MainPasswordListViewModel::Services services,
    std::shared_ptr<platform::SettingsStore> standardDefaults)
{
    auto* model = new MainPasswordListViewModel(std::move(user), std::move(services));
    auto* list = new PasswordListColumn(model, std::move(standardDefaults));
    model->setParent(list);
    return list;
}

} // namespace

PasswordTabView::PasswordTabView(std::shared_ptr<User> user, MainPasswordListViewModel::Services services,
    std::shared_ptr<platform::SettingsStore> standardDefaults, QWidget* parent)
    : TabContainer(listWithModel(std::move(user), std::move(services), std::move(standardDefaults)), parent)
    , m_model(navigationStack()->root()->findChild<MainPasswordListViewModel*>(QString(), Qt::FindDirectChildrenOnly))
{
    setObjectName(QStringLiteral("passwordTabView"));
}

} // namespace quillmar
