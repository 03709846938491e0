#include "app/ImportExport/ui/FileDialogChooser.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

#include <qcoro/qcorosignal.h>

namespace quillmar {

namespace {

QString filterOf(DocumentType type)
{
    return type == DocumentType::commaSeparatedText ? u"CSV files (*.csv)"_qs : u"JSON files (*.json)"_qs;
}

QString suffixOf(DocumentType type)
{
    return type == DocumentType::commaSeparatedText ? u"csv"_qs : u"json"_qs;
}

// The window the chooser was asked from takes the keyboard back. The name field's completion list
// may still be open when the chooser closes on Return; while a pop-up is open the toolkit ignores
// which window the window system makes active, so the sheet would show with no widget active: no
// focus, and Tab and Return reaching nothing. The list goes first.
void giveKeyboardBack(QFileDialog& dialog)
{
    for (const QLineEdit* field : dialog.findChildren<QLineEdit*>()) {
        if (QCompleter* completer = field->completer(); completer && completer->popup()->isVisible()) {
            completer->popup()->hide();
        }
    }
    QWidget* asker = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
    if (asker && asker->isVisible()) {
        asker->activateWindow();
    }
}

// Shows the dialog without a nested event loop and hands back the one chosen file.
QCoro::Task<std::optional<QString>> ask(QFileDialog* dialog)
{
    QPointer<QFileDialog> guard(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int result = co_await qCoro(dialog, &QFileDialog::finished);
    std::optional<QString> chosen;
    if (guard && result == QDialog::Accepted && !guard->selectedFiles().isEmpty()) {
        chosen = guard->selectedFiles().first();
    }
    if (guard) {
        giveKeyboardBack(*guard);
        guard->deleteLater();
    }
    co_return chosen;
}

} // namespace

FileDialogChooser::FileDialogChooser(QWidget* parent)
    : m_parent(parent)
{
}

QCoro::Task<std::optional<QString>> FileDialogChooser::openFile(QString title, DocumentType type)
{
    auto* dialog = new QFileDialog(m_parent, title);
    dialog->setObjectName(u"openFileDialog"_qs);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setDirectory(QDir::homePath());
    dialog->setNameFilter(filterOf(type));
    auto asking = ask(dialog);
    co_return co_await asking;
}

QCoro::Task<std::optional<QString>> FileDialogChooser::saveFile(QString defaultName, DocumentType type)
{
    auto* dialog = new QFileDialog(m_parent);
    dialog->setObjectName(u"saveFileDialog"_qs);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(filterOf(type));
    dialog->setDefaultSuffix(suffixOf(type));
    dialog->setDirectory(QDir::homePath());
    dialog->selectFile(defaultName);
    auto asking = ask(dialog);
    co_return co_await asking;
}

} // namespace quillmar
