#pragma once

#include <QPointer>
#include <QWidget>

#include "app/ImportExport/FileChooser.h"

namespace quillmar {

// The desktop's file dialogs, window-modal over the screen that asks.
class FileDialogChooser : public FileChooser {
public:
    explicit FileDialogChooser(QWidget* parent = nullptr);

    // The screen the dialogs open over; set once the screen exists.
    void setParentWidget(QWidget* parent) { m_parent = parent; }

    QCoro::Task<std::optional<QString>> openFile(QString title, DocumentType type) override;
    QCoro::Task<std::optional<QString>> saveFile(QString defaultName, DocumentType type) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace quillmar
