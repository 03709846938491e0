#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include "core/PasswordScreens/ui/PasswordListView.h"

class QVBoxLayout;

namespace quillmar {

class MainPasswordListViewModel;

namespace platform {
class SettingsStore;
}

// The main window's list column: the list model's items under the stored sort and filter options
// ("SortOption", "FilterOption"), a row click selecting the item for the detail column. A new sort
// option rebuilds the list from scratch. Up and Down move the selection through the sections and
// wrap around; without a selection, and for Left and Right, the arrow keys do nothing. The focused
// list's current row is chosen by Space or Return, as a click would.
class PasswordListColumn : public QWidget {
    Q_OBJECT

public:
    PasswordListColumn(MainPasswordListViewModel* model, std::shared_ptr<platform::SettingsStore> standardDefaults,
        QWidget* parent = nullptr);

    PasswordListView* listView() const { return m_list; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();

    MainPasswordListViewModel* m_model;
    std::shared_ptr<platform::SettingsStore> m_defaults;
    QVBoxLayout* m_layout;
    QPointer<PasswordListView> m_list;
};

} // namespace quillmar
