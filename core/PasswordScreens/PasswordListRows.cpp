#include "core/PasswordScreens/PasswordListRows.h"

namespace quillmar {

QList<PasswordListRows::Row> PasswordListRows::rows(const std::optional<QString>& heading,
    const QList<std::shared_ptr<VaultObject>>& flat, const QList<VaultObjectSorter::Section>& sections)
{
    QList<Row> rows;
    qsizetype count = 0;
    if (heading) {
        rows.reserve(flat.size() + 2);
        rows.append(Row { Kind::heading, *heading, nullptr, {}, NoSeparator });
        for (const auto& object : flat) {
            rows.append(Row { Kind::item, {}, object, {}, NoSeparator });
        }
        count = flat.size();
    } else {
        for (const auto& section : sections) {
            count += section.objects.size();
        }
        rows.reserve(count + sections.size() + 1);
        for (const auto& section : sections) {
            rows.append(Row { Kind::sectionHeader, section.title, nullptr, section.title, NoSeparator });
            for (qsizetype i = 0; i < section.objects.size(); ++i) {
                const bool last = i + 1 == section.objects.size();
                rows.append(Row { Kind::item, {}, section.objects[i], section.title,
                    last ? LastSeparatorOffset : InnerSeparatorOffset });
            }
        }
    }
    rows.append(Row { Kind::count, countText(count), nullptr, {}, NoSeparator });
    return rows;
}

QString PasswordListRows::countText(qsizetype count)
{
    if (count == 1) {
        return QStringLiteral("1 item");
    }
    return QString::number(count) + QStringLiteral(" items");
}

} // namespace quillmar
