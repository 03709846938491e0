#include "core/PasswordGenerator/ui/PasswordGeneratorView.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/DesignKit/Padding.h"
#include "core/DesignKit/ui/ButtonStyleSheet.h"
#include "core/DesignKit/ui/IconRegistry.h"
#include "core/PasswordGenerator/PasswordGeneratorViewModel.h"
#include "core/PasswordGenerator/ui/RandomPasswordGeneratorView.h"

namespace quillmar {

namespace {

constexpr int strengthBarSteps = 1000;

} // namespace

PasswordGeneratorView::PasswordGeneratorView(
    PasswordGeneratorViewModel& model, const MemorableOptionsFactory& memorableOptions, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_typeGroup(new QButtonGroup(this))
    , m_passwordLabel(new QLabel(this))
    , m_strengthBar(new QProgressBar(this))
    , m_options(new QStackedWidget(this))
{
    using Type = PasswordGeneratorViewModel::PasswordType;

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* regenerate = new QToolButton(this);
    regenerate->setObjectName(QStringLiteral("regenerateButton"));
    regenerate->setIcon(QIcon(IconRegistry::symbol(
        QStringLiteral("arrow.clockwise"), QSize(16, 16), palette().color(QPalette::ButtonText), devicePixelRatioF())));
    regenerate->setText(QStringLiteral("Regenerate"));
    regenerate->setToolTip(QStringLiteral("Regenerate"));
    regenerate->setAccessibleName(QStringLiteral("Regenerate"));
    regenerate->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto* use = new QPushButton(QStringLiteral("Use"), this);
    use->setObjectName(QStringLiteral("useButton"));
    use->setDefault(true);
    auto* header = new QHBoxLayout;
    header->addWidget(cancel);
    header->addStretch();
    header->addWidget(regenerate);
    header->addStretch();
    header->addWidget(use);

    auto* picker = new QWidget(this);
    picker->setObjectName(QStringLiteral("passwordTypePicker"));
    picker->setAccessibleName(QStringLiteral("Password Type"));
    auto* pickerLayout = new QHBoxLayout(picker);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->setSpacing(0);
    const auto addChoice = [&](const QString& title, const QString& name, Type type) {
        auto* button = new QPushButton(title, picker);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setStyleSheet(ButtonStyleSheet::segment());
        m_typeGroup->addButton(button, int(type));
        pickerLayout->addWidget(button);
    };
    addChoice(QStringLiteral("Random Password"), QStringLiteral("randomTypeButton"), Type::Random);
    addChoice(QStringLiteral("Memorable Password"), QStringLiteral("memorableTypeButton"), Type::Memorable);

    m_passwordLabel->setObjectName(QStringLiteral("passwordLabel"));
    m_passwordLabel->setTextFormat(Qt::RichText);
    m_passwordLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    m_passwordLabel->setWordWrap(false);
    m_passwordLabel->setMargin(static_cast<int>(Padding::input));
    m_passwordLabel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* proposalArea = new QScrollArea(this);
    proposalArea->setObjectName(QStringLiteral("passwordScrollArea"));
    proposalArea->setWidget(m_passwordLabel);
    proposalArea->setWidgetResizable(true);
    proposalArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    proposalArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    proposalArea->setFrameShape(QFrame::NoFrame);
    proposalArea->setBackgroundRole(QPalette::AlternateBase);
    proposalArea->setFixedHeight(
        m_passwordLabel->sizeHint().height() + proposalArea->horizontalScrollBar()->sizeHint().height());

    m_strengthBar->setObjectName(QStringLiteral("strengthBar"));
    m_strengthBar->setRange(0, strengthBarSteps);
    m_strengthBar->setTextVisible(false);

    m_options->setObjectName(QStringLiteral("optionsStack"));
    m_options->insertWidget(int(Type::Random), new RandomPasswordGeneratorView(m_model, m_options));
    m_options->insertWidget(
        int(Type::Memorable), memorableOptions ? memorableOptions(m_model, m_options) : new QWidget(m_options));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addSpacing(layout->spacing());
    layout->addWidget(picker, 0, Qt::AlignHCenter);
    layout->addWidget(proposalArea);
    layout->addWidget(m_strengthBar);
    layout->addWidget(m_options);

    connect(cancel, &QPushButton::clicked, &m_model, &PasswordGeneratorViewModel::cancel);
    connect(use, &QPushButton::clicked, &m_model, &PasswordGeneratorViewModel::use);
    connect(regenerate, &QToolButton::clicked, &m_model, &PasswordGeneratorViewModel::regenerate);
    connect(m_typeGroup, &QButtonGroup::idClicked, this, [this](int id) {
        if (Type(id) != m_model.selectedType()) {
            m_model.setSelectedType(Type(id));
        }
    });
    connect(&m_model, &PasswordGeneratorViewModel::optionsChanged, this, &PasswordGeneratorView::showSelectedType);
    connect(&m_model, &PasswordGeneratorViewModel::passwordChanged, this, &PasswordGeneratorView::showProposal);
    connect(&m_model, &PasswordGeneratorViewModel::passwordGenerated, this, &PasswordGeneratorView::passwordGenerated);
    connect(&m_model, &PasswordGeneratorViewModel::dismissRequested, this, &PasswordGeneratorView::dismissRequested);

    showSelectedType();
    m_model.regenerate();
}

void PasswordGeneratorView::showSelectedType()
{
    const int type = int(m_model.selectedType());
    m_typeGroup->button(type)->setChecked(true);
    m_options->setCurrentIndex(type);
}

void PasswordGeneratorView::showProposal()
{
    const Password& password = m_model.password();
    m_passwordLabel->setText(password.attributedHtml());
    m_strengthBar->setValue(int(m_model.strengthProgress() * strengthBarSteps));
    QPalette palette = m_strengthBar->palette();
    palette.setColor(QPalette::Highlight, Password::color(password.strength()));
    m_strengthBar->setPalette(palette);
}

} // namespace quillmar
