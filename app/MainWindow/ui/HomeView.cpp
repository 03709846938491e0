#include "app/MainWindow/ui/HomeView.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "app/MainWindow/UserTileSets.h"
#include "app/MainWindow/ui/CustomizeTileView.h"
#include "app/Shell/ui/TabContainer.h"
#include "app/Shell/ui/QMSheet.h"
#include "core/Account/User.h"
#include "core/DesignKit/ui/NavigationStack.h"
#include "core/DesignKit/ui/QMList.h"
#include "core/DesignKit/ui/SectionFooterButton.h"
#include "core/DesignKit/ui/SheetHost.h"

namespace quillmar {

HomeView::HomeView(std::shared_ptr<User> user, Services services, QWidget* parent)
    : QWidget(parent)
    , m_user(std::move(user))
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("homeView"));
    setWindowTitle(QString());
    // The sections are rows of the list, before the "Customize" row, which stays last.
    m_list = new QMList(false);
    m_list->setObjectName(QStringLiteral("homeList"));
    m_customize = new QPushButton(tr("Customize"));
    m_customize->setObjectName(QStringLiteral("customizeButton"));
    m_list->addSection(new SectionFooterButton(m_customize));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);

    connect(m_customize, &QPushButton::clicked, this, &HomeView::presentCustomize);
    connect(m_user.get(), &User::homeViewConfigChanged, this, &HomeView::rebuild);
    rebuild();
}

QList<HomeSectionView*> HomeView::sections() const
{
    QList<HomeSectionView*> sections;
    for (int row = 0; row < m_list->count(); ++row) {
        if (auto* section = qobject_cast<HomeSectionView*>(m_list->itemWidget(m_list->item(row)))) {
            sections.append(section);
        }
    }
    return sections;
}

void HomeView::rebuild()
{
    while (m_list->count() > 1) {
        delete m_list->takeItem(0);
    }
    int row = 0;
    for (const auto& tile : homeTileSet(*m_user).usedTiles) {
        m_list->insertSection(row++, new HomeSectionView(m_user, tile.kind, m_services.sections), tile.id);
    }
}

void HomeView::presentCustomize()
{
    if (m_sheet) {
        return;
    }
    // The set is read from the stored tiles each time the sheet opens.
    const QPointer<HomeView> self(this);
    auto* content = new CustomizeTileView(
        m_user, homeTileSet(*m_user),
        [self](const CustomizeTileView::Set& set) {
            if (self) {
                self->m_user->setHomeViewConfig(homeTileConfig(set));
            }
        },
        m_services.userStore);
    m_sheet = QMSheet::present(this, content, *m_services.center, *m_services.clock, m_services.opener);
    connect(content, &CustomizeTileView::dismissRequested, m_sheet, &SheetHost::close);
}

TabContainer* HomeView::inContainer(std::shared_ptr<User> user, Services services)
{
    // The rows open their pages on the stack that is made around the view, once it exists.
    auto stackOfRows = std::make_shared<QPointer<NavigationStack>>();
    services.sections.open = [stackOfRows](const HomeRoute& route) {
        if (*stackOfRows) {
            (*stackOfRows)->push(QVariant::fromValue(route));
        }
    };
    auto* container = new TabContainer(new HomeView(user, services));
    NavigationStack* stack = container->navigationStack();
    *stackOfRows = stack;
    const QPointer<NavigationStack> guardedStack(stack);
    stack->registerPage<HomeRoute>([user, services, guardedStack](const HomeRoute& route) -> QWidget* {
        switch (route.kind) {
        case HomeRoute::Kind::key:
            return services.makeKeyDetail ? services.makeKeyDetail(user, route.key) : new QWidget;
        case HomeRoute::Kind::lock:
            return services.makeLockDetail ? services.makeLockDetail(user, route.lock) : new QWidget;
        case HomeRoute::Kind::password:
            break;
        }
        // The page's model is made as its row opens, and starts its lookup at once.
        auto* model = new HomeViewPasswordDetailViewModel(user, route.item, services.detail);
        return new HomeViewPasswordDetailView(model, services.makeItemDetail, [guardedStack] {
            if (guardedStack) {
                guardedStack->reset();
            }
        });
    });
    return container;
}

} // namespace quillmar
