#pragma once

#include <QStringList>

namespace quillmar {

// The words memorable passwords are made of, read once per process from the framework's
// resource. The resource's first line names where the words come from and is no word; empty
// lines are skipped.
class PasswordWordList {
public:
    static const QStringList& shared();

    // The words of a list's text, by the same rules.
    static QStringList parse(const QString& text);

    static constexpr const char* resourcePath = ":/com.quillmar.QuillmarCore/google-10000-english-no-swears-4-to-8.txt";
};

} // namespace quillmar
