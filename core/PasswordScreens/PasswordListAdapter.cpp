#include "core/PasswordScreens/PasswordListAdapter.h"

#include <algorithm>
#include <vector>

#include <QAccessible>

#include "core/DesignKit/AccessibleRowRole.h"
#include "core/PasswordScreens/PasswordListViewModel.h"
#include "core/Foundation/ListEdit.h"
#include "core/Foundation/SharedStorage.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

namespace {

using AdapterKind = PasswordListRows::Kind;

// Whether row `a` of `before` and row `b` of `after` stand for the same thing: the same item (by
// id), the same section's header, the heading or the count line.
bool adapterSamePlace(const PasswordListRows& before, qsizetype a, const PasswordListRows& after, qsizetype b)
{
    const VaultObject* left = before.objectAt(a);
    const VaultObject* right = after.objectAt(b);
    if (left || right) {
        return left && right && (left == right || left->credId() == right->credId());
    }
    const AdapterKind kind = before.kind(a);
    if (kind != after.kind(b)) {
        return false;
    }
    return kind != AdapterKind::sectionHeader || before.text(a) == after.text(b);
}

// Whether the view may draw a row that stayed in its place (row `a` before, row `b` after)
// differently now, leaving aside the items a state write named as changed.
bool adapterShowsAnew(const PasswordListRows& before, qsizetype a, const PasswordListRows& after, qsizetype b)
{
    if (before.separatorOffset(a) != after.separatorOffset(b)) {
        return true;
    }
    switch (after.kind(b)) {
    case AdapterKind::item:
        return after.objectAt(b) != before.objectAt(a);
    case AdapterKind::heading:
    case AdapterKind::count:
        return before.text(a) != after.text(b);
    case AdapterKind::sectionHeader:
        return false;
    }
    return true;
}

} // namespace

PasswordListAdapter::PasswordListAdapter(PasswordListViewModel* model, QObject* parent)
    : QAbstractListModel(parent)
    , m_model(model)
{
    connect(model, &PasswordListViewModel::stateChanged, this, &PasswordListAdapter::stateChanged);
    connect(model, &PasswordListViewModel::searchTextChanged, this, &PasswordListAdapter::refresh);
    connect(model, &PasswordListViewModel::searchResultsChanged, this, &PasswordListAdapter::refresh);
    m_rows = build();
}

void PasswordListAdapter::refresh()
{
    // The rows hold their items' addresses only: the list they were made from keeps the items alive
    // until the view has heard that the rows went.
    const QList<std::shared_ptr<VaultObject>> shown = m_madeFrom;
    if (!m_model) {
        apply(build(), QSet<const VaultObject*>());
        return;
    }
    // The very list the rows were made from, under the same heading and sort (a letter every item
    // matches, or Backspace back to all items): the same rows, which need not be made again.
    std::optional<QString> heading = m_model->passwordForLabel();
    PasswordListViewModel::Objects objects = m_model->filteredObjects();
    if (sharesStorage(objects, m_madeFrom) && heading == m_madeHeading && m_model->sortOption() == m_madeSort) {
        return;
    }
    apply(build(std::move(heading), std::move(objects)), QSet<const VaultObject*>());
}

void PasswordListAdapter::stateChanged()
{
    if (!m_model) {
        return;
    }
    const std::optional<QSet<const VaultObject*>>& changed = m_model->changedObjects();
    if (!changed || !rowsStillHold(*changed)) {
        const QList<std::shared_ptr<VaultObject>> shown = m_madeFrom;
        apply(build(), changed);
        return;
    }
    // The same rows: only the changed items are drawn again.
    for (const VaultObject* object : *changed) {
        if (const std::optional<qsizetype> row = m_rows.rowOf(object)) {
            Q_EMIT dataChanged(index(int(*row)), index(int(*row)));
        }
    }
}

