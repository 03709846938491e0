#pragma once

#include <optional>

#include <QString>
#include <QUrl>

namespace quillmar {

// The product's web links: the application's own address, support and legal pages, the sign-up page
// and the browser extensions' store listings.
class WebLinks {
public:
    WebLinks() = delete;

    static QUrl mainAppURL();
    static QUrl supportURL();
    static QUrl privacyPolicy();
    static QUrl primaryKeyRequired();
    // The dashboard's sign-up page with the address filled in.
    static QUrl registerUser(const QString& email);
    // The Chrome extension's store page, or none while the extension is not published.
    static std::optional<QUrl> chromeExtension();
    static QUrl firefoxExtension();

    // The address a text spells, or none when it holds characters an address may not.
    static std::optional<QUrl> validURL(const QString& string);
};

} // namespace quillmar
