#include "app/ImportExport/ExportPasswordViewModel.h"

#include "app/ImportExport/FileChooser.h"
#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/Foundation/Clock.h"
#include "core/Foundation/CustomErrorTitleConvertible.h"
#include "core/Foundation/DateExtensions.h"

namespace quillmar {

ExportPasswordViewModel::ExportPasswordViewModel(std::shared_ptr<User> user, Services services)
    : m_user(std::move(user))
    , m_services(std::move(services))
{
    if (!m_services.clock) {
        m_services.clock = &Clock::system();
    }
}

ExportPasswordViewModel::~ExportPasswordViewModel() = default;

QString ExportPasswordViewModel::defaultFileName(const QDateTime& now, PasswordExporter::FileType type)
{
    const QString extension = type == PasswordExporter::FileType::csv ? u".csv"_qs : u".json"_qs;
    return u"Quillmar-Passwords-"_qs + logFile(now) + extension;
}

void ExportPasswordViewModel::setPassword(const QString& password)
{
    if (password == m_password) {
        return;
    }
    m_password = password;
    Q_EMIT passwordChanged();
}

bool ExportPasswordViewModel::canExport() const
{
    return !m_password.isEmpty();
}

void ExportPasswordViewModel::setState(State state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void ExportPasswordViewModel::setWaitsForItems(bool waits)
{
    if (waits == m_waitsForItems) {
        return;
    }
    m_waitsForItems = waits;
    Q_EMIT waitsForItemsChanged();
}

QCoro::Task<> ExportPasswordViewModel::exportPasswords()
{
    const auto self = shared_from_this();
    // The state is left alone while the attempt runs: an earlier error stays on screen until a new
    // one replaces it, and the form stays usable.
    try {
        auto check = ConfirmPasswordState::confirmPassword(*m_services.networkClient, m_user->email(), m_password);
        m_passwordState = co_await check;
        const auto& outcome = m_passwordState.value();
        if (std::holds_alternative<ConfirmPasswordState::InvalidPassword>(outcome)
            || std::holds_alternative<ConfirmPasswordState::InvalidEmail>(outcome)) {
            setState(Error { u"Invalid password"_qs });
            co_return;
        }
        if (!std::holds_alternative<ConfirmPasswordState::Confirmed>(outcome)) {
            setState(Error { m_passwordState.errorMessage() });
            co_return;
        }
        PasswordExporter exporter(m_services.networkClient);
        const PasswordExporter::FileType type = m_fileType;
        if (PasswordExporter::waitsForItems(*m_user, type)) {
            QMLogger::importer().info(u"The export waits for the passwords being loaded");
            setWaitsForItems(true);
        }
        auto building = exporter.exportPasswords(m_user, type);
        m_exportingFile = co_await building;
        setWaitsForItems(false);
        auto choice = m_services.chooser->saveFile(defaultFileName(m_services.clock->now(), type),
            type == PasswordExporter::FileType::csv ? DocumentType::commaSeparatedText : DocumentType::json);
        const std::optional<QString> path = co_await choice;
        if (!path) {
            co_return;
        }
        m_exportingFile->write(*path);
        Q_EMIT saved();
    } catch (const std::exception& error) {
        setWaitsForItems(false);
        QMLogger::importer().error(u"Export failed: %{public}s", { error });
        setState(Error { errorMessage(std::current_exception()) });
    }
}

} // namespace quillmar
