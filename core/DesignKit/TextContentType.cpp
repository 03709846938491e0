#include "core/DesignKit/TextContentType.h"

namespace quillmar {

Qt::InputMethodHints inputMethodHintsFor(std::optional<TextContentType> contentType, bool autoCorrection)
{
    Qt::InputMethodHints hints = autoCorrection ? Qt::ImhNone : Qt::ImhNoPredictiveText;
    if (!contentType) {
        return hints;
    }
    switch (*contentType) {
    case TextContentType::username:
    case TextContentType::text:
        return hints | Qt::ImhNoAutoUppercase | Qt::ImhPreferLatin;
    case TextContentType::email:
        return hints | Qt::ImhEmailCharactersOnly;
    case TextContentType::password:
        return hints | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    case TextContentType::url:
        return hints | Qt::ImhUrlCharactersOnly;
    }
    return hints;
}

} // namespace quillmar
