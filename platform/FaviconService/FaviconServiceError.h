#pragma once

#include <QString>

#include "base/Error.h"

namespace quillmar::platform {

// A failed icon request: the error's domain and code as the icon service reported them (or as the
// client made them up when the service could not be asked), its description, and whether the site
// itself answered. Only an answer about the site is worth remembering beyond this run; a time-out,
// a missing or refused service, or a site that could not be reached may be different next time.
class FaviconServiceError : public Error {
public:
    static constexpr QStringView ClientDomain = u"com.quillmar.Pictoload.ClientError";

    FaviconServiceError(QString domain, int code, QString description, bool siteAnswered)
        : Error(description)
        , m_domain(std::move(domain))
        , m_code(code)
        , m_siteAnswered(siteAnswered)
    {
    }

    const QString& domain() const { return m_domain; }
    int code() const { return m_code; }
    QString description() const { return userMessage(); }
    bool siteAnswered() const { return m_siteAnswered; }

private:
    QString m_domain;
    int m_code;
    bool m_siteAnswered;
};

} // namespace quillmar::platform