bool PasswordListAdapter::rowsStillHold(const QSet<const VaultObject*>& changed) const
{
    // A large vault's list is refreshed after every change of an item; sectioning it anew each time
    // would cost more than the change.
    constexpr qsizetype FewChanged = 16;
    if (changed.size() > FewChanged || m_model->passwordForLabel()
        || m_model->sortOption() != VaultObjectSorter::SortOption::title) {
        return false;
    }
    const PasswordListViewModel::Objects objects = m_model->filteredObjects();
    if (!sharesStorage(objects, m_madeFrom)) {
        return false;
    }
    for (const VaultObject* object : changed) {
        const std::optional<qsizetype> row = m_rows.rowOf(object);
        if (row && VaultObjectSorter::titleSectionKey(object->title()) != m_rows.section(*row)) {
            return false;
        }
    }
    return true;
}

PasswordListRows PasswordListAdapter::build()
{
    if (!m_model) {
        m_madeFrom.clear();
        m_madeHeading.reset();
        return {};
    }
    return build(m_model->passwordForLabel(), m_model->filteredObjects());
}

PasswordListRows PasswordListAdapter::build(std::optional<QString> heading, QList<std::shared_ptr<VaultObject>> objects)
{
    m_madeFrom = std::move(objects);
    m_madeHeading = std::move(heading);
    m_madeSort = m_model->sortOption();
    if (m_madeHeading) {
        return PasswordListRows(m_madeHeading, m_madeFrom, {}, std::move(m_spareRows));
    }
    return PasswordListRows(std::nullopt, {}, m_model->filteredSections(m_madeFrom), std::move(m_spareRows));
}

void PasswordListAdapter::show(PasswordListRows rows)
{
    m_spareRows = std::exchange(m_rows, std::move(rows)).takeStorage();
}

void PasswordListAdapter::apply(PasswordListRows rows, const std::optional<QSet<const VaultObject*>>& changed)
{
    // The rows that stay in their places at the top and at the bottom; what lies between them went
    // or came. Whole sections that share their items are the same rows without a look at each, and
    // the count line, last in both, always stays in its place (its text may change).
    const qsizetype oldCount = m_rows.size();
    const qsizetype newCount = rows.size();
    const qsizetype shorter = std::min(oldCount, newCount);
    const qsizetype sameHead = std::min(PasswordListRows::sameRowsAtStart(m_rows, rows), shorter - 1);
    const qsizetype sameTail = std::min(1 + PasswordListRows::sameRowsBeforeCount(m_rows, rows), shorter - sameHead);
    const ListEdit edit = ListEdit::between(
        oldCount, newCount, [&](qsizetype a, qsizetype b) { return adapterSamePlace(m_rows, a, rows, b); }, sameHead,
        sameTail);
    const qsizetype head = edit.head;
    const qsizetype tail = edit.tail;
    const qsizetype gone = edit.gone;
    const qsizetype came = edit.came;
    // Rows that went in one place and came in another, or a list that had no items before (its view
    // then selects afresh what was asked for while it loaded): all rows are new.
    if ((gone > 0 && came > 0) || (came > 0 && m_rows.itemCount() == 0)) {
        beginResetModel();
        show(std::move(rows));
        endResetModel();
        return;
    }
    // The rows that stayed and may show something new, by their new rows.
    std::vector<qsizetype> anew;
    const auto inPlace = [&](qsizetype newRow) { return newRow < head || newRow >= newCount - tail; };
    const auto compare = [&](qsizetype oldRow, qsizetype newRow) {
        const bool anyItemMayHaveChanged = !changed && rows.kind(newRow) == AdapterKind::item;
        if (anyItemMayHaveChanged || adapterShowsAnew(m_rows, oldRow, rows, newRow)) {
            anew.push_back(newRow);
        }
    };
    // Rows shown alike may still show an item changed in place when nothing says which changed.
    const auto itemsOf = [&](qsizetype from, qsizetype to) {
        for (qsizetype row = from; !changed && row < to; ++row) {
            if (rows.kind(row) == AdapterKind::item) {
                anew.push_back(row);
            }
        }
    };
    itemsOf(0, sameHead);
    for (qsizetype row = sameHead; row < head; ++row) {
        compare(row, row);
    }
    for (qsizetype i = 0; i < tail - sameTail; ++i) {
        compare(oldCount - tail + i, newCount - tail + i);
    }
    itemsOf(newCount - sameTail, newCount - 1);
    compare(oldCount - 1, newCount - 1);
    // The named items: a few are looked for, many are asked about row by row.
    if (changed && !changed->isEmpty()) {
        constexpr qsizetype FewChanged = 16;
        if (changed->size() <= FewChanged) {
            for (const VaultObject* object : *changed) {
                if (const std::optional<qsizetype> row = rows.rowOf(object); row && inPlace(*row)) {
                    anew.push_back(*row);
                }
            }
        } else {
            for (qsizetype row = 0; row < newCount; ++row) {
                if (inPlace(row) && changed->contains(rows.objectAt(row))) {
                    anew.push_back(row);
                }
            }
        }
    }
    std::sort(anew.begin(), anew.end());
    anew.erase(std::unique(anew.begin(), anew.end()), anew.end());
    QList<std::pair<int, int>> shown;
    for (const qsizetype row : anew) {
        if (!shown.isEmpty() && shown.last().second == int(row) - 1) {
            shown.last().second = int(row);
        } else {
            shown.append({ int(row), int(row) });
        }
    }
    // The old rows answer until the view has heard that they go.
    if (gone > 0) {
        beginRemoveRows(QModelIndex(), int(head), int(head + gone - 1));
        show(std::move(rows));
        endRemoveRows();
    } else if (came > 0) {
        beginInsertRows(QModelIndex(), int(head), int(head + came - 1));
        show(std::move(rows));
        endInsertRows();
    } else {
        show(std::move(rows));
    }
    for (const auto& [first, last] : shown) {
        Q_EMIT dataChanged(index(first), index(last));
    }
}

