#pragma once

#include <memory>

#include <QObject>
#include <QPointer>

class QWidget;

namespace quillmar {

class Clock;
class NetworkingClient;
class NotificationCenter;
class QuillmarApp;
class SheetHost;
class User;
class WindowOpener;

// The import and export sheets of the main window, each following its own flag of the application.
// A sheet's content is built when it opens, for the user active then, and only while that user's
// vault is open: otherwise the flag is cleared and nothing opens (the menu item may have been
// chosen before the vault closed). A sheet closes when its user's vault locks. Closing a sheet clears
// its flag.
class ContentSheets : public QObject {
    Q_OBJECT

public:
    // `networkClient` checks the account password before an export.
    ContentSheets(QuillmarApp& app, QWidget& host, NotificationCenter& center, Clock& clock,
        WindowOpener* opener = nullptr, std::shared_ptr<NetworkingClient> networkClient = nullptr,
        QObject* parent = nullptr);

    SheetHost* importSheet() const { return m_importSheet; }
    SheetHost* exportSheet() const { return m_exportSheet; }

private:
    void followImporter(bool show);
    void followExporter(bool show);
    void closeWhenLocked(SheetHost& sheet, const std::shared_ptr<User>& user);

    QuillmarApp& m_app;
    QWidget& m_host;
    NotificationCenter& m_center;
    Clock& m_clock;
    WindowOpener* m_opener;
    std::shared_ptr<NetworkingClient> m_networkClient;
    QPointer<SheetHost> m_importSheet;
    QPointer<SheetHost> m_exportSheet;
};

} // namespace quillmar
