#include "core/PasswordScreens/ui/PasswordListView.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/PasswordScreens/PasswordListAdapter.h"
#include "core/PasswordScreens/PasswordListViewModel.h"
#include "core/PasswordScreens/ui/PasswordListDelegate.h"
#include "core/PasswordScreens/ui/PasswordListIcons.h"
#include "core/PasswordScreens/ui/PasswordRowsView.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

PasswordListView::PasswordListView(PasswordListViewModel* model, VaultObjectSorter::FilterOption filterOption,
    VaultObjectSorter::SortOption sortOption, QWidget* header, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
{
    // The caller's current options govern this list and the model's arrow-key walk alike.
    m_model->setSortOption(sortOption);
    m_model->setFilterOption(filterOption);
    m_adapter = new PasswordListAdapter(model, this);

    m_list = new PasswordRowsView(this);
    m_list->setObjectName(QStringLiteral("passwordList"));
    m_list->setAccessibleName(QStringLiteral("Passwords"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setMouseTracking(true);
    m_delegate = new PasswordListDelegate(m_list);
    m_list->setItemDelegate(m_delegate);
    m_list->setModel(m_adapter);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);

    m_stickyHeader = new QLabel(m_list->viewport());
    m_stickyHeader->setObjectName(QStringLiteral("stickyHeader"));
    m_stickyHeader->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_stickyHeader->setTextFormat(Qt::PlainText);
    QFont headerFont = fontFor(FontStyle::callout, font());
    headerFont.setWeight(QFont::DemiBold);
    m_stickyHeader->setFont(headerFont);
    m_stickyHeader->setStyleSheet(
        QStringLiteral("QLabel { background-color: %1; color: %2; padding: 2px 16px; border-bottom: 1px solid %3; }")
            .arg(PasswordListDelegate::headerBackground(palette()).name(),
                PasswordListDelegate::headerText(palette()).name(), colorOf(ColorName::listSeparator).name()));
    m_stickyHeader->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (header) {
        layout->addWidget(header);
    }
    layout->addWidget(m_list, 1);

    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &PasswordListView::updateStickyHeader);
    // Once the user scrolls, where the selection is no longer matters to the list.
    connect(m_list->verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_revealSelection = false; });
    connect(m_adapter, &QAbstractItemModel::modelReset, this, [this] {
        setSelection(m_selection);
        if (m_list->hasFocus()) {
            ensureCurrentRow();
        }
        updateStickyHeader();
    });
    // Rows that came or went above the top move the rows under the pinned header.
    connect(m_adapter, &QAbstractItemModel::rowsInserted, this, &PasswordListView::updateStickyHeader);
    connect(m_adapter, &QAbstractItemModel::rowsRemoved, this, &PasswordListView::updateStickyHeader);
    connect(m_adapter, &QAbstractItemModel::dataChanged, this, &PasswordListView::updateStickyHeader);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        &PasswordListView::followSelectionModel);
    connect(
        m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
            if (const VaultObject* object = current.isValid() && current.row() < m_adapter->rows().size()
                    ? m_adapter->rows().objectAt(current.row())
                    : nullptr) {
                m_cursor = object->credId();
            }
        });
    updateStickyHeader();
}

std::optional<VaultObjectId> PasswordListView::selection() const
{
    return m_selection;
}

void PasswordListView::followSelectionModel()
{
    const PasswordListRows& rows = m_adapter->rows();
    std::optional<VaultObjectId> id;
    const QModelIndexList selected = m_list->selectionModel()->selectedIndexes();
    if (!selected.isEmpty() && selected.first().row() < rows.size()) {
        if (const VaultObject* object = rows.objectAt(selected.first().row())) {
            id = object->credId();
        }
    }
    if (id != m_selection) {
        m_selection = id;
        Q_EMIT selectionChanged();
    }
}

std::optional<VaultObjectId> PasswordListView::currentRow() const
{
    const QModelIndex current = m_list->currentIndex();
    const VaultObject* object = current.isValid() && current.row() < m_adapter->rows().size()
        ? m_adapter->rows().objectAt(current.row())
        : nullptr;
    return object ? std::optional(object->credId()) : std::nullopt;
}

