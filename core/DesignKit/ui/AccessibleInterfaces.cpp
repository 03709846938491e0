#include "core/DesignKit/ui/AccessibleInterfaces.h"

#include <functional>
#include <utility>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHash>
#include <QListView>
#include <QPointer>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QTreeView>

#include "core/DesignKit/AccessibleRowRole.h"

namespace quillmar {

namespace accessibleinterfaces_detail {

enum class Kind { itemView = 1, tabBar, disclosure, labelledPicker, window };

// Marks a widget with the kind of interface it adopted; the factory reads it.
constexpr char KindProperty[] = "quillmarAccessibleKind";

// "Name, detail", or whichever of the two there is.
QString joined(const QString& name, const QString& detail)
{
    if (name.isEmpty()) {
        return detail;
    }
    return detail.isEmpty() ? name : name + QStringLiteral(", ") + detail;
}

// What a button's text reads as, without its mnemonic marks.
QString spokenText(QString text)
{
    return text.replace(QStringLiteral("&&"), QStringLiteral("\u0001"))
        .remove(QLatin1Char('&'))
        .replace(QChar(0x0001), QLatin1Char('&'));
}

// The interfaces made here, told apart from the ones Qt made before a widget adopted one.
class AdoptedInterface {
public:
    virtual ~AdoptedInterface() = default;
};

// One row of an adopted item view, for as long as the rows above it stay as they are (the view then
// forgets it and makes another).
class RowInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowInterface(QAbstractItemView* view, const QModelIndex& index)
        : m_view(view)
        , m_index(index)
    {
    }

