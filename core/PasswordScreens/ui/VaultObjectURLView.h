#pragma once

#include <functional>

#include <QUrl>

#include "core/PasswordScreens/ui/VaultObjectItemViewContainer.h"

class QLabel;
class QToolButton;

namespace quillmar {

// A website of an item: the address (blue when it is a web address), copied by a click, and for a web
// address an "Open <title>" button that opens it in the browser, always as https
// (URLUtil::secureWebAddress); an address that rule refuses is not opened and nothing is said.
class VaultObjectURLView : public VaultObjectItemViewContainer {
    Q_OBJECT

public:
    using Opener = std::function<void(const QUrl&)>;

    // The desktop's default handler for the address.
    static Opener desktopOpener();

    VaultObjectURLView(const QString& title, const QString& url, bool isURL, Pasteboard& pasteboard,
        Opener openURL = desktopOpener(), QWidget* parent = nullptr);

    QToolButton* openButton() const { return m_open; }

private:
    void open();
    void refreshColor();

    QString m_url;
    bool m_isURL;
    Opener m_openURL;
    QLabel* m_text;
    QToolButton* m_open = nullptr;
};

} // namespace quillmar
