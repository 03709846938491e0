#include "app/MainWindow/ui/CustomizeTileView.h"

#include <algorithm>

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/Account/User.h"
#include "core/Account/UserStore.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/DesignKit/ui/QMForm.h"
#include "core/DesignKit/ui/QMSection.h"

namespace quillmar {

namespace {

constexpr int TileIdRole = Qt::UserRole;
constexpr const char* TileIdProperty = "tileId";

// A control of a row: the symbol alone, in the colour of what it does; its name is for assistive
// technology and the tool tip.
QToolButton* tileButton(
    const QString& objectName, const QString& symbol, const QString& accessible, const QColor& colour)
{
    constexpr int Side = 18;
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(QIcon(IconRegistry::symbol(symbol, QSize(Side, Side), colour, button->devicePixelRatioF())));
    button->setIconSize(QSize(Side, Side));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAccessibleName(accessible);
    button->setToolTip(accessible);
    button->setAutoRaise(true);
    return button;
}

// A section of the form shows all of its rows: the list is as tall as they are and never scrolls on
// its own (the form scrolls), and a section without rows shows its header alone.
void fitToRows(QListWidget* list)
{
    int height = 0;
    for (int row = 0; row < list->count(); ++row) {
        height += list->sizeHintForRow(row);
    }
    list->setFixedHeight(height + 2 * list->frameWidth());
    list->setVisible(list->count() > 0);
}

} // namespace

CustomizeTileView::CustomizeTileView(std::shared_ptr<User> user, Set tileSet, std::function<void(const Set&)> action,
    std::shared_ptr<UserStore> userStore, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_tileSet(std::move(tileSet))
    , m_action(std::move(action))
    , m_userStore(std::move(userStore))
{
    setObjectName(QStringLiteral("customizeTileView"));
    setWindowTitle(tr("Customize ") + m_tileSet.title);
    auto* layout = new QVBoxLayout(this);
    // The sheet's bar: the inline title centred over the sheet, as every sheet's is, "Done" at its end.
    auto* header = new QGridLayout;
    auto* title = new QLabel(windowTitle());
    title->setObjectName(QStringLiteral("navigationTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(fontFor(FontStyle::headline, title->font()));
    title->setAlignment(Qt::AlignCenter);
    header->addWidget(title, 0, 1);
    m_done = new QPushButton(tr("Done"));
    m_done->setObjectName(QStringLiteral("doneButton"));
    m_done->setDefault(true);
    header->addWidget(m_done, 0, 2, Qt::AlignRight);
    header->setColumnStretch(0, 1);
    header->setColumnStretch(2, 1);
    layout->addLayout(header);

    m_included = new QListWidget;
    m_included->setObjectName(QStringLiteral("includedItems"));
    m_included->setDragDropMode(QAbstractItemView::InternalMove);
    m_included->setDefaultDropAction(Qt::MoveAction);
    m_more = new QListWidget;
    m_more->setObjectName(QStringLiteral("moreItems"));
    for (QListWidget* list : { m_included, m_more }) {
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab goes to the rows' controls; the list itself has nothing to do with the keyboard.
        list->setFocusPolicy(Qt::NoFocus);
    }
    // The two lists are sections of a grouped form.
    auto* form = new QMForm;
    form->addSection(new QMSection(tr("Included Items"), m_included, QMSectionStyle::form));
    form->addSection(new QMSection(tr("More Items"), m_more, QMSectionStyle::form));
    layout->addWidget(form);

    connect(m_included->model(), &QAbstractItemModel::rowsMoved, this,
        [this](const QModelIndex&, int start, int, const QModelIndex&, int destination) {
            rowsMoved(start, destination);
        });
    connect(m_done, &QPushButton::clicked, this, &CustomizeTileView::done);
    rebuild();
}

void CustomizeTileView::removeTile(const QUuid& id)
{
    const int offset = int(Set::offsetOf(m_tileSet.usedTiles, id));
    const bool keyboard = m_included->isAncestorOf(QApplication::focusWidget());
    m_tileSet = m_tileSet.removingTile(id);
    rebuild();
    if (keyboard) {
        focusRow(m_included, offset);
    }
}

void CustomizeTileView::addTile(const QUuid& id)
{
    const int offset = int(Set::offsetOf(m_tileSet.moreTiles, id));
    const bool keyboard = m_more->isAncestorOf(QApplication::focusWidget());
    m_tileSet = m_tileSet.addingTile(id);
    rebuild();
    if (keyboard) {
        focusRow(m_more, offset);
    }
}

void CustomizeTileView::moveTile(const QUuid& id, int destination)
{
    const bool keyboard = m_included->isAncestorOf(QApplication::focusWidget());
    m_tileSet = m_tileSet.movingUsedTile(id, destination);
    rebuild();
    if (keyboard) {
        focusRow(m_included, int(Set::offsetOf(m_tileSet.usedTiles, id)));
    }
}

void CustomizeTileView::focusRow(QListWidget* list, int row)
{
    // A row's control that was pressed from the keyboard is gone with its row: the keyboard stays
    // where it was in its section, on the row that took the place, or the one above at the end.
    if (list->count() == 0) {
        m_done->setFocus(Qt::TabFocusReason);
        return;
    }
    QListWidgetItem* item = list->item(std::clamp(row, 0, list->count() - 1));
    if (auto* control = list->itemWidget(item)->findChild<QToolButton*>()) {
        control->setFocus(Qt::TabFocusReason);
        list->scrollToItem(item);
    }
}

bool CustomizeTileView::eventFilter(QObject* watched, QEvent* event)
{
    // Alt+Up and Alt+Down move an included tile by one place, as a drag does.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool up = key->key() == Qt::Key_Up;
        if ((up || key->key() == Qt::Key_Down) && key->modifiers() == Qt::AltModifier) {
            const QUuid id = watched->property(TileIdProperty).toUuid();
            const int offset = int(Set::offsetOf(m_tileSet.usedTiles, id));
            if (offset >= 0) {
                moveTile(id, up ? offset - 1 : offset + 2);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CustomizeTileView::rowsMoved(int start, int destination)
{
    if (m_rebuilding || start < 0 || start >= m_tileSet.usedTiles.size()) {
        return;
    }
    // The list already shows the move; the set follows it, and the rows are rebuilt from the set
    // once the drag has finished with them.
    m_tileSet = m_tileSet.movingUsedTile(m_tileSet.usedTiles[start].id, destination);
    QTimer::singleShot(0, this, &CustomizeTileView::rebuild);
}

void CustomizeTileView::rebuild()
{
    m_rebuilding = true;
    m_included->clear();
    m_more->clear();
    for (const auto& tile : m_tileSet.usedTiles) {
        auto* item = new QListWidgetItem(m_included);
        item->setData(TileIdRole, tile.id);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(4, 2, 4, 2);
        // A fixed tile (any `isFixed` value) keeps a grey minus that does nothing.
        const bool removable = !tile.isFixed.has_value();
        QToolButton* minus = tileButton(QStringLiteral("removeTile"), QStringLiteral("minus.circle.fill"),
            tr("Remove %1").arg(tile.title()), colorOf(removable ? ColorName::red : ColorName::secondary));
        const QUuid id = tile.id;
        if (removable) {
            connect(minus, &QToolButton::clicked, this, [this, id] { removeTile(id); });
        }
        minus->setProperty(TileIdProperty, id);
        minus->installEventFilter(this);
        rowLayout->addWidget(minus);
        auto* label = new QLabel(tile.title());
        rowLayout->addWidget(label);
        rowLayout->addStretch();
        item->setSizeHint(row->sizeHint());
        m_included->setItemWidget(item, row);
    }
    for (const auto& tile : m_tileSet.moreTiles) {
        auto* item = new QListWidgetItem(m_more);
        item->setData(TileIdRole, tile.id);
        item->setFlags(Qt::ItemIsEnabled);
        auto* row = new QWidget;
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(4, 2, 4, 2);
        QToolButton* plus = tileButton(QStringLiteral("addTile"), QStringLiteral("plus.circle.fill"),
            tr("Add %1").arg(tile.title()), colorOf(ColorName::green));
        const QUuid id = tile.id;
        connect(plus, &QToolButton::clicked, this, [this, id] { addTile(id); });
        rowLayout->addWidget(plus);
        rowLayout->addWidget(new QLabel(tile.title()));
        rowLayout->addStretch();
        item->setSizeHint(row->sizeHint());
        m_more->setItemWidget(item, row);
    }
    fitToRows(m_included);
    fitToRows(m_more);
    m_rebuilding = false;
}

void CustomizeTileView::done()
{
    if (m_action) {
        m_action(m_tileSet);
    }
    if (m_userStore) {
        m_userStore->saveUsers();
    }
    Q_EMIT dismissRequested();
}

} // namespace quillmar
