#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

namespace quillmar::platform {

// What typing changed in the session's keyboard and has not put back yet (the locks it lifted, the
// empty keycodes it bound, and the layout they were empty in), kept in a file in the user's runtime
// folder before each change, so that the next start can put back what a crash left; no file once all
// is put back. No character is written: a keycode is known to be ours by having been empty in the
// layout, which the record names.
class TypingRecord {
public:
    struct Contents {
        // The XKB names of the layout (`_XKB_RULES_NAMES`), NUL-separated.
        QByteArray layout;
        unsigned int locks = 0;
        QList<int> keys;
        friend bool operator==(const Contents&, const Contents&) = default;
    };

    // Kept at `path`; nothing is kept when it is empty.
    explicit TypingRecord(QString path = {});

    const QString& path() const { return m_path; }
    const Contents& contents() const { return m_contents; }
    void setLayout(const QByteArray& names) { m_contents.layout = names; }
    void setLocks(unsigned int locks) { m_contents.locks = locks; }
    void setKeys(QList<int> keys) { m_contents.keys = std::move(keys); }

    // Writes the contents as they are now, or removes the file when nothing is changed.
    void save() const;
    // What the file says an earlier run left changed; the file is gone afterwards.
    std::optional<Contents> takeLeftovers() const;

private:
    QString m_path;
    Contents m_contents;
};

} // namespace quillmar::platform
