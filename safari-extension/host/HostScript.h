#pragma once

#include <functional>
#include <memory>

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QTextStream>

namespace quillmar::platform {
class MemorySafari;
class SettingsStore;
} // namespace quillmar::platform

namespace quillmar::safari {

class PageScript;
class QMExtensionManager;
class QMStorage;
class SafariExtensionHandler;
class ScriptClock;

// Runs the extension's native side in the simulated browser from a script of JSON lines (windows, tabs,
// navigation, activation, page messages and answers, menu, toolbar, popover, options, waits) and
// prints one JSON line per event. Identifiers the extension makes up are printed as "id-1", "id-2", …
// in order of appearance, and "password", "pin" and "nonce" members as "<redacted>". A "tab" or
// "navigate" line may give the page field's input type ("input"); the text of a "password" field is
// printed as "<redacted>" too.
class HostScript : public QObject {
    Q_OBJECT

public:
    HostScript(QTextStream& out, platform::SettingsStore& extensionDefaults, QObject* parent = nullptr);
    ~HostScript() override;

    // Runs one line; false (with an "error" event) when the line is no command this script knows.
    bool runLine(const QString& line);
    // From now on the script's time follows the wall clock, for a run that goes on in a window.
    void followRealTime();
    // Runs `lines` on the event loop with the script's time following the wall clock, so that the
    // application and the window answer during the run: a "wait" line lets that much real time pass.
    // `finished` gets whether every line was known.
    void runInRealTime(QStringList lines, std::function<void(bool)> finished);
    // Prints the text of the field of the tab with browser handle `tabHandle` as an event; a password
    // field's as "<redacted>".
    void reportField(const QString& tabHandle, const QString& text);
    // Whether the page field of the tab with browser handle `tabHandle` is a password field.
    bool isPasswordField(const QString& tabHandle) const;

Q_SIGNALS:
    // A "tab" or "navigate" line set the input type of the page field of the tab with that handle.
    void inputTypeChanged(const QString& tabHandle);

public:
    QMExtensionManager& manager() const { return *m_manager; }
    SafariExtensionHandler& handler() const { return *m_handler; }
    platform::MemorySafari& safari() const { return *m_safari; }
    QMStorage& storage() const { return *m_storage; }

private:
    void print(QJsonObject event);
    void addPages(const QString& tab);
    void dropPages(const QString& tab);
    // The input type of the script tab's page field; empty for an ordinary text field.
    void setInputType(const QString& tab, const QString& type);
    QString alias(const QString& identifier);
    QJsonValue aliased(const QJsonValue& value);
    PageScript* pageOf(const QString& tab);
    QString tabName(const QString& handle) const;
    void reportOpenedWindows();
    void runNextLine(QStringList lines, bool allKnown, std::function<void(bool)> finished);

    QTextStream& m_out;
    std::unique_ptr<ScriptClock> m_clock;
    std::unique_ptr<platform::MemorySafari> m_safari;
    std::unique_ptr<QMExtensionManager> m_manager;
    std::unique_ptr<SafariExtensionHandler> m_handler;
    std::unique_ptr<QMStorage> m_storage;
    // Script names of windows and tabs, to the browser's handles.
    QHash<QString, QString> m_windows;
    QHash<QString, QString> m_tabs;
    QHash<QString, PageScript*> m_pages;
    QHash<QString, QString> m_aliases;
    // Script names of tabs whose page field has an input type, to that type (lower case).
    QHash<QString, QString> m_inputTypes;
    qsizetype m_openedReported = 0;
};

} // namespace quillmar::safari