    bool isValid() const override { return m_view && m_index.isValid(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override { }

    // A control that draws the row and takes the focus ("Add Key") is the row's one child: a reader
    // that walks the tree finds it where the focus is.
    QWidget* control() const
    {
        QWidget* drawn = isValid() ? m_view->indexWidget(m_index) : nullptr;
        return drawn && drawn->focusPolicy() != Qt::NoFocus ? drawn : nullptr;
    }
    int childCount() const override { return control() ? 1 : 0; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 && control() ? QAccessible::queryAccessibleInterface(control()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && control() && child->object() == control() ? 0 : -1;
    }
    QAccessibleInterface* focusChild() const override
    {
        return control() && control()->hasFocus() ? child(0) : nullptr;
    }

    QString text(QAccessible::Text type) const override
    {
        if (!isValid()) {
            return {};
        }
        if (type == QAccessible::Description) {
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        }
        if (type != QAccessible::Name) {
            return {};
        }
        // A row a widget draws says what the widget says: the row itself may hold only part of it.
        if (QWidget* drawn = m_view->indexWidget(m_index)) {
            if (QAccessibleInterface* widget = QAccessible::queryAccessibleInterface(drawn)) {
                return joined(widget->text(QAccessible::Name), widget->text(QAccessible::Description));
            }
        }
        const QVariant name = m_index.data(Qt::AccessibleTextRole);
        return name.isValid() ? name.toString() : m_index.data(Qt::DisplayRole).toString();
    }

    QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        const QRect shown = m_view->visualRect(m_index);
        return shown.isValid() ? QRect(m_view->viewport()->mapToGlobal(shown.topLeft()), shown.size()) : QRect();
    }

    QAccessible::Role role() const override
    {
        const QVariant role = isValid() ? m_index.data(AccessibleRowRole) : QVariant();
        if (role.isValid()) {
            return QAccessible::Role(role.toInt());
        }
        return qobject_cast<QTreeView*>(m_view) ? QAccessible::TreeItem : QAccessible::ListItem;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const Qt::ItemFlags flags = m_index.flags();
        state.disabled = !(flags & Qt::ItemIsEnabled);
        if (flags & Qt::ItemIsSelectable) {
            state.selectable = true;
            state.focusable = true;
            const QAbstractItemView::SelectionMode mode = m_view->selectionMode();
            state.multiSelectable = mode == QAbstractItemView::MultiSelection;
            state.extSelectable = mode == QAbstractItemView::ExtendedSelection;
        }
        const QItemSelectionModel* selection = m_view->selectionModel();
        state.selected = selection && selection->isSelected(m_index);
        // Only where the keyboard is: the current row of a view the focus has left keeps its place,
        // not the focus.
        state.focused = m_view->hasFocus() && m_view->currentIndex() == m_index;
        const QRect area(m_view->viewport()->mapToGlobal(QPoint()), m_view->viewport()->size());
        if (!area.intersects(rect())) {
            state.invisible = true;
            state.offscreen = true;
        }
        if (const auto* tree = qobject_cast<QTreeView*>(m_view); tree && m_index.model()->hasChildren(m_index)) {
            state.expandable = true;
            state.expanded = tree->isExpanded(m_index);
            state.collapsed = !state.expanded;
        }
        if (m_index.data(Qt::CheckStateRole).toInt() == Qt::Checked) {
            state.checked = true;
        }
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (isValid() && (m_index.flags() & Qt::ItemIsSelectable)) {
            names.append(pressAction());
        }
        if (isValid() && qobject_cast<QTreeView*>(m_view) && m_index.model()->hasChildren(m_index)) {
            names.append(toggleAction());
        }
        return names;
    }

    void doAction(const QString& name) override
    {
        if (!actionNames().contains(name)) {
            return;
        }
        if (name == pressAction()) {
            m_view->setCurrentIndex(m_index);
        } else if (auto* tree = qobject_cast<QTreeView*>(m_view)) {
            tree->setExpanded(m_index, !tree->isExpanded(m_index));
        }
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    const QPersistentModelIndex& index() const { return m_index; }

private:
    QPointer<QAbstractItemView> m_view;
    QPersistentModelIndex m_index;
};

// A widget whose children are the parts it draws itself (rows, tabs), numbered as Qt numbers them in
// its focus events: each part is made once and kept while it stands at its number. The part that has
// the focus reports it in the widget's stead.
class PartsInterface : public QAccessibleWidget, public AdoptedInterface {
public:
    using QAccessibleWidget::QAccessibleWidget;

    ~PartsInterface() override { forgetParts(); }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (state.focused && focusChild()) {
            state.focused = false;
        }
        return state;
    }

protected:
    // The part at `number`: the one made before while `stands` says it is still there, else a new one.
    template <typename Part>
    Part* part(int number, const std::function<bool(const Part&)>& stands, const std::function<Part*()>& make) const
    {
        if (const QAccessible::Id id = m_parts.value(number)) {
            auto* kept = static_cast<Part*>(QAccessible::accessibleInterface(id));
            if (kept && stands(*kept)) {
                return kept;
            }
        }
        Part* made = make();
        m_parts.insert(number, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    void forgetParts() const
    {
        const QHash<int, QAccessible::Id> parts = std::exchange(m_parts, {});
        for (const QAccessible::Id id : parts) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

private:
    mutable QHash<int, QAccessible::Id> m_parts;
};

// A list or tree whose children are its shown rows, top to bottom (a tree's open groups' rows
// among them), as Qt numbers them in its focus events.
class ItemViewInterface : public PartsInterface {
public:
    explicit ItemViewInterface(QAbstractItemView* view)
        : PartsInterface(view, qobject_cast<QTreeView*>(view) ? QAccessible::Tree : QAccessible::List)
    {
        if (auto* tree = qobject_cast<QTreeView*>(view)) {
            QObject::connect(tree, &QTreeView::expanded, &m_watch, [this] { forgetParts(); });
            QObject::connect(tree, &QTreeView::collapsed, &m_watch, [this] { forgetParts(); });
        }
    }

    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(object()); }

    int childCount() const override
    {
        const QAbstractItemModel* model = watchedModel();
        if (!model) {
            return 0;
        }
        const auto* tree = qobject_cast<const QTreeView*>(view());
        if (!tree) {
            return model->rowCount(view()->rootIndex());
        }
        int count = 0;
        for (QModelIndex row = firstRow(); row.isValid(); row = tree->indexBelow(row)) {
            ++count;
        }
        return count;
    }

    QAccessibleInterface* child(int position) const override
    {
        const QModelIndex index = rowAt(position);
        if (!index.isValid()) {
            return nullptr;
        }
        return part<RowInterface>(
            position, [&index](const RowInterface& row) { return row.index() == index; },
            [this, &index] { return new RowInterface(view(), index); });
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* row = dynamic_cast<const RowInterface*>(child);
        return row && row->isValid() ? positionOf(row->index()) : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const QPoint point = view()->viewport()->mapFromGlobal(QPoint(x, y));
        const int position = positionOf(view()->indexAt(point));
        return position >= 0 ? child(position) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        if (!view()->hasFocus()) {
            // A control that draws a row may have it.
            QWidget* focus = QApplication::focusWidget();
            return focus && view()->viewport()->isAncestorOf(focus) ? QAccessible::queryAccessibleInterface(focus)
                                                                    : nullptr;
        }
        const int position = positionOf(view()->currentIndex());
        return position >= 0 ? child(position) : nullptr;
    }

private:
    // The view's model, watched for rows that come, go or move: the rows' numbers change then, and
    // the rows made before are forgotten.
    const QAbstractItemModel* watchedModel() const
    {
        QAbstractItemModel* model = view()->model();
        if (model != m_model) {
            if (m_model) {
                QObject::disconnect(m_model, nullptr, &m_watch, nullptr);
            }
            m_model = model;
            forgetParts();
            if (model) {
                const auto forget = [this] { forgetParts(); };
                QObject::connect(model, &QAbstractItemModel::rowsInserted, &m_watch, forget);
                QObject::connect(model, &QAbstractItemModel::rowsRemoved, &m_watch, forget);
                QObject::connect(model, &QAbstractItemModel::rowsMoved, &m_watch, forget);
                QObject::connect(model, &QAbstractItemModel::modelReset, &m_watch, forget);
                QObject::connect(model, &QAbstractItemModel::layoutChanged, &m_watch, forget);
            }
        }
        return model;
    }

    int column() const
    {
        const auto* list = qobject_cast<const QListView*>(view());
        return list ? list->modelColumn() : 0;
    }

    QModelIndex firstRow() const
    {
        const QAbstractItemModel* model = watchedModel();
        return model ? model->index(0, column(), view()->rootIndex()) : QModelIndex();
    }

    QModelIndex rowAt(int position) const
    {
        const QAbstractItemModel* model = watchedModel();
        if (!model || position < 0) {
            return {};
        }
        const auto* tree = qobject_cast<const QTreeView*>(view());
        if (!tree) {
            return model->index(position, column(), view()->rootIndex());
        }
        QModelIndex row = firstRow();
        for (int at = 0; row.isValid() && at < position; ++at) {
            row = tree->indexBelow(row);
        }
        return row;
    }

    int positionOf(const QModelIndex& index) const
    {
        if (!index.isValid() || index.model() != watchedModel()) {
            return -1;
        }
        const auto* tree = qobject_cast<const QTreeView*>(view());
        if (!tree) {
            return index.parent() == view()->rootIndex() ? index.row() : -1;
        }
        const QModelIndex wanted = index.siblingAtColumn(0);
        int position = 0;
        for (QModelIndex row = firstRow(); row.isValid(); row = tree->indexBelow(row), ++position) {
            if (row == wanted) {
                return position;
            }
        }
        return -1;
    }

    mutable QPointer<QAbstractItemModel> m_model;
    // The context of the connections: they end with this interface.
    mutable QObject m_watch;
};

// A view that takes the focus tells a screen reader of its current row (or tab) after the toolkit told
// it of the view itself, so that the reader lands on the row.
class FocusChildAnnouncer : public QObject {
public:
    explicit FocusChildAnnouncer(QWidget& view)
        : QObject(&view)
        , m_view(&view)
    {
        view.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view && event->type() == QEvent::FocusIn && QAccessible::isActive()) {
            QTimer::singleShot(0, this, [this] {
                QAccessibleInterface* view = m_view ? QAccessible::queryAccessibleInterface(m_view) : nullptr;
                QAccessibleInterface* row = view ? view->focusChild() : nullptr;
                if (row) {
                    QAccessibleEvent focus(m_view, QAccessible::Focus);
                    focus.setChild(view->indexOfChild(row));
                    QAccessible::updateAccessibility(&focus);
                }
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_view;
};

// Takes a table's current cell away while the keyboard is elsewhere and gives it back when the keyboard
// returns, before the table's own handling of its return.
class CurrentCellKeeper : public QObject {
public:
    explicit CurrentCellKeeper(QAbstractItemView& table)
        : QObject(&table)
        , m_table(&table)
    {
        table.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QItemSelectionModel* selection = m_table ? m_table->selectionModel() : nullptr;
        if (watched == m_table && selection) {
            if (event->type() == QEvent::FocusOut) {
                m_current = selection->currentIndex();
                selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
            } else if (event->type() == QEvent::FocusIn && m_current.isValid()
                && !selection->currentIndex().isValid()) {
                selection->setCurrentIndex(m_current, QItemSelectionModel::NoUpdate);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QAbstractItemView> m_table;
    QPersistentModelIndex m_current;
};

// One tab of an adopted tab bar: the tab at its index, as long as the bar has one there.
class TabInterface : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    TabInterface(QTabBar* bar, int index)
        : m_bar(bar)
        , m_index(index)
    {
    }

    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_bar); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override { }
    QAccessible::Role role() const override { return QAccessible::PageTab; }

    QString text(QAccessible::Text type) const override
    {
        if (!isValid()) {
            return {};
        }
        switch (type) {
        case QAccessible::Name:
            return spokenText(m_bar->tabText(m_index));
        case QAccessible::Description:
            return m_bar->tabToolTip(m_index);
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        const QRect tab = m_bar->tabRect(m_index);
        return QRect(m_bar->mapToGlobal(tab.topLeft()), tab.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const bool current = m_bar->currentIndex() == m_index;
        state.selectable = true;
        state.focusable = m_bar->focusPolicy() != Qt::NoFocus;
        state.selected = current;
        // The current tab of a bar the focus has left is still the current one, not the focused one.
        state.focused = current && m_bar->hasFocus();
        state.disabled = !m_bar->isTabEnabled(m_index);
        state.invisible = !m_bar->isTabVisible(m_index) || !m_bar->isVisible();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return QStringList(pressAction()); }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && isValid() && m_bar->isTabEnabled(m_index)) {
            m_bar->setCurrentIndex(m_index);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    int index() const { return m_index; }

private:
    QPointer<QTabBar> m_bar;
    int m_index;
};

// A tab bar whose children are its tabs, in their order, as Qt numbers them in its focus events.
class TabBarInterface : public PartsInterface {
public:
    explicit TabBarInterface(QTabBar* bar)
        : PartsInterface(bar, QAccessible::PageTabList)
    {
    }

    QTabBar* bar() const { return static_cast<QTabBar*>(object()); }

    // Named, as Qt names it, by the tab it shows.
    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name && bar()->accessibleName().isEmpty()) {
            return spokenText(bar()->tabText(bar()->currentIndex()));
        }
        return QAccessibleWidget::text(type);
    }

    int childCount() const override { return bar()->count(); }

    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= bar()->count()) {
            return nullptr;
        }
        return part<TabInterface>(
            index, [](const TabInterface&) { return true; }, [this, index] { return new TabInterface(bar(), index); });
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const auto* tab = dynamic_cast<const TabInterface*>(child);
        return tab && tab->isValid() ? tab->index() : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        return child(bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y))));
    }

    QAccessibleInterface* focusChild() const override
    {
        return bar()->hasFocus() ? child(bar()->currentIndex()) : nullptr;
    }
};

class DisclosureInterface : public QAccessibleWidget, public AdoptedInterface {
public:
    explicit DisclosureInterface(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(object()); }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name && button()->accessibleName().isEmpty()) {
            return spokenText(button()->text());
        }
        return QAccessibleWidget::text(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = button()->isChecked();
        state.collapsed = !state.expanded;
        return state;
    }

    QStringList actionNames() const override { return QStringList(pressAction()) + QAccessibleWidget::actionNames(); }

    void doAction(const QString& name) override
    {
        if (name == pressAction()) {
            button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

class LabelledPickerInterface : public QAccessibleWidget, public AdoptedInterface {
public:
    explicit LabelledPickerInterface(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    QComboBox* box() const { return static_cast<QComboBox*>(object()); }

    QString text(QAccessible::Text type) const override
    {
        switch (type) {
        case QAccessible::Name:
            return joined(box()->accessibleName(), box()->currentText());
        case QAccessible::Value:
            return box()->currentText();
        default:
            return QAccessibleWidget::text(type);
        }
    }

    // The list it drops down, as Qt's own combo box has it.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == box()->view() ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = box()->view()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList { showMenuAction(), pressAction() } + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == showMenuAction() || name == pressAction()) {
            if (box()->view()->isVisible()) {
                box()->hidePopup();
            } else {
                box()->showPopup();
            }
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

// A top-level widget that is a window of its own: named by its title, and told active and inactive.
class WindowInterface : public QAccessibleWidget, public AdoptedInterface {
public:
    explicit WindowInterface(QWidget* window)
        : QAccessibleWidget(window, QAccessible::Window)
    {
    }
};

QAccessibleInterface* makeInterface(const QString& className, QObject* object)
{
    // Asked once per class of the object's, most derived first: answered for that one only.
    if (!object || !object->isWidgetType() || className != QLatin1String(object->metaObject()->className())) {
        return nullptr;
    }
    switch (Kind(object->property(KindProperty).toInt())) {
    case Kind::itemView:
        return new ItemViewInterface(static_cast<QAbstractItemView*>(object));
    case Kind::tabBar:
        return new TabBarInterface(static_cast<QTabBar*>(object));
    case Kind::disclosure:
        return new DisclosureInterface(static_cast<QAbstractButton*>(object));
    case Kind::labelledPicker:
        return new LabelledPickerInterface(static_cast<QComboBox*>(object));
    case Kind::window:
        return new WindowInterface(static_cast<QWidget*>(object));
    }
    return nullptr;
}

void adopt(QWidget& widget, Kind kind)
{
    // Asked before the factory Qt installs with the application, which is made before any widget.
    static const bool installed = [] {
        QAccessible::installFactory(&makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
    widget.setProperty(KindProperty, int(kind));
    // Qt makes a widget's interface at its first accessibility event, which may come while it is
    // built: that one goes, and the next question makes this one.
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(&widget);
    if (current && !dynamic_cast<AdoptedInterface*>(current)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
    }
}

} // namespace accessibleinterfaces_detail

void AccessibleInterfaces::adoptItemView(QAbstractItemView& view)
{
    accessibleinterfaces_detail::adopt(view, accessibleinterfaces_detail::Kind::itemView);
    new accessibleinterfaces_detail::FocusChildAnnouncer(view);
}

void AccessibleInterfaces::adoptTabBar(QTabBar& bar)
{
    accessibleinterfaces_detail::adopt(bar, accessibleinterfaces_detail::Kind::tabBar);
    new accessibleinterfaces_detail::FocusChildAnnouncer(bar);
}

void AccessibleInterfaces::adoptTable(QTableView& table)
{
    new accessibleinterfaces_detail::CurrentCellKeeper(table);
}

void AccessibleInterfaces::adoptDisclosure(QAbstractButton& button)
{
    accessibleinterfaces_detail::adopt(button, accessibleinterfaces_detail::Kind::disclosure);
    QObject::connect(&button, &QAbstractButton::toggled, &button, [target = &button] {
        QAccessible::State changed;
        changed.expanded = true;
        changed.collapsed = true;
        QAccessibleStateChangeEvent event(target, changed);
        QAccessible::updateAccessibility(&event);
    });
}

void AccessibleInterfaces::adoptWindow(QWidget& window)
{
    // A window Qt already tells as one (a main window, a dialog) keeps its own interface.
    const QAccessibleInterface* own = QAccessible::queryAccessibleInterface(&window);
    if (own && own->role() != QAccessible::Window && own->role() != QAccessible::Dialog) {
        accessibleinterfaces_detail::adopt(window, accessibleinterfaces_detail::Kind::window);
    }
}

void AccessibleInterfaces::adoptLabelledPicker(QComboBox& box)
{
    accessibleinterfaces_detail::adopt(box, accessibleinterfaces_detail::Kind::labelledPicker);
}

} // namespace quillmar
