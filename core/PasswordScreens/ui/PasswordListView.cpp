#include "core/PasswordScreens/ui/PasswordListView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTreeView>
#include <QVBoxLayout>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/PasswordScreens/PasswordListAdapter.h"
#include "core/PasswordScreens/PasswordListViewModel.h"
#include "core/PasswordScreens/ui/PasswordListDelegate.h"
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

    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("passwordList"));
    m_tree->setAccessibleName(QStringLiteral("Passwords"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setItemsExpandable(false);
    m_tree->setUniformRowHeights(false);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_tree->setMouseTracking(true);
    m_tree->setItemDelegate(new PasswordListDelegate(m_tree));
    m_tree->setModel(m_adapter);
    m_tree->installEventFilter(this);

    m_stickyHeader = new QLabel(m_tree->viewport());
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
    layout->addWidget(m_tree, 1);

    connect(m_tree->verticalScrollBar(), &QScrollBar::valueChanged, this, &PasswordListView::updateStickyHeader);
    connect(m_adapter, &QAbstractItemModel::modelReset, this, [this] {
        setSelection(m_selection);
        updateStickyHeader();
    });
    connect(m_adapter, &QAbstractItemModel::dataChanged, this, &PasswordListView::updateStickyHeader);
    connect(
        m_tree->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
            const PasswordListRows::Row* row = m_adapter->rowAt(current.row());
            std::optional<VaultObjectId> id;
            if (row && row->object) {
                id = row->object->credId();
            }
            if (id != m_selection) {
                m_selection = id;
                Q_EMIT selectionChanged();
            }
        });
    updateStickyHeader();
}

std::optional<VaultObjectId> PasswordListView::selection() const
{
    return m_selection;
}

void PasswordListView::setSelection(const std::optional<VaultObjectId>& id)
{
    const std::optional<int> row = id ? m_adapter->rowOf(*id) : std::nullopt;
    if (!row) {
        m_tree->selectionModel()->clear();
        if (m_selection) {
            m_selection.reset();
            Q_EMIT selectionChanged();
        }
        return;
    }
    const QModelIndex index = m_adapter->index(*row);
    m_tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    m_tree->scrollTo(index);
}

bool PasswordListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && m_selection) {
            const auto next = m_model->handleArrowKey(m_selection.value(),
                key == Qt::Key_Down ? PasswordListViewModel::MoveDirection::down
                                    : PasswordListViewModel::MoveDirection::up);
            if (next) {
                setSelection(next);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PasswordListView::updateStickyHeader()
{
    const QModelIndex top = m_tree->indexAt(QPoint(1, 1));
    const PasswordListRows::Row* row = top.isValid() ? m_adapter->rowAt(top.row()) : nullptr;
    // The real header shows itself while it is at the top; a flat run and the count line have none.
    const bool ownHeaderAtTop
        = row && row->kind == PasswordListRows::Kind::sectionHeader && m_tree->visualRect(top).top() >= 0;
    if (!row || row->section.isEmpty() || ownHeaderAtTop) {
        m_stickyHeader->hide();
        return;
    }
    m_stickyHeader->setText(row->section);
    m_stickyHeader->setGeometry(0, 0, m_tree->viewport()->width(), PasswordListDelegate::HeaderHeight);
    m_stickyHeader->show();
    m_stickyHeader->raise();
}

} // namespace quillmar
