#include "app/Onboarding/ui/CreateRecoveryCodeView.h"

#include <algorithm>

#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "app/Onboarding/CreateRecoveryCodeViewModel.h"
#include "core/Account/RecoveryKeyText.h"
#include "core/DesignKit/BannerView.h"
#include "core/DesignKit/FontStyle.h"
#include "core/DesignKit/Padding.h"
#include "core/DesignKit/ui/BackgroundView.h"
#include "core/DesignKit/ui/ButtonStyleSheet.h"
#include "core/DesignKit/ui/SheetHost.h"
#include "core/Foundation/Pasteboard.h"
#include "core/PasswordEditing/ui/ConfirmPasswordView.h"

namespace quillmar {

namespace {

constexpr int QuestionGap = 12;

// The question asks whether the code was written down: it stands under the code (above it where the
// screen has no room below), never over it, so the code can still be read and copied out.
void placeClearOf(QWidget* question, const QWidget* code)
{
    if (!code) {
        return;
    }
    const QRect codeArea(code->mapToGlobal(QPoint(0, 0)), code->size());
    const QRect room = code->screen()->availableGeometry();
    // Until the window manager has framed the question, Qt places the bare window, and a window manager
    // may then add its title bar above the window where it stands, over the code. Room is kept above it
    // for what the frame still lacks of a title bar as tall as the code's own window has (the style's,
    // where that window shows none).
    const QWidget* owner = code->window();
    const int ownerTop = owner->geometry().top() - owner->frameGeometry().top();
    const int ownerSide = owner->geometry().left() - owner->frameGeometry().left();
    const int titleBar = ownerTop > ownerSide
        ? ownerTop
        : question->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, question);
    const int missing = std::max(0, titleBar - (question->geometry().top() - question->frameGeometry().top()));
    const QSize size = question->frameGeometry().size() + QSize(0, missing);
    const int x = std::clamp(
        codeArea.center().x() - size.width() / 2, room.left(), std::max(room.left(), room.right() + 1 - size.width()));
    int y = codeArea.bottom() + 1 + QuestionGap;
    if (y + size.height() > room.bottom() + 1) {
        y = std::max(room.top(), codeArea.top() - QuestionGap - size.height());
    }
    question->move(x, y + missing);
}

// Places the question clear of the code again whenever its frame takes another size. A window manager
// adds its title bar and borders only after the question is on screen; placed by its bare size, it
// would then reach over the code by the title bar's height. A move alone (the user dragging it) keeps
// it where it is.
class ClearOfCode : public QObject {
public:
    ClearOfCode(QWidget* question, const QWidget* code)
        : QObject(question)
        , m_question(question)
        , m_code(code)
    {
        question->installEventFilter(this);
        placeOnNewFrame();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_question && (type == QEvent::Show || type == QEvent::Move || type == QEvent::Resize)) {
            placeOnNewFrame();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void placeOnNewFrame()
    {
        const QSize frame = m_question->frameGeometry().size();
        if (frame != m_placedFrame && m_code) {
            m_placedFrame = frame;
            placeClearOf(m_question, m_code);
        }
    }

    QWidget* m_question;
    QPointer<const QWidget> m_code;
    QSize m_placedFrame;
};

} // namespace

CreateRecoveryCodeView::CreateRecoveryCodeView(CreateRecoveryCodeViewModel* viewModel, const QString& email,
    std::shared_ptr<NetworkingClient> client, Pasteboard& pasteboard, std::function<void()> action, QWidget* parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_email(email)
    , m_pasteboard(pasteboard)
    , m_action(std::move(action))
    , m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("createRecoveryCode"));
    m_viewModel->setParent(this);
    CreateRecoveryCodeViewModel* model = m_viewModel;
    ConfirmPasswordView::Texts texts;
    texts.title = tr("Create Recovery Code");
    texts.subheadline = tr("A recovery code can be used in the event that you lose your Quillmar or phone.");
    texts.buttonLabel = tr("Continue");
    texts.buttonRole = ButtonRole::cancel;
    // Errors go back to the confirmation, which shows them.
    auto* confirm = new ConfirmPasswordView(
        texts, email, true,
        [model](std::optional<LoginResponse> login) -> QCoro::Task<> {
            auto creating = model->createRecoveryCode(std::move(login));
            co_await creating;
        },
        std::move(client));
    m_pages->addWidget(confirm);
    connect(m_viewModel, &CreateRecoveryCodeViewModel::recoveryKeyChanged, this, &CreateRecoveryCodeView::showCode);
    connect(m_viewModel, &CreateRecoveryCodeViewModel::bannerRequested, this,
        [](const BannerData& banner) { BannerView::showWarning(banner.title, banner.detail); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
    setWindowTitle(texts.title);
}

void CreateRecoveryCodeView::showCode()
{
    if (!m_viewModel->recoveryKey() || m_code) {
        return;
    }
    const RecoveryKey key = *m_viewModel->recoveryKey();
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("recoveryCodePage"));
    // Built as the password page is, on the same background, so the sheet's title stays in place and
    // its one toolbar button, "Close", stands where "Cancel" stood.
    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    auto* bar = new QGridLayout;
    auto* title = new QLabel(windowTitle());
    title->setObjectName(QStringLiteral("navigationTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(fontFor(FontStyle::bold, title->font()));
    bar->addWidget(title, 0, 0, Qt::AlignCenter);
    auto* closeButton = new QPushButton(tr("Close"));
    closeButton->setObjectName(QStringLiteral("closeRecoveryCode"));
    connect(closeButton, &QPushButton::clicked, this, &CreateRecoveryCodeView::close);
    bar->addWidget(closeButton, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    columnLayout->addLayout(bar);
    auto* layout = new QVBoxLayout;
    layout->setSpacing(20);
    const int padding = int(Padding::standard);
    layout->setContentsMargins(padding, padding, padding, padding);
    auto* owner = new QLabel(tr("Recovery code for ") + m_email);
    owner->setObjectName(QStringLiteral("recoveryCodeOwner"));
    owner->setTextFormat(Qt::PlainText);
    auto* advice = new QLabel(tr("Please write down and store in a secure place."));
    m_code = new QLabel(displayString(key));
    m_code->setObjectName(QStringLiteral("recoveryCode"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(mono.pointSizeF() * 1.6);
    m_code->setFont(mono);
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* copy = new QPushButton(tr("Copy to Clipboard"));
    copy->setObjectName(QStringLiteral("copyRecoveryCode"));
    copy->setStyleSheet(ButtonStyleSheet::secondary());
    // The one-line form, which reads back to the same key. It goes as a password does: kept out of the
    // clipboard manager's history and taken off the clipboard again after a while.
    connect(copy, &QPushButton::clicked, this, [this, key] {
        BannerView::showInfo(QString(), tr("Recovery code copied"));
        m_pasteboard.copyStringToPasteboard(prettyString(key), true);
    });
    for (QWidget* widget : { static_cast<QWidget*>(owner), static_cast<QWidget*>(advice), static_cast<QWidget*>(m_code),
             static_cast<QWidget*>(copy) }) {
        layout->addWidget(widget, 0, Qt::AlignHCenter);
    }
    columnLayout->addStretch();
    columnLayout->addLayout(layout);
    columnLayout->addStretch();
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(new BackgroundView(column, false, page));
    m_pages->addWidget(page);
    m_pages->setCurrentWidget(page);
    // This is the code's only showing: Esc and the window's close button ask first, as "Close" does.
    if (auto* sheet = qobject_cast<SheetHost*>(window())) {
        sheet->setCancelButton(closeButton);
    }
}

void CreateRecoveryCodeView::close()
{
    auto* question = new QMessageBox(QMessageBox::Warning, tr("Are you sure you saved the recovery code?"),
        tr("Are you sure you saved the recovery code?"), QMessageBox::NoButton, this);
    question->setObjectName(QStringLiteral("savedRecoveryCodeQuestion"));
    question->setInformativeText(tr("Losing the recovery code may cause losing access to your account."));
    QPushButton* confirmClose = question->addButton(tr("Close"), QMessageBox::DestructiveRole);
    confirmClose->setObjectName(QStringLiteral("confirmClose"));
    // Closing may lose the only copy of the code: the dangerous choice, and it looks it.
    confirmClose->setStyleSheet(ButtonStyleSheet::primary(ButtonRole::destructive));
    // Return and the first focus stay on the side that keeps the code on screen; closing it takes a
    // deliberate click (or Tab and Space).
    confirmClose->setAutoDefault(false);
    QPushButton* keep = question->addButton(QMessageBox::Cancel);
    question->setDefaultButton(keep);
    question->setEscapeButton(keep);
    question->setAttribute(Qt::WA_DeleteOnClose);
    connect(confirmClose, &QPushButton::clicked, this, [this] {
        if (m_action) {
            m_action();
        }
        Q_EMIT dismissRequested();
    });
    question->open();
    new ClearOfCode(question, m_code);
}

} // namespace quillmar
