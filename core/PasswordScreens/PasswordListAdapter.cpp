#include "core/PasswordScreens/PasswordListAdapter.h"

#include "core/PasswordScreens/PasswordListViewModel.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

namespace {

// Same rows in the same places: only what they show may differ.
bool adapterSameShape(const QList<PasswordListRows::Row>& a, const QList<PasswordListRows::Row>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].object != b[i].object
            || (a[i].kind == PasswordListRows::Kind::sectionHeader && a[i].text != b[i].text)) {
            return false;
        }
    }
    return true;
}

} // namespace

PasswordListAdapter::PasswordListAdapter(PasswordListViewModel* model, QObject* parent)
    : QAbstractListModel(parent)
    , m_model(model)
{
    connect(model, &PasswordListViewModel::stateChanged, this, &PasswordListAdapter::refresh);
    connect(model, &PasswordListViewModel::searchTextChanged, this, &PasswordListAdapter::refresh);
    refresh();
}

void PasswordListAdapter::refresh()
{
    QList<PasswordListRows::Row> rows;
    if (m_model) {
        const std::optional<QString> heading = m_model->passwordForLabel();
        const auto objects = m_model->filteredObjects();
        rows = heading ? PasswordListRows::rows(heading, objects, {})
                       : PasswordListRows::rows(std::nullopt, {}, m_model->sections(objects));
    }
    if (adapterSameShape(m_rows, rows)) {
        m_rows = std::move(rows);
        if (!m_rows.isEmpty()) {
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
        }
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int PasswordListAdapter::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

const PasswordListRows::Row* PasswordListAdapter::rowAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? &m_rows[row] : nullptr;
}

std::optional<int> PasswordListAdapter::rowOf(const VaultObjectId& id) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].object && m_rows[i].object->credId() == id) {
            return int(i);
        }
    }
    return std::nullopt;
}

QVariant PasswordListAdapter::data(const QModelIndex& index, int role) const
{
    const PasswordListRows::Row* row = rowAt(index.row());
    if (!row || index.column() != 0) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return row->object ? row->object->title() : row->text;
    case KindRole:
        return int(row->kind);
    case CredIdRole:
        return row->object ? QVariant(row->object->credId().uuidString()) : QVariant();
    case UsernameRole:
        return row->object ? QVariant(row->object->username()) : QVariant();
    case SectionRole:
        return row->section;
    case SeparatorOffsetRole:
        return row->separatorOffset;
    default:
        return {};
    }
}

Qt::ItemFlags PasswordListAdapter::flags(const QModelIndex& index) const
{
    const PasswordListRows::Row* row = rowAt(index.row());
    if (row && row->kind == PasswordListRows::Kind::item) {
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
    return Qt::ItemIsEnabled;
}

} // namespace quillmar
