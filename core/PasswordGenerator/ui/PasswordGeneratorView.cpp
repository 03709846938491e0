#include "core/PasswordGenerator/ui/PasswordGeneratorView.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/DesignKit/ColorName.h"
#include "core/DesignKit/CornerRadius.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Padding.h"
#include "core/DesignKit/Spacing.h"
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
    auto* use = m_use = new QPushButton(QStringLiteral("Use"), this);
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
    // The callout size in the fixed-pitch family, so that look-alike characters keep their widths.
    QFont proposalFont = fontFor(FontStyle::callout, font());
    proposalFont.setFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    proposalFont.setStyleHint(QFont::Monospace);
    proposalFont.setFixedPitch(true);
    // At this size a regular stroke is a pixel or less, and the thin symbols (` ^ ~ |) drawn in their
    // colour blur to well under the contrast text needs; a bold stroke keeps its full colour.
    proposalFont.setWeight(QFont::Bold);
    m_passwordLabel->setFont(proposalFont);
    // The proposal sits in the fields' filled, rounded box; the scrolling area inside it is see-through.
    // Its letters take the primary text colour (digits and symbols carry their own): under the box's
    // style sheet the label would otherwise fall back to the application's text colour.
    auto* proposalBox = new QFrame(this);
    proposalBox->setObjectName(QStringLiteral("passwordBox"));
    proposalBox->setStyleSheet(QStringLiteral("QFrame#passwordBox { background-color: %1; border-radius: %2px; }"
                                              "QLabel#passwordLabel { color: %3; }")
                                   .arg(colorOf(ColorName::inputContainerColor).name())
                                   .arg(CornerRadius::standard)
                                   .arg(colorOf(ColorName::primary).name()));
    auto* proposalArea = new QScrollArea(proposalBox);
    proposalArea->setObjectName(QStringLiteral("passwordScrollArea"));
    proposalArea->setWidget(m_passwordLabel);
    proposalArea->setWidgetResizable(true);
    proposalArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    proposalArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    proposalArea->setFrameShape(QFrame::NoFrame);
    proposalArea->setAutoFillBackground(false);
    proposalArea->viewport()->setAutoFillBackground(false);
    m_passwordLabel->setAutoFillBackground(false);
    proposalArea->setFixedHeight(
        m_passwordLabel->sizeHint().height() + proposalArea->horizontalScrollBar()->sizeHint().height());
    auto* proposalLayout = new QVBoxLayout(proposalBox);
    proposalLayout->setContentsMargins(0, 0, 0, 0);
    proposalLayout->addWidget(proposalArea);

    m_strengthBar->setObjectName(QStringLiteral("strengthBar"));
    m_strengthBar->setRange(0, strengthBarSteps);
    m_strengthBar->setTextVisible(false);

    m_options->setObjectName(QStringLiteral("optionsStack"));
    m_options->insertWidget(int(Type::Random), new RandomPasswordGeneratorView(m_model, m_options));
    m_options->insertWidget(
        int(Type::Memorable), memorableOptions ? memorableOptions(m_model, m_options) : new QWidget(m_options));

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(static_cast<int>(Spacing::standard));
    layout->addLayout(header);
    layout->addSpacing(layout->spacing());
    layout->addWidget(picker, 0, Qt::AlignHCenter);
    layout->addWidget(proposalBox);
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

void PasswordGeneratorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A pop-up opened by a click gives none of its controls the focus: the keyboard starts on the
    // default button, ringed, so Return uses the proposal and Tab reaches the rest.
    // Once the pop-up is open: the toolkit hands the keyboard to a pop-up only after it has shown.
    QTimer::singleShot(0, m_use, [this] {
        const QWidget* focused = focusWidget();
        if (isVisible() && (!focused || !isAncestorOf(focused))) {
            m_use->setFocus(Qt::PopupFocusReason);
        }
    });
}

void PasswordGeneratorView::keyPressEvent(QKeyEvent* event)
{
    // Outside a dialog a default button is only drawn as one: Return is given to it here. A focused
    // push button of the generator's own (Cancel, Regenerate) takes Return for itself, as in a dialog;
    // on a choice or an option Return still uses the proposal.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // This view's own focused child: the keyboard's place inside the pop-up.
        auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
        const bool pressesItself = focused && isAncestorOf(focused) && !focused->isCheckable();
        (pressesItself ? focused : m_use)->click();
        return;
    }
    QWidget::keyPressEvent(event);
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
