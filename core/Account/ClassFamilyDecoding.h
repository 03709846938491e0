#pragma once

#include <functional>
#include <memory>

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "core/Foundation/DecodingError.h"
#include "core/Foundation/JsonCoding.h"

namespace quillmar {

// The entry of a stored element of a mixed list that names the element's kind.
inline constexpr QStringView ClassFamilyDiscriminator = u"type";

// An element of a mixed list that could not be classified, kept as it was stored so that writing the
// list again puts it back in its place.
struct SkippedElement {
    qsizetype index = 0;
    QJsonValue value;
};

namespace detail {

// Logs why one element of a class family was skipped, in the three forms the support team knows.
void logSkippedFamilyElement(QStringView familyName, QStringView listKeyTypeName, const std::exception& error);

} // namespace detail

// How to decode the elements of one family: the family's name in log lines, the name of the coding
// key type of the record holding the list, how to decode an element as the class its kind chooses,
// and how to decode it as the base class only to step over it (which throws when the element is not
// even a valid base object).
template <typename Base, typename Kind> struct ClassFamily {
    QString familyName;
    QString listKeyTypeName;
    std::function<std::shared_ptr<Base>(Kind, const QJsonObject&)> decodeAs;
    std::function<void(const QJsonValue&)> decodeAsBase;
};

// Reads a list whose elements name their class under "type": each element decodes as the class its
// kind chooses. An element whose kind is missing or unknown, or that its class cannot read, is logged
// and left out of the result (into `skipped`, when given); only an element that is not even a base
// object, or a value that is no list, fails the whole read.
template <typename Base, typename Kind>
QList<std::shared_ptr<Base>> decodeClassFamily(
    const QJsonValue& list, const ClassFamily<Base, Kind>& family, QList<SkippedElement>* skipped = nullptr)
{
    if (!list.isArray()) {
        json::throwTypeMismatch("an array", list);
    }
    const QJsonArray elements = list.toArray();
    QList<std::shared_ptr<Base>> result;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const QJsonValue element = elements.at(i);
        try {
            const QJsonObject object = json::decode<QJsonObject>(element);
            const Kind kind = json::field<Kind>(object, ClassFamilyDiscriminator.toString());
            result.append(family.decodeAs(kind, object));
            continue;
        } catch (const std::exception& error) {
            detail::logSkippedFamilyElement(family.familyName, family.listKeyTypeName, error);
        }
        try {
            family.decodeAsBase(element);
        } catch (const DecodingError& error) {
            throw error.prefixed(QStringLiteral("Index %1").arg(i));
        }
        if (skipped) {
            skipped->append({ i, element });
        }
    }
    return result;
}

// `written` with the skipped elements put back at their old places (or at the end, when the list
// has shrunk since).
QJsonArray withSkippedElements(QJsonArray written, const QList<SkippedElement>& skipped);

} // namespace quillmar
