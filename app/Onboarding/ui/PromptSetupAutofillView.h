#pragma once

#include <QWidget>

namespace quillmar {

// How to make this application the source of passwords for the system's AutoFill. It only tells;
// both buttons close it, and no prompt flag changes from here.
class PromptSetupAutofillView : public QWidget {
    Q_OBJECT

public:
    explicit PromptSetupAutofillView(QWidget* parent = nullptr);

Q_SIGNALS:
    void dismissRequested();
};

} // namespace quillmar
