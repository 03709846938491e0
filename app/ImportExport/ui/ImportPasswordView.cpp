#include "app/ImportExport/ui/ImportPasswordView.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/AccessibleInterfaces.h"
#include "core/DesignKit/ui/ActivityIndicator.h"
#include "core/DesignKit/ui/Headline.h"
#include "core/DesignKit/ui/SubHeadline.h"

namespace quillmar {

namespace {

enum ImportPage { SelectFilePage, ImportingPage, SummaryPage, ErrorPage };

// A group's entries as its table reads them, a row at a time as it is drawn: a file of many thousand
// entries would otherwise make two table items per entry on the window's thread, a stall of seconds.
class EntryTableModel : public QAbstractTableModel {
public:
    EntryTableModel(QList<ImportedPassword> entries, QObject* parent)
        : QAbstractTableModel(parent)
        , m_entries(std::move(entries))
    {
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(m_entries.size()); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if ((role != Qt::DisplayRole && role != Qt::AccessibleTextRole) || !index.isValid()) {
            return {};
        }
        const ImportedPassword& entry = m_entries[index.row()];
        const QString text = index.column() == 1
            ? entry.username
            : entry.title.value_or(entry.urls.isEmpty() ? QString() : entry.urls.first());
        // An empty cell shows nothing; a screen reader says what is missing there.
        if (role == Qt::AccessibleTextRole && text.isEmpty()) {
            return index.column() == 1 ? u"No username"_qs : u"No URL"_qs;
        }
        return text;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
            return {};
        }
        return section == 0 ? u"URL"_qs : u"Username"_qs;
    }

private:
    QList<ImportedPassword> m_entries;
};

// A group of entries under a title, collapsed until its title is clicked.
QWidget* entryGroup(const QString& title, const QList<ImportedPassword>& entries, QWidget* parent)
{
    auto* group = new QWidget(parent);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* toggle = new QToolButton(group);
    toggle->setObjectName(u"entryGroup"_qs);
    toggle->setText(title);
    toggle->setCheckable(true);
    toggle->setChecked(false);
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(Qt::RightArrow);
    toggle->setAutoRaise(true);
    // It opens and closes its group: a screen reader says so, not "check box".
    AccessibleInterfaces::adoptDisclosure(*toggle);
    auto* table = new QTableView(group);
    table->setObjectName(u"entryTable"_qs);
    table->setAccessibleName(title);
    table->setModel(new EntryTableModel(entries, table));
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The arrows go from entry to entry; Tab goes on to the next control instead of round the cells.
    table->setTabKeyNavigation(false);
    // The entry the arrows left reports no focus once the keyboard has gone on.
    AccessibleInterfaces::adoptTable(*table);
    table->setMinimumHeight(200);
    table->hide();
    QObject::connect(toggle, &QToolButton::toggled, table, [toggle, table](bool open) {
        table->setVisible(open);
        toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    layout->addWidget(toggle);
    layout->addWidget(table);
    return group;
}

} // namespace

ImportPasswordView::ImportPasswordView(
    std::shared_ptr<User> user, ImportPasswordViewModel::Services services, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(std::make_shared<ImportPasswordViewModel>(std::move(user), std::move(services)))
{
    setObjectName(u"importPasswordView"_qs);
    setMinimumHeight(400);

    auto* toolbar = new QHBoxLayout;
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(u"cancelButton"_qs);
    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(u"confirmButton"_qs);
    m_confirm->setDefault(true);
    toolbar->addWidget(m_cancel);
    toolbar->addStretch();
    toolbar->addWidget(m_confirm);
    connect(m_cancel, &QPushButton::clicked, this, [this] { window()->close(); });
    connect(m_confirm, &QPushButton::clicked, this, &ImportPasswordView::confirm);

    m_pages = new QStackedWidget(this);
    m_pages->insertWidget(SelectFilePage, makeSelectFilePage());
    m_pages->insertWidget(ImportingPage, makeImportingPage());
    m_summaryPage = new QWidget(this);
    m_summary = new QVBoxLayout(m_summaryPage);
    m_pages->insertWidget(SummaryPage, m_summaryPage);
    m_pages->insertWidget(ErrorPage, makeErrorPage());

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addWidget(m_pages, 1);

    connect(m_viewModel.get(), &ImportPasswordViewModel::stateChanged, this, &ImportPasswordView::render);
    connect(m_viewModel.get(), &ImportPasswordViewModel::progressChanged, this, &ImportPasswordView::renderProgress);
    render();
}

bool ImportPasswordView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_deleteFile && event->type() == QEvent::MouseButtonRelease && watched->objectName() == u"deleteFileText") {
        m_deleteFile->toggle();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool ImportPasswordView::deletePasswordFile() const
{
    return m_deleteFile && m_deleteFile->isChecked();
}

QWidget* ImportPasswordView::makeSelectFilePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(new Headline(u"Import Password"_qs, page));
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(u"File type"_qs, page);
    m_fileType = new QComboBox(page);
    m_fileType->setObjectName(u"fileTypePicker"_qs);
    for (const auto type : ImportPasswordViewModel::allFileTypes()) {
        m_fileType->addItem(ImportPasswordViewModel::rawValue(type), int(type));
    }
    label->setBuddy(m_fileType);
    m_fileType->setAccessibleName(label->text());
    AccessibleInterfaces::adoptLabelledPicker(*m_fileType);
    row->addStretch();
    row->addWidget(label);
    row->addWidget(m_fileType);
    row->addStretch();
    layout->addLayout(row);
    layout->addSpacing(int(Spacing::large));
    auto* select = new QPushButton(u"Select file"_qs, page);
    select->setObjectName(u"selectFileButton"_qs);
    connect(select, &QPushButton::clicked, this, [this] {
        m_viewModel->chooseFile(ImportPasswordViewModel::PasswordFileType(m_fileType->currentData().toInt()));
    });
    layout->addWidget(select, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

QWidget* ImportPasswordView::makeImportingPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(new ActivityIndicator(page), 0, Qt::AlignHCenter);
    m_progress = new QLabel(page);
    m_progress->setObjectName(u"progressText"_qs);
    m_progress->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_progress);
    layout->addStretch();
    return page;
}

QWidget* ImportPasswordView::makeErrorPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addStretch();
    layout->addWidget(new Headline(u"Failed to import password"_qs, page));
    m_errorText = new SubHeadline(QString(), page);
    m_errorText->setObjectName(u"errorText"_qs);
    layout->addWidget(m_errorText);
    auto* retry = new QPushButton(u"Retry"_qs, page);
    retry->setObjectName(u"retryButton"_qs);
    connect(
        retry, &QPushButton::clicked, this, [this] { m_viewModel->setState(ImportPasswordViewModel::SelectFile {}); });
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addStretch();
    return page;
}

void ImportPasswordView::render()
{
    const auto& state = m_viewModel->state();
    // Titled by the page's headline: the sheet takes it as its name for a screen reader.
    if (std::holds_alternative<ImportPasswordViewModel::SelectFile>(state)) {
        setWindowTitle(u"Import Password"_qs);
        m_pages->setCurrentIndex(SelectFilePage);
    } else if (std::holds_alternative<ImportPasswordViewModel::Importing>(state)) {
        setWindowTitle(u"Import Password"_qs);
        renderProgress();
        m_pages->setCurrentIndex(ImportingPage);
    } else if (const auto* imported = std::get_if<ImportPasswordViewModel::Imported>(&state)) {
        setWindowTitle(u"Import completed"_qs);
        renderSummary(*imported);
        m_pages->setCurrentIndex(SummaryPage);
    } else if (const auto* error = std::get_if<ImportPasswordViewModel::Error>(&state)) {
        setWindowTitle(u"Failed to import password"_qs);
        m_errorText->setText(error->message);
        m_pages->setCurrentIndex(ErrorPage);
    }
    renderToolbar();
}

void ImportPasswordView::renderProgress()
{
    // The spinner alone until there is something to send.
    const qsizetype total = m_viewModel->toSend();
    m_progress->setText(
        total > 0 ? QStringLiteral("%1 of %2 passwords sent").arg(m_viewModel->sent()).arg(total) : QString());
}

void ImportPasswordView::renderSummary(const ImportPasswordViewModel::Imported& imported)
{
    while (QLayoutItem* item = m_summary->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* inner = row->takeAt(0)) {
                delete inner->widget();
                delete inner;
            }
        }
        delete item->widget();
        delete item;
    }
    m_deleteFile = nullptr;
    m_summary->addWidget(new Headline(u"Import completed"_qs, m_summaryPage));
    if (const auto* counts = std::get_if<ImportedVaultObjectInfo>(&imported.info)) {
        const QString importedText = QStringLiteral("%1 passwords imported.").arg(counts->imported);
        m_summaryPage->setAccessibleName(u"Import completed, "_qs + importedText);
        m_summary->addWidget(new QLabel(importedText, m_summaryPage));
        m_summary->addWidget(new QLabel(QStringLiteral("%1 passwords skipped.").arg(counts->skipped), m_summaryPage));
        m_summary->addStretch();
        return;
    }
    const auto& info = std::get<ImportedPasswordInfo>(imported.info);
    const QString importedText
        = QString::number(info.newPasswords.size() + info.updatedPasswords.size()) + u" passwords imported."_qs;
    // The page says what its headline and count say, whichever of its controls has the keyboard.
    m_summaryPage->setAccessibleName(u"Import completed, "_qs + importedText);
    m_summary->addWidget(new SubHeadline(importedText, m_summaryPage));

    auto* scroll = new QScrollArea(m_summaryPage);
    scroll->setObjectName(u"summaryList"_qs);
    // Tab goes through the groups inside and scrolls to each: the area itself is no stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(300);
    auto* list = new QWidget(scroll);
    auto* rows = new QVBoxLayout(list);
    auto* total = new QLabel(QStringLiteral("%1 passwords found in the file.").arg(info.allEntries), list);
    total->setObjectName(u"totalText"_qs);
    rows->addWidget(total);
    if (!info.skippedPasswords.isEmpty()) {
        rows->addWidget(entryGroup(
            QStringLiteral("%1 passwords skipped.").arg(info.skippedPasswords.size()), info.skippedPasswords, list));
        auto* reason = new QLabel(ImportPasswordViewModel::skippedReason(info), list);
        reason->setObjectName(u"skippedReason"_qs);
        reason->setWordWrap(true);
        rows->addWidget(reason);
    }
    if (!info.duplicatedPasswords.isEmpty()) {
        rows->addWidget(
            entryGroup(QStringLiteral("%1 duplicated passwords found.").arg(info.duplicatedPasswords.size()),
                info.duplicatedPasswords, list));
    }
    rows->addWidget(
        entryGroup(QStringLiteral("%1 passwords imported.").arg(info.newPasswords.size()), info.newPasswords, list));
    if (!info.updatedPasswords.isEmpty()) {
        QList<ImportedPassword> updated;
        for (const auto& pair : info.updatedPasswords) {
            updated.append(pair.first);
        }
        rows->addWidget(entryGroup(QStringLiteral("%1 passwords updated.").arg(updated.size()), updated, list));
    }
    rows->addStretch();
    scroll->setWidget(list);
    m_summary->addWidget(scroll, 1);

    // The name may be long: the label wraps, and clicking it flips the toggle as a check box's own text does.
    auto* toggleRow = new QHBoxLayout;
    m_deleteFile = new QCheckBox(m_summaryPage);
    m_deleteFile->setObjectName(u"deleteFileToggle"_qs);
    m_deleteFile->setChecked(true);
    auto* toggleText = new QLabel(u"Delete \""_qs + QFileInfo(imported.path).fileName()
            + u"\" to avoid having unencrypted passwords on your computer."_qs,
        m_summaryPage);
    toggleText->setObjectName(u"deleteFileText"_qs);
    // A file may be named anything, markup included.
    toggleText->setTextFormat(Qt::PlainText);
    toggleText->setWordWrap(true);
    toggleText->setBuddy(m_deleteFile);
    // The box has no text of its own: it is named by the one beside it.
    m_deleteFile->setAccessibleName(toggleText->text());
    toggleText->installEventFilter(this);
    connect(m_deleteFile, &QCheckBox::toggled, this, &ImportPasswordView::renderToolbar);
    toggleRow->addWidget(m_deleteFile, 0, Qt::AlignTop);
    toggleRow->addWidget(toggleText, 1);
    m_summary->addLayout(toggleRow);
}

void ImportPasswordView::renderToolbar()
{
    const bool imported = std::holds_alternative<ImportPasswordViewModel::Imported>(m_viewModel->state());
    const bool deleting = deletePasswordFile();
    m_confirm->setVisible(imported);
    m_confirm->setText(deleting ? u"Delete Password File"_qs : u"Done"_qs);
    m_cancel->setVisible(!imported || deleting);
    m_cancel->setText(imported ? u"Keep Password File"_qs : u"Close"_qs);
}

void ImportPasswordView::confirm()
{
    m_viewModel->finish(deletePasswordFile());
    window()->close();
}

} // namespace quillmar