QModelIndex PasswordListAdapter::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || row >= m_rows.size() || column != 0 || parent.isValid()) {
        return {};
    }
    return createIndex(row, 0);
}

int PasswordListAdapter::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

std::optional<int> PasswordListAdapter::rowOf(const VaultObjectId& id) const
{
    const std::optional<qsizetype> row = m_rows.rowOf(id);
    return row ? std::optional<int>(int(*row)) : std::nullopt;
}

QVariant PasswordListAdapter::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() != 0 || index.row() >= m_rows.size()) {
        return {};
    }
    const qsizetype row = index.row();
    const VaultObject* object = m_rows.objectAt(row);
    switch (role) {
    case Qt::DisplayRole:
        return object ? object->title() : m_rows.text(row);
    case Qt::AccessibleTextRole:
        // An item as its row shows it: many items share a title and differ by their user name.
        if (object) {
            return object->username().isEmpty() ? object->title()
                                                : object->title() + QStringLiteral(", ") + object->username();
        }
        return m_rows.text(row);
    case Qt::AccessibleDescriptionRole: {
        // What tells apart items of one title and user name (the row shows it as their icons): where
        // they are used.
        const std::optional<QString> website = object ? object->websiteURLText() : std::nullopt;
        return website ? QVariant(*website) : QVariant();
    }
    case AccessibleRowRole:
        switch (m_rows.kind(row)) {
        case AdapterKind::heading:
        case AdapterKind::sectionHeader:
            return int(QAccessible::Heading);
        case AdapterKind::count:
            return int(QAccessible::StaticText);
        case AdapterKind::item:
            break;
        }
        return {};
    case KindRole:
        return int(m_rows.kind(row));
    case CredIdRole:
        return object ? QVariant(object->credId().uuidString()) : QVariant();
    case UsernameRole:
        return object ? QVariant(object->username()) : QVariant();
    case WebsiteRole: {
        const std::optional<QString> website = object ? object->websiteURLText() : std::nullopt;
        return website ? QVariant(*website) : QVariant();
    }
    case SectionRole:
        return m_rows.section(row);
    case SeparatorOffsetRole:
        return m_rows.separatorOffset(row);
    default:
        return {};
    }
}

Qt::ItemFlags PasswordListAdapter::flags(const QModelIndex& index) const
{
    if (index.isValid() && index.row() < m_rows.size() && m_rows.kind(index.row()) == AdapterKind::item) {
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    return Qt::ItemIsEnabled;
}

} // namespace quillmar
