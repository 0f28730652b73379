/*
 * Builds the tray submenu that drives the simulated mouse and keeps its ticks in step with it.
 * Choosing an entry calls a method of the mouse; when that changes the link, power or plugged
 * state, the mouse emits stateChanged and one refresh function rereads everything. Changes made
 * elsewhere show up by the same path. The submenu belongs to the tray menu, while the mouse is
 * only borrowed and may go first.
 */
#include "demo/DemoMenu.h"

#include "demo/DemoMouse.h"

#include <QActionGroup>
#include <QMenu>
#include <QPointer>

namespace pelmar {

namespace {

// UTF-8 literals, decoded with fromUtf8 when used. The tables below fill the fields by position,
// so a new field must take the same place in both.
struct DemoTexts
{
    const char *title;
    const char *pressDpi;
    const char *cable;
    const char *receiver;
    const char *battery;
    const char *charging;
    const char *unplug;
    const char *replug;
};

constexpr DemoTexts chineseTexts{"模拟鼠标", "按下 DPI 键", "有线连接", "2.4G 接收器",
                                 "电量", "充电中", "拔出", "重新插入"};
constexpr DemoTexts englishTexts{"Simulated mouse", "Press DPI button", "Cable", "2.4G receiver",
                                 "Battery level", "Charging", "Unplug", "Plug in again"};

// Any value other than "en_US", an empty one included, gives the Chinese texts.
const DemoTexts &textsFor(const QString &lang)
{
    return lang == QLatin1String("en_US") ? englishTexts : chineseTexts;
}

} // namespace

void addDemoMenu(QMenu &trayMenu, DemoMouse &mouse, const QString &lang)
{
    const DemoTexts &texts = textsFor(lang);
    QMenu *menu = trayMenu.addMenu(QString::fromUtf8(texts.title));
    menu->setObjectName(QStringLiteral("demoMenu"));
    // Guards against a mouse destroyed before the menu: its entries then do nothing.
    QPointer<DemoMouse> target(&mouse);
    const auto onMouse = [target](auto action) {
        return [target, action] {
            if (target)
                action(*target);
        };
    };

    QAction *press = menu->addAction(QString::fromUtf8(texts.pressDpi));
    QObject::connect(press, &QAction::triggered, menu, onMouse([](DemoMouse &m) { m.pressDpiButton(); }));

    menu->addSeparator();
    // Action groups are exclusive by default, so ticking one link unticks the other.
    auto *links = new QActionGroup(menu);
    const std::pair<const char *, DemoMouse::Link> linkChoices[] = {
        {texts.receiver, DemoMouse::Link::Receiver},
        {texts.cable, DemoMouse::Link::Cable},
    };
    for (const auto &[label, link] : linkChoices) {
        QAction *choice = menu->addAction(QString::fromUtf8(label));
        choice->setCheckable(true);
        choice->setData(int(link));
        links->addAction(choice);
        // Connected to triggered, which setChecked does not emit, so a refresh cannot switch the
        // link. The init capture is there because C++17 lambdas cannot capture a structured
        // binding by name.
        QObject::connect(choice, &QAction::triggered, menu,
                         onMouse([link = link](DemoMouse &m) { m.setLink(link); }));
    }

    menu->addSeparator();
    QMenu *battery = menu->addMenu(QString::fromUtf8(texts.battery));
    auto *levels = new QActionGroup(battery);
    for (int level : DemoMouse::batteryLevels) {
        QAction *choice = battery->addAction(QStringLiteral("%1%").arg(level));
        choice->setCheckable(true);
        choice->setData(level);
        levels->addAction(choice);
        QObject::connect(choice, &QAction::triggered, battery,
                         onMouse([level](DemoMouse &m) { m.setBatteryLevel(level); }));
    }
    QAction *charging = menu->addAction(QString::fromUtf8(texts.charging));
    charging->setCheckable(true);
    QObject::connect(charging, &QAction::toggled, menu, [target](bool on) {
        if (target)
            target->setCharging(on);
    });

    menu->addSeparator();
    QAction *unplug = menu->addAction(QString::fromUtf8(texts.unplug));
    QObject::connect(unplug, &QAction::triggered, menu, onMouse([](DemoMouse &m) { m.unplug(); }));
    QAction *replug = menu->addAction(QString::fromUtf8(texts.replug));
    QObject::connect(replug, &QAction::triggered, menu, onMouse([](DemoMouse &m) { m.replug(); }));

    // The checks and enabled states follow the mouse while the menu lives.
    const auto showState = [press, unplug, charging, links, levels, target] {
        if (!target)
            return;
        press->setEnabled(target->isPlugged());
        unplug->setEnabled(target->isPlugged());
        // Unlike triggered, toggled also fires on setChecked; unblocked, a refresh would call
        // setCharging and set off another refresh.
        const QSignalBlocker block(charging);
        charging->setChecked(target->isCharging());
        for (QAction *choice : links->actions())
            choice->setChecked(choice->data().toInt() == int(target->link()));
        // A level that is not on offer, such as 50, leaves every entry unticked.
        for (QAction *choice : levels->actions())
            choice->setChecked(choice->data().toInt() == target->batteryLevel());
    };
    showState();
    // With the menu as context, the connection ends with it, so the captured action pointers are
    // not used after their menu is gone.
    QObject::connect(&mouse, &DemoMouse::stateChanged, menu, showState);
}

} // namespace pelmar
