#include "app/ImportExport/ui/FileDialogChooser.h"

#include <QDir>
#include <QFileDialog>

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
