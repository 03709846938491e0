#include "app/MainWindow/ui/PasswordListColumn.h"

#include <QKeyEvent>
#include <QListView>
#include <QVBoxLayout>

#include "app/MainWindow/MainPasswordListViewModel.h"
#include "app/MainWindow/MainWindowKeys.h"
#include "core/DesignKit/ui/FocusRing.h"
#include "core/PasswordScreens/PasswordListAdapter.h"
#include "core/PasswordScreens/ui/PasswordListView.h"
#include "platform/Settings/SettingsStore.h"

namespace quillmar {

PasswordListColumn::PasswordListColumn(
    MainPasswordListViewModel* model, std::shared_ptr<platform::SettingsStore> standardDefaults, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_defaults(std::move(standardDefaults))
{
    setObjectName(QStringLiteral("passwordListColumn"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    platform::connectSetting(*m_defaults, MainWindowSettings::sortOption, this, [this](const QString&) { rebuild(); });
    platform::connectSetting(
        *m_defaults, MainWindowSettings::filterOption, this, [this](const QString&) { rebuild(); });
    connect(m_model, &MainPasswordListViewModel::sidebarSelectionChanged, this, [this] {
        if (m_list) {
            m_list->adapter()->refresh();
        }
    });
    connect(m_model, &MainPasswordListViewModel::selectedObjectIdChanged, this, [this] {
        if (m_list && m_list->selection() != m_model->selectedObjectId()) {
            m_list->setSelection(m_model->selectedObjectId());
        }
    });
}

void PasswordListColumn::rebuild()
{
    const bool hadFocus = m_list && m_list->itemView()->hasFocus();
    if (PasswordListView* old = m_list) {
        // Nothing of this column reaches the old list while it is torn down: its item view still
        // passes events through the filter, as a plain widget by then.
        m_list = nullptr;
        old->itemView()->removeEventFilter(this);
        m_layout->removeWidget(old);
        delete old;
    }
    const auto sort = VaultObjectSorter::storedSortOption(m_defaults->value(MainWindowSettings::sortOption));
    const auto filter = VaultObjectSorter::storedFilterOption(m_defaults->value(MainWindowSettings::filterOption));
    m_list = new PasswordListView(m_model, filter, sort, nullptr, this);
    m_list->showWebsiteIcons(m_model->iconSources());
    // The selected row is where the keyboard is: the list draws no ring around itself.
    FocusRing::hideFor(m_list->itemView());
    m_layout->addWidget(m_list);
    m_list->setSelection(m_model->selectedObjectId());
    // An item selected before its row exists (a window opened for it from outside, whose list is
    // still loading) is shown selected once the rows arrive.
    connect(m_list->adapter(), &QAbstractItemModel::modelReset, this, [this] {
        if (m_list && m_list->selection() != m_model->selectedObjectId()) {
            m_list->setSelection(m_model->selectedObjectId());
        }
    });
    m_list->itemView()->installEventFilter(this);
    setFocusProxy(m_list->itemView());
    // A click on a row (the same row again included) assigns the id, which looks the item up.
    connect(m_list->itemView(), &QAbstractItemView::clicked, this, [this] {
        if (m_list && m_list->selection()) {
            m_model->setSelectedObjectId(m_list->selection());
        }
    });
    // Space or Return on a row is the keyboard's click: the same row again looks the item up again.
    connect(m_list, &PasswordListView::rowChosen, this, [this] {
        if (m_list && m_list->selection()) {
            m_model->setSelectedObjectId(m_list->selection());
        }
    });
    connect(m_list, &PasswordListView::selectionChanged, this, [this] {
        if (m_list && m_list->selection() && m_list->selection() != m_model->selectedObjectId()) {
            m_model->setSelectedObjectId(m_list->selection());
        }
    });
    if (hadFocus) {
        m_list->itemView()->setFocus();
    }
}

bool PasswordListColumn::eventFilter(QObject* watched, QEvent* event)
{
    if (m_list && watched == m_list->itemView() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right) {
            return true;
        }
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && !m_list->selection()) {
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace quillmar
