#include "app/ImportExport/ui/ExportPasswordView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "base/QMLogger.h"
#include "core/Account/User.h"
#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Spacing.h"
#include "core/DesignKit/ui/ActivityIndicator.h"
#include "core/DesignKit/ui/Headline.h"
#include "core/DesignKit/ui/InputFieldContainer.h"
#include "core/DesignKit/ui/PasswordField.h"
#include "core/DesignKit/ui/SubHeadline.h"
#include "core/DesignKit/ui/TextColor.h"
#include "core/Foundation/DetachedTask.h"

namespace quillmar {

namespace {

enum ExportPage { FormPage, ExportingPage, ExportedPage };

} // namespace

ExportPasswordView::ExportPasswordView(
    std::shared_ptr<User> user, ExportPasswordViewModel::Services services, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(std::make_shared<ExportPasswordViewModel>(user, std::move(services)))
{
    setObjectName(u"exportPasswordView"_qs);

    auto* toolbar = new QHBoxLayout;
    auto* close = new QPushButton(u"Close"_qs, this);
    close->setObjectName(u"closeButton"_qs);
    connect(close, &QPushButton::clicked, this, [this] { window()->close(); });
    toolbar->addWidget(close);
    toolbar->addStretch();

    m_pages = new QStackedWidget(this);
    m_pages->insertWidget(FormPage, makeForm());
    auto* exporting = new QWidget(this);
    auto* exportingLayout = new QVBoxLayout(exporting);
    exportingLayout->addWidget(new ActivityIndicator(exporting), 0, Qt::AlignCenter);
    m_pages->insertWidget(ExportingPage, exporting);
    m_exported = new Headline(QString(), this);
    m_pages->insertWidget(ExportedPage, m_exported);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(toolbar);
    layout->addStretch();
    layout->addWidget(new Headline(u"Export Passwords of "_qs + user->email(), this));
    // The sheet takes it as its name for a screen reader.
    setWindowTitle(u"Export Passwords"_qs);
    layout->addWidget(m_pages);
    layout->addStretch();

    connect(m_viewModel.get(), &ExportPasswordViewModel::stateChanged, this, &ExportPasswordView::render);
    connect(m_viewModel.get(), &ExportPasswordViewModel::waitsForItemsChanged, this, &ExportPasswordView::render);
    connect(m_viewModel.get(), &ExportPasswordViewModel::saved, this, [this] { window()->close(); });
    render();
}

QWidget* ExportPasswordView::makeForm()
{
    auto* form = new QWidget(this);
    auto* layout = new QVBoxLayout(form);
    m_password = new PasswordField(u"Password"_qs, form);
    m_password->setObjectName(u"passwordField"_qs);
    layout->addWidget(
        new InputFieldContainer(u"Password for "_qs + m_viewModel->user()->email(), std::nullopt, m_password, form));
    m_errorLine = new SubHeadline(u" "_qs, form);
    m_errorLine->setObjectName(u"errorLine"_qs);
    layout->addWidget(m_errorLine);

    auto* format = new QLabel(u"Export file format"_qs, form);
    QFont bold = format->font();
    bold.setBold(true);
    format->setFont(bold);
    layout->addWidget(format);
    // The option: its title, and under it, where the title's text starts, its description in the
    // smaller secondary text.
    auto* option = new QWidget(form);
    auto* optionLayout = new QVBoxLayout(option);
    optionLayout->setContentsMargins(0, 0, 0, 0);
    optionLayout->setSpacing(int(Spacing::tiny));
    auto* csv = new QRadioButton(u"CSV"_qs, option);
    csv->setObjectName(u"csvOption"_qs);
    csv->setChecked(true);
    optionLayout->addWidget(csv);
    auto* description
        = new QLabel(u"Export only certain fields. Compatible with most of password managers."_qs, option);
    description->setObjectName(u"csvDescription"_qs);
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);
    description->setFont(fontFor(FontStyle::callout, description->font()));
    setTextColor(description, colorOf(ColorName::secondary));
    const int indicator = csv->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, csv)
        + csv->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, csv);
    description->setContentsMargins(indicator, 0, 0, 0);
    optionLayout->addWidget(description);
    layout->addWidget(option);
    layout->addSpacing(int(Spacing::extraLarge));

    m_export = new QPushButton(u"Export Passwords"_qs, form);
    m_export->setObjectName(u"exportButton"_qs);
    m_export->setDefault(true);
    layout->addWidget(m_export);

    connect(m_password, &QLineEdit::textChanged, m_viewModel.get(), &ExportPasswordViewModel::setPassword);
    connect(m_viewModel.get(), &ExportPasswordViewModel::passwordChanged, this, &ExportPasswordView::render);
    connect(m_export, &QPushButton::clicked, this, &ExportPasswordView::startExport);
    return form;
}

void ExportPasswordView::startExport()
{
    if (!m_viewModel->canExport()) {
        return;
    }
    runDetached(m_viewModel->exportPasswords(), QMLogger::importer(), u"Exporting passwords"_qs);
}

void ExportPasswordView::render()
{
    const auto& state = m_viewModel->state();
    const auto* error = std::get_if<ExportPasswordViewModel::Error>(&state);
    // The line keeps its room when empty: a blank in the window's background colour.
    m_errorLine->setText(error ? error->message : u" "_qs);
    // The design's red, which reads on the window; the pure one does not.
    m_errorLine->setStyleSheet(
        error ? QString(u"color: " + colorOf(ColorName::red).name() + u';') : u"color: transparent;"_qs);
    m_export->setEnabled(m_viewModel->canExport());
    // The items being read again (right after an import) show as the export in progress: the file is
    // made once they are there.
    if (std::holds_alternative<ExportPasswordViewModel::Exporting>(state) || m_viewModel->waitsForItems()) {
        m_pages->setCurrentIndex(ExportingPage);
    } else if (const auto* exported = std::get_if<ExportPasswordViewModel::Exported>(&state)) {
        m_exported->setText(QString::number(exported->count) + u" passwords exported"_qs);
        m_pages->setCurrentIndex(ExportedPage);
    } else {
        m_pages->setCurrentIndex(FormPage);
    }
}

} // namespace quillmar