void PasswordListView::ensureCurrentRow()
{
    if (currentRow()) {
        return;
    }
    std::optional<int> row = m_selection ? m_adapter->rowOf(*m_selection) : std::nullopt;
    if (!row && m_cursor) {
        row = m_adapter->rowOf(*m_cursor);
    }
    if (!row) {
        const int first = static_cast<PasswordRowsView*>(m_list)->firstItemRow();
        if (first < 0) {
            return;
        }
        row = first;
    }
    const QModelIndex index = m_adapter->index(*row);
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    m_list->scrollTo(index);
}

void PasswordListView::enterFromAbove()
{
    const std::optional<int> selected = m_selection ? m_adapter->rowOf(*m_selection) : std::nullopt;
    const int row = selected ? *selected : static_cast<PasswordRowsView*>(m_list)->firstItemRow();
    if (row >= 0) {
        const QModelIndex index = m_adapter->index(row);
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        m_list->scrollTo(index);
    }
    m_list->setFocus(Qt::TabFocusReason);
}

void PasswordListView::setSelection(const std::optional<VaultObjectId>& id)
{
    const std::optional<int> row = id ? m_adapter->rowOf(*id) : std::nullopt;
    if (!row) {
        // The current row stays where it was: the keyboard goes on from the item last shown.
        m_list->selectionModel()->clearSelection();
        followSelectionModel();
        return;
    }
    const QModelIndex index = m_adapter->index(*row);
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_revealSelection = true;
    revealSelection();
}

void PasswordListView::revealSelection()
{
    const std::optional<int> row = m_selection ? m_adapter->rowOf(*m_selection) : std::nullopt;
    if (!m_revealSelection || !row) {
        return;
    }
    const QModelIndex index = m_adapter->index(*row);
    m_list->scrollTo(index);
    // The list scrolls a row above the top to the top edge, where the pinned header covers it: the
    // row moves down from under the header.
    updateStickyHeader();
    // Asked rather than whether it is visible: the list may be about to show.
    if (!m_stickyHeader->isHidden()) {
        const int covered = m_stickyHeader->geometry().bottom() + 1 - m_list->visualRect(index).top();
        if (covered > 0) {
            QScrollBar* bar = m_list->verticalScrollBar();
            bar->setValue(bar->value() - covered);
        }
    }
}

void PasswordListView::chooseCurrentRow()
{
    ensureCurrentRow();
    if (const std::optional<VaultObjectId> chosen = currentRow()) {
        setSelection(chosen);
        Q_EMIT rowChosen();
    }
}

bool PasswordListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::FocusIn) {
        ensureCurrentRow();
    } else if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* press = static_cast<QKeyEvent*>(event);
        const int key = press->key();
        const bool plain = !(press->modifiers() & ~Qt::KeypadModifier);
        if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
            chooseCurrentRow();
            return true;
        }
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && m_selection) {
            const auto next = m_model->handleArrowKey(m_selection.value(),
                key == Qt::Key_Down ? PasswordListViewModel::MoveDirection::down
                                    : PasswordListViewModel::MoveDirection::up);
            if (next) {
                setSelection(next);
            }
            return true;
        }
    } else if (watched == m_list->viewport() && event->type() == QEvent::Resize) {
        // The pinned header spans the viewport, whatever width the window gives it. A list made
        // before the window laid it out scrolled to the selection at its first, smaller size: the
        // selected row is shown again at the size it has now.
        updateStickyHeader();
        revealSelection();
    }
    return QWidget::eventFilter(watched, event);
}

void PasswordListView::updateStickyHeader()
{
    const QModelIndex top = m_list->indexAt(QPoint(1, 1));
    const PasswordListRows& rows = m_adapter->rows();
    const bool listed = top.isValid() && top.row() < rows.size();
    const QString section = listed ? rows.section(top.row()) : QString();
    // The real header shows itself while it is at the top; a flat run and the count line have none.
    const bool ownHeaderAtTop
        = listed && rows.kind(top.row()) == PasswordListRows::Kind::sectionHeader && m_list->visualRect(top).top() >= 0;
    if (section.isEmpty() || ownHeaderAtTop) {
        m_stickyHeader->hide();
        return;
    }
    m_stickyHeader->setText(section);
    m_stickyHeader->setGeometry(0, 0, m_list->viewport()->width(), PasswordListDelegate::HeaderHeight);
    m_stickyHeader->show();
    m_stickyHeader->raise();
}

void PasswordListView::showWebsiteIcons(WebsiteIconSources sources)
{
    delete m_icons;
    m_icons = new PasswordListIcons(std::move(sources), m_list);
    m_delegate->setIcons(m_icons);
}

} // namespace quillmar
