#include "core/Vault/MetaNote.h"

#include "core/Vault/VaultRecordKeys.h"

namespace quillmar {

MetaNote::MetaNote(QJsonObject dictionary)
    : m_storage(std::move(dictionary))
{
}

MetaNote MetaNote::withNote(const QString& note)
{
    MetaNote record;
    record.setNote(note);
    return record;
}

QString MetaNote::note() const
{
    return m_storage.value<RecordStorage>(vaultKeys::Data).value_or(RecordStorage()).text(vaultKeys::Note);
}

void MetaNote::setNote(const QString& note)
{
    RecordStorage data = m_storage.value<RecordStorage>(vaultKeys::Data).value_or(RecordStorage());
    data.set(vaultKeys::Note, note);
    m_storage.set(vaultKeys::Data, data);
}

} // namespace quillmar
