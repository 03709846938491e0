#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

namespace quillmar::platform {

// What typing changed in the session's keyboard and has not put back yet (the locks it lifted, the
// empty keycodes it bound with the keysym each was bound to, and the layout they were empty in), kept in
// a file in the user's runtime folder before each change, so that the next start can put back what a
// crash left; no file once all is put back. A keycode is put back only while it was empty in the
// layout the record names and still holds the keysym written, so that a binding someone made since (the
// user, or another program typing as we do) is left alone. The keysyms written are those the server's
// keymap shows every client while they are bound, and the record goes once they are cleared. The
// record names its writer too: a record whose writer still runs (another keyboard of this program, or
// another instance on the display) is that writer's to put back.
//
// The folder is the user's, but what is found there is read as untrusted: only a small regular file
// of the user's own, not reached through a link, in the form `save` writes, is taken; anything else
// is passed over, logged and removed. A record is written to a new file and renamed over the old
// name, never written through it.
class TypingRecord {
public:
    // A process, by its id and its start time (clock ticks after boot), which tell it apart from a
    // later process given the same id.
    struct Writer {
        qint64 pid = 0;
        quint64 started = 0;
        static Writer thisProcess();
        bool running() const;
        friend bool operator==(const Writer&, const Writer&) = default;
    };
    // A keycode bound for typing, and the keysym bound to it.
    struct Binding {
        int code = 0;
        quint32 keysym = 0;
        friend bool operator==(const Binding&, const Binding&) = default;
    };
    struct Contents {
        Writer writer;
        // The XKB names of the layout (`_XKB_RULES_NAMES`), NUL-separated.
        QByteArray layout;
        // Modifier bits, 8 of them.
        unsigned int locks = 0;
        // X keycodes, 8 to 255, each once, with keysyms other than none.
        QList<Binding> keys;
        friend bool operator==(const Contents&, const Contents&) = default;
    };

    // The largest record `save` can write, with room to spare; a larger file is not one of ours.
    static constexpr qint64 MaxSize = 16 * 1024;

    // Kept at `path`; nothing is kept when it is empty. Written as this process's.
    explicit TypingRecord(QString path = {});

    const QString& path() const { return m_path; }
    void setLayout(const QByteArray& names) { m_contents.layout = names; }
    void setLocks(unsigned int locks) { m_contents.locks = locks; }
    void setKeys(QList<Binding> keys) { m_contents.keys = std::move(keys); }

    // Writes the contents as they are now, or removes the record when nothing is changed.
    void save() const;
    // What the record found at the path says an earlier run left changed, once its writer has ended;
    // that record is gone afterwards. A running writer's record is left alone.
    std::optional<Contents> takeLeftovers() const;

    static QByteArray format(const Contents& contents);
    // The contents of a record in the form `format` writes, nothing for any other text.
    static std::optional<Contents> parse(const QByteArray& text);

private:
    QString m_path;
    Contents m_contents;
};

} // namespace quillmar::platform
