#include "app/ImportExport/ExportedCSVPassword.h"

#include "core/Foundation/DateExtensions.h"
#include "core/Vault/VaultObject.h"

namespace quillmar {

namespace {

QString cellText(const QString& text)
{
    return text;
}

QString cellText(const std::optional<QString>& text)
{
    return text.value_or(QString());
}

QString cellText(const std::optional<bool>& value)
{
    if (!value) {
        return {};
    }
    return *value ? u"true"_qs : u"false"_qs;
}

QString cellText(const std::optional<QDateTime>& date)
{
    return date ? QString::number(millisecondsSince1970(*date)) : QString();
}

} // namespace

ExportedCSVPassword ExportedCSVPassword::of(const VaultObject& item, const CredWeb& web)
{
    const QString navigateUrl = web.navigateUrl();
    return { item.title(), navigateUrl.isEmpty() ? web.url() : navigateUrl, item.username(), item.password(),
        item.OTPAuthURI(), item.note(), item.isFavorited(), item.isArchived(), item.createdAt(), item.updatedAt(),
        item.lastUsedAt() };
}

QStringList ExportedCSVPassword::csvHeader()
{
    return { u"title"_qs, u"url"_qs, u"username"_qs, u"password"_qs, u"OTPAuth"_qs, u"note"_qs, u"favorited"_qs,
        u"archived"_qs, u"created"_qs, u"updated"_qs, u"lastUsed"_qs };
}

QStringList ExportedCSVPassword::csvFields() const
{
    return { cellText(title), cellText(url), cellText(username), cellText(password), cellText(OTPAuth), cellText(note),
        cellText(favorited), cellText(archived), cellText(created), cellText(updated), cellText(lastUsed) };
}

QString ExportedCSVPassword::csvSafe(const QString& cell)
{
    const bool quoted = cell.contains(u',') || cell.contains(u'"') || cell.contains(u'\n') || cell.contains(u'\r');
    if (!quoted) {
        return cell;
    }
    QString escaped = cell;
    escaped.replace(u"\""_qs, u"\"\""_qs);
    return u'"' + escaped + u'"';
}

QString ExportedCSVPassword::serialize(const QStringList& header, const QList<QStringList>& rows)
{
    QString text;
    const auto appendLine = [&text](const QStringList& cells) {
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0) {
                text += u',';
            }
            text += csvSafe(cells[i]);
        }
    };
    appendLine(header);
    text += u'\n';
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            text += u'\n';
        }
        appendLine(rows[i]);
    }
    return text;
}

} // namespace quillmar
