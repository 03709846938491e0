#pragma once

#include <memory>
#include <optional>
#include <variant>

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include "app/ImportExport/ExportingDocument.h"
#include "app/ImportExport/PasswordExporter.h"
#include "core/Account/ConfirmPasswordState.h"

namespace quillmar {

class Clock;
class FileChooser;
class NetworkingClient;
class User;

// Behind the export screen: checks the account password with the web service, builds the file's
// content, asks where to save it and writes it, readable by the owner only. An attempt only ever
// sets an error: the last one stays shown while a later attempt runs and after it succeeds, and the
// exporting and exported states are the screen's to render, entered by no attempt. Main thread.
class ExportPasswordViewModel : public QObject, public std::enable_shared_from_this<ExportPasswordViewModel> {
    Q_OBJECT

public:
    struct Exported {
        int count = 0;
    };
    struct Error {
        QString message;
    };
    struct Initial { };
    struct Exporting { };
    using State = std::variant<Exported, Error, Initial, Exporting>;

    struct Services {
        std::shared_ptr<NetworkingClient> networkClient;
        std::shared_ptr<FileChooser> chooser;
        Clock* clock = nullptr;
    };

    ExportPasswordViewModel(std::shared_ptr<User> user, Services services);
    ~ExportPasswordViewModel() override;

    // "Quillmar-Passwords-" and the date and time in the user's time zone, with the type's extension.
    static QString defaultFileName(const QDateTime& now, PasswordExporter::FileType type);

    const std::shared_ptr<User>& user() const { return m_user; }
    const State& state() const { return m_state; }
    const QString& password() const { return m_password; }
    void setPassword(const QString& password);
    PasswordExporter::FileType fileType() const { return m_fileType; }
    void setFileType(PasswordExporter::FileType type) { m_fileType = type; }
    const ConfirmPasswordState& passwordState() const { return m_passwordState; }
    // The last document built, kept until the next one replaces it.
    const std::optional<ExportingDocument>& exportingFile() const { return m_exportingFile; }
    // A typed password; a running attempt does not hold the button back.
    bool canExport() const;
    // While an attempt waits for the user's items, which are being loaded (as after an import).
    bool waitsForItems() const { return m_waitsForItems; }

    // Never throws: every failure ends in the `Error` state; a cancelled save dialog changes nothing;
    // a written file emits `saved`.
    QCoro::Task<> exportPasswords();

Q_SIGNALS:
    void stateChanged();
    void passwordChanged();
    void waitsForItemsChanged();
    // The file is written; the screen closes.
    void saved();

private:
    void setState(State state);
    void setWaitsForItems(bool waits);

    std::shared_ptr<User> m_user;
    Services m_services;
    State m_state = Initial {};
    QString m_password;
    PasswordExporter::FileType m_fileType = PasswordExporter::FileType::csv;
    ConfirmPasswordState m_passwordState;
    std::optional<ExportingDocument> m_exportingFile;
    bool m_waitsForItems = false;
};

} // namespace quillmar
