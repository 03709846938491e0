#include <QTest>

#include "core/Passkeys/AutofillFieldRows.h"

using namespace quillmar;
using Rows = AutofillFieldRows;

Q_DECLARE_METATYPE(std::optional<Rows::Row>)
Q_DECLARE_METATYPE(std::optional<Rows::EditRow>)

namespace {

HTMLInputField autofillInput(
    std::optional<QString> type, std::optional<QString> label, std::optional<QString> name, const QString& value)
{
    QJsonObject dictionary { { u"value"_qs, value } };
    if (type) {
        dictionary.insert(u"type"_qs, *type);
    }
    if (label) {
        dictionary.insert(u"label"_qs, *label);
    }
    if (name) {
        dictionary.insert(u"name"_qs, *name);
    }
    return HTMLInputField(dictionary);
}

} // namespace

class TestAutofillFieldRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowAndEditRow_data()
    {
        QTest::addColumn<HTMLInputField>("input");
        QTest::addColumn<bool>("canViewSecrets");
        QTest::addColumn<std::optional<Rows::Row>>("row");
        QTest::addColumn<std::optional<Rows::EditRow>>("editRow");

        using K = Rows::Kind;
        QTest::newRow("empty input: nothing in either view")
            << autofillInput({}, {}, {}, {}) << true << std::optional<Rows::Row>() << std::optional<Rows::EditRow>();
        QTest::newRow("password with view right: secure, may reveal")
            << autofillInput(u"password"_qs, u"PIN"_qs, {}, u"4321"_qs) << true
            << std::optional(Rows::Row { K::secure, u"PIN"_qs, u"4321"_qs, false, true })
            << std::optional(Rows::EditRow { true, std::nullopt, u"PIN"_qs });
        QTest::newRow("password without view right: neither shown nor copied")
            << autofillInput(u"password"_qs, u"PIN"_qs, {}, u"4321"_qs) << false
            << std::optional(Rows::Row { K::secure, u"PIN"_qs, u"4321"_qs, false, false })
            << std::optional(Rows::EditRow { true, std::nullopt, u"PIN"_qs });
        QTest::newRow("url with a dot opens")
            << autofillInput(u"url"_qs, u"Home"_qs, {}, u"https://example.com"_qs) << true
            << std::optional(Rows::Row { K::url, u"Home"_qs, u"https://example.com"_qs, true, false })
            << std::optional(Rows::EditRow { false, TextContentType::url, u"URL"_qs });
        QTest::newRow("url without a dot does not open")
            << autofillInput(u"url"_qs, u"Home"_qs, {}, u"intranet"_qs) << true
            << std::optional(Rows::Row { K::url, u"Home"_qs, u"intranet"_qs, false, false })
            << std::optional(Rows::EditRow { false, TextContentType::url, u"URL"_qs });
        QTest::newRow("text") << autofillInput(u"text"_qs, u"City"_qs, {}, u"Oslo"_qs) << true
                              << std::optional(Rows::Row { K::plain, u"City"_qs, u"Oslo"_qs, false, false })
                              << std::optional(Rows::EditRow { false, TextContentType::text, u"Text"_qs });
        QTest::newRow("email") << autofillInput(u"email"_qs, u"Mail"_qs, {}, u"a@b.c"_qs) << true
                               << std::optional(Rows::Row { K::plain, u"Mail"_qs, u"a@b.c"_qs, false, false })
                               << std::optional(Rows::EditRow { false, TextContentType::email, u"Email Address"_qs });
        QTest::newRow("select-one is plain, placeholder Option")
            << autofillInput(u"select-one"_qs, u"Size"_qs, {}, u"M"_qs) << true
            << std::optional(Rows::Row { K::plain, u"Size"_qs, u"M"_qs, false, false })
            << std::optional(Rows::EditRow { false, TextContentType::text, u"Option"_qs });
        QTest::newRow("unknown kind uses its own text")
            << autofillInput(u"tel"_qs, u"Phone"_qs, {}, u"123"_qs) << true
            << std::optional(Rows::Row { K::plain, u"Phone"_qs, u"123"_qs, false, false })
            << std::optional(Rows::EditRow { false, TextContentType::text, u"tel"_qs });
        QTest::newRow("no kind: name titles it and is the placeholder")
            << autofillInput({}, {}, u"zip"_qs, u"0150"_qs) << true
            << std::optional(Rows::Row { K::plain, u"zip"_qs, u"0150"_qs, false, false })
            << std::optional(Rows::EditRow { false, TextContentType::text, u"zip"_qs });
    }

    void rowAndEditRow()
    {
        QFETCH(HTMLInputField, input);
        QFETCH(bool, canViewSecrets);
        QFETCH(std::optional<Rows::Row>, row);
        QFETCH(std::optional<Rows::EditRow>, editRow);

        QCOMPARE(Rows::row(input, canViewSecrets), row);
        QCOMPARE(Rows::editRow(input), editRow);
    }
};

QTEST_GUILESS_MAIN(TestAutofillFieldRows)
#include "TestAutofillFieldRows.moc"
